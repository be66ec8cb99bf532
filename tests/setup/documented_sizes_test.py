#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The README and docs/testing.md quote what each set-up installs as
`scripts/install-deps --size` works it out from the machine's package lists.

    documented_sizes_test.py SOURCE_DIR [unittest options]
"""

import os
import re
import shutil
import subprocess
import unittest

import runner

ROOT = None
# The script the README shows for a group, where it says what it installs.
README_SCRIPTS = {"build": "scripts/run", "test": "scripts/test", "web": "scripts/web"}
LINE = re.compile(r"^(\w+): (\d+) packages, (\d+) with their dependencies, (\S+ [MG]iB)$")


def words(path):
    """The text with every run of white space one space, as a reader sees it."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return " ".join(f.read().split())


class DocumentedSizes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if shutil.which("apt-get") is None:
            raise unittest.SkipTest("no apt-get to simulate the installs")
        result = subprocess.run([os.path.join(ROOT, "scripts", "install-deps"), "--size"],
                                capture_output=True, text=True, timeout=300)
        if result.returncode != 0:
            raise AssertionError("install-deps --size: %s" % result.stderr)
        cls.figures = {}
        for line in result.stdout.splitlines():
            match = LINE.match(line)
            if match is None:
                raise AssertionError("not a line of figures: %r" % line)
            group, named, installed, size = match.groups()
            cls.figures[group] = (int(named), int(installed), size)

    def test_every_group_is_measured(self):
        self.assertEqual(set(self.figures),
                         {"build", "web", "package", "test", "fuzz", "bench", "all"})
        for group, (named, installed, _) in self.figures.items():
            self.assertGreater(installed, named, group)

    def test_the_testing_table_quotes_the_figures(self):
        text = words("docs/testing.md")
        for group, (named, installed, size) in self.figures.items():
            with self.subTest(group):
                row = re.search(r"\| `%s` \| [^|]* \| (\d+) \| (\d+) \| ([^|]*) \|" % group, text)
                self.assertIsNotNone(row, "no row for %s" % group)
                self.assertEqual((int(row.group(1)), int(row.group(2)), row.group(3).strip()),
                                 (named, installed, size))

    def test_the_readme_quotes_the_figures(self):
        text = words("README.md")
        for group, script in README_SCRIPTS.items():
            named, installed, size = self.figures[group]
            with self.subTest(group):
                # The first size after the script's own line, and the
                # counts beside it when the README gives them.
                after = text.split(" %s " % script, 1)
                self.assertEqual(len(after), 2, "no line %s in the README" % script)
                said = re.search(r"about (\S+ [MG]iB)(?: [^(]*\((\d+) packages, (\d+) with)?",
                                 after[1])
                self.assertIsNotNone(said, "no size after %s" % script)
                self.assertEqual(said.group(1), size)
                if said.group(2) is not None:
                    self.assertEqual((int(said.group(2)), int(said.group(3))),
                                     (named, installed))


if __name__ == "__main__":
    runner.main(__doc__, ROOT=runner.path)
