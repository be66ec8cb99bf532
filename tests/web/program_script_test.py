#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The programs' scripts as built for the pages: what the wasm asks of them.

    program_script_test.py SITE_FOLDER [unittest options]

A page has no file system, no descriptors 0 to 2 and no signals: a program's
script carries only the calls its wasm imports. One call of the file system
(opening a file, duplicating or piping a descriptor) brings emscripten's
whole emulated file system into the script, more than twice the rest of it;
the check names the imports that did.
"""

import os
import re
import unittest

import runner

SITE = None

PROGRAMS = ("quorvel-labels", "quorvel-dots")

# Names only emscripten's emulated file system defines in the script.
FILE_SYSTEM_MARKS = ("MEMFS", "FS.mkdev", "TTY.register")


def imports(script):
    """The wasm's imports the script gives it: import name -> the script's
    function, as in its table {"a":_abort,"b":___syscall_open,...}."""
    return dict(re.findall(r'"?(\w+)"?:(_\w+)(?=[,}])', script))


class Script(unittest.TestCase):
    def test_no_file_system_in_a_programs_script(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                with open(os.path.join(SITE, program + ".js"), encoding="utf-8") as f:
                    script = f.read()
                calls = sorted(set(imports(script).values()))
                self.assertIn("_fd_write", calls, "the import table was not found")
                # The script names a C function f _f.
                syscalls = [c[1:] for c in calls if c.startswith("___syscall_")]
                marks = [m for m in FILE_SYSTEM_MARKS if m in script]
                self.assertEqual(marks, [], f"{program}.js holds the file system; the wasm"
                                 f" imports {', '.join(syscalls) or 'no __syscall_ call'}")


if __name__ == "__main__":
    runner.main(__doc__, SITE=runner.path)
