#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The README's commands work as written after its set-up, and its install
from source and uninstall.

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


def copy_of_the_tree(folder):
    """The files git tracks or does not ignore, copied into folder/quorvel."""
    tree = os.path.join(folder, "quorvel")
    files = subprocess.run(["git", "ls-files", "-z", "--cached", "--others",
                            "--exclude-standard"], cwd=ROOT, capture_output=True,
                           check=True).stdout.split(b"\0")
    for name in (f.decode() for f in files if f):
        source = os.path.join(ROOT, name)
        if not os.path.isfile(source) or name.startswith(("build/", "dist/")):
            continue
        target = os.path.join(tree, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target)
    return tree


def quiet_env(home):
    """The environment without a window system, with its own home."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
    env["HOME"] = home
    return env


def run_block(block, tree, env, timeout=300):
    return subprocess.run(["bash", "-euo", "pipefail", "-c", block], cwd=tree, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=timeout)


def folder_contents(top):
    """Every file and folder under top, as paths from it."""
    found = set()
    for folder, folders, files in os.walk(top):
        for name in folders + files:
            found.add(os.path.relpath(os.path.join(folder, name), top))
    return found


class ReadmeCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="quorvel-readme-")
        cls.tree = copy_of_the_tree(cls.tmp)
        cls.env = quiet_env(cls.tmp)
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
                result = run_block(block, self.tree, self.env)
                self.assertEqual((result.returncode, result.stderr),
                                 (NORMAL_STATUS.get(block.split()[0], 0), ""))
                ran += 1
        self.assertGreater(ran, 0, "no block of the README ran")


class SourceInstall(unittest.TestCase):
    """The README's install from source into ~/.local, with its folders for
    the hacks, and its uninstall, which leaves the home as it found it: the
    files and the folders the install made go, the folders that were there
    stay (an empty ~/.local/bin among them), and so does what others put."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="quorvel-install-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.tree = copy_of_the_tree(self.tmp)
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(os.path.join(self.home, ".local", "bin"))
        others = os.path.join(self.home, ".local", "share", "applications")
        os.makedirs(others)
        with open(os.path.join(others, "another.desktop"), "w") as f:
            f.write("[Desktop Entry]\n")
        with open(os.path.join(self.tree, "README.md"), encoding="utf-8") as f:
            self.blocks = shell_blocks(f.read())

    def block(self, first_line):
        found = [b for b in self.blocks if b.splitlines()[0] == first_line]
        self.assertEqual(len(found), 1, "the README's block %r" % first_line)
        return found[0]

    def test_install_puts_the_hacks_where_the_readme_says_and_uninstall_takes_it_all(self):
        env = quiet_env(self.home)
        before = folder_contents(self.home)
        install = self.block("cmake --preset default -DBUILD_TESTING=OFF")
        self.assertIn("cmake --install build/default --prefix ~/.local", install)
        result = run_block(install, self.tree, env, timeout=900)
        self.assertEqual(result.returncode, 0, result.stderr)
        # The path the README tells to give the daemon, as its echo prints it.
        for hack in ("quorveldots", "quorvellabels"):
            printed = run_block("echo ~/.local/libexec/xscreensaver/%s" % hack, self.tree, env)
            self.assertTrue(os.access(printed.stdout.strip(), os.X_OK), printed.stdout)
        installed = folder_contents(self.home) - before
        self.assertIn(os.path.join(".local", "bin", "quorvel-dots"), installed)
        uninstall = self.block("cmake --build build/default --target uninstall")
        result = run_block(uninstall, self.tree, env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(folder_contents(self.home), before)


if __name__ == "__main__":
    runner.main(__doc__, ROOT=runner.path)
