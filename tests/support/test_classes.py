# SPDX-License-Identifier: MIT
"""Prints the test classes of a unittest script, one a line, as unittest
would find them: the classes of the module that come from unittest.TestCase
(directly or through classes of the same module) and have test methods of
their own or from those classes. Reads the script as text; runs nothing.

    test_classes.py SCRIPT
"""

import ast
import sys


def test_classes(source):
    cases = {}  # class name -> whether it or a base of the module has tests
    found = []
    for node in ast.parse(source).body:
        if not isinstance(node, ast.ClassDef):
            continue
        bases = [ast.unparse(b) for b in node.bases]
        if not any(b in ("unittest.TestCase", "TestCase") or b in cases for b in bases):
            continue
        own = any(isinstance(n, ast.FunctionDef) and n.name.startswith("test")
                  for n in node.body)
        cases[node.name] = own or any(cases.get(b, False) for b in bases)
        if cases[node.name]:
            found.append(node.name)
    return found


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1]) as f:
        print("\n".join(test_classes(f.read())))
