#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The README's commands work as written after its set-up.

    readme_commands_test.py SOURCE_DIR [unittest options]

A copy of the tree (the files git tracks or does not ignore) is set up as
the README says, with `scripts/run`, here without a window system, so that
the program it opens ends at once. Then every shell block of the README
that starts with build/ or scripts/ runs in that tree, as written, and must
end as after a normal run, with status 0 (the replay tool's is the
program's, 1) and nothing on standard error. Left out, by what the block runs: a block with sudo
(it needs root and changes the machine), and scripts/run, scripts/web and
scripts/test, which open a window or serve pages until they are stopped,
or run this suite.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import runner

ROOT = None
KEEP_RUNNING = ("scripts/run", "scripts/web", "scripts/test")
# The replay tool ends with the program's own status, 1 after a normal run.
NORMAL_STATUS = {"build/default/tools/replay/quorvel-replay": 1}


def shell_blocks(readme):
    """The README's indented code blocks, each as its text."""
    blocks, current = [], []
    previous_blank = True
    for line in readme.splitlines() + [""]:
        if line.startswith("    ") and (current or previous_blank):
            current.append(line[4:])
        elif current and not line.strip():
            blocks.append("\n".join(current))
            current = []
        elif current:
            blocks.append("\n".join(current))
            current = []
        previous_blank = not line.strip()
    return blocks


def left_out(block):
    """Why a block does not run here, or None."""
    if re.search(r"\bsudo\b", block):
        return "needs root"
    first = block.split()[0]
    if first in KEEP_RUNNING:
        return "keeps running"
    return None


class ReadmeCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="quorvel-readme-")
        cls.tree = os.path.join(cls.tmp, "quorvel")
        files = subprocess.run(["git", "ls-files", "-z", "--cached", "--others",
                                "--exclude-standard"], cwd=ROOT, capture_output=True,
                               check=True).stdout.split(b"\0")
        for name in (f.decode() for f in files if f):
            source = os.path.join(ROOT, name)
            if not os.path.isfile(source) or name.startswith(("build/", "dist/")):
                continue
            target = os.path.join(cls.tree, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(source, target)
        cls.env = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
        cls.env["HOME"] = cls.tmp
        # The set-up: it builds, then opens the program, which finds no
        # window system here and ends with status 2.
        cls.setup = subprocess.run(["scripts/run"], cwd=cls.tree, env=cls.env,
                                   stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                   timeout=900)
        with open(os.path.join(cls.tree, "README.md"), encoding="utf-8") as f:
            cls.blocks = shell_blocks(f.read())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_the_set_up_builds_and_opens_the_program(self):
        self.assertEqual(self.setup.returncode, 2, self.setup.stderr)
        last = self.setup.stderr.splitlines()[-1:]
        self.assertTrue(last and last[0].startswith("quorvel-labels: cannot open a window: "),
                        self.setup.stderr)

    def test_every_command_shown_works_as_written(self):
        self.assertEqual(self.setup.returncode, 2, self.setup.stderr)
        ran = 0
        for block in self.blocks:
            if not block.startswith(("build/", "scripts/")) or left_out(block):
                continue
            with self.subTest(block.splitlines()[0]):
                result = subprocess.run(["bash", "-euo", "pipefail", "-c", block],
                                        cwd=self.tree, env=self.env, stdin=subprocess.DEVNULL,
                                        capture_output=True, text=True, timeout=300)
                self.assertEqual((result.returncode, result.stderr),
                                 (NORMAL_STATUS.get(block.split()[0], 0), ""))
                ran += 1
        self.assertGreater(ran, 0, "no block of the README ran")


if __name__ == "__main__":
    runner.main(__doc__, ROOT=runner.path)
