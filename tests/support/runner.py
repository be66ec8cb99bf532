# SPDX-License-Identifier: MIT
"""The one main of the Python test scripts: their command line's values into
the script's globals, the rest to unittest.

A script names its values, in order, with what turns each word into one:

    if __name__ == "__main__":
        runner.main(__doc__, PROGRAM=runner.path, DEPTH=int, PATH=("shm", "core"))

A tuple lists the words allowed; runner.path makes a path absolute (the
tests change folders). The words after the values are unittest's: options
and the classes or tests to run (ctest gives one class a test). A missing
or refused value prints the script's usage (its docstring) and ends it with
status 2. What a script derives from its values belongs in its
setUpModule(), which unittest runs before the first class.

The scripts import each other by module name: ctest sets PYTHONPATH to
tests/support and the folders beside it whose modules others use (see
quorvel_python_test in tests/support/python_tests.cmake); by hand, the same:

    PYTHONPATH=tests/support:tests/x11:data/icons python3 tests/x11/fault_test.py quorvel-dots
"""

import os
import sys
import unittest


def path(word):
    """A file the test runs or reads, made absolute."""
    return os.path.abspath(word)


def _convert(name, convert, word):
    if isinstance(convert, tuple):
        if word not in convert:
            raise ValueError("%s must be one of %s" % (name, ", ".join(convert)))
        return word
    return convert(word)


def main(usage, **values):
    """Sets the calling script's globals from sys.argv, then runs unittest
    with the words that follow them."""
    script = sys.modules["__main__"]
    words = sys.argv[1:]
    if len(words) < len(values):
        sys.stderr.write(usage.strip() + "\n")
        sys.exit(2)
    for (name, convert), word in zip(values.items(), words):
        try:
            setattr(script, name, _convert(name, convert, word))
        except ValueError as e:
            sys.stderr.write("%s: %s: %s\n%s\n" % (os.path.basename(sys.argv[0]), word, e,
                                                   usage.strip()))
            sys.exit(2)
    unittest.main(module=script, argv=[sys.argv[0]] + words[len(values):], verbosity=2)
