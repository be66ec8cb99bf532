#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The Windows installer (quorvel-VERSION-setup.exe from scripts/package
windows) under wine: a silent install puts every file, shortcut and the
uninstaller's registration in place, and the programs start from their
Start-menu entries; a silent uninstall takes all of it away again, and
nothing of the user's. The files are checked, never the statuses alone: an
installer that cannot run at all can still end with status 0.

    installer_test.py [unittest options]

QUORVEL_DIST: the folder with the installer; QUORVEL_VERSION: its version.
"""

import os
import unittest

import runner
from wine_session import WineSession, built, wait_until

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel"
PROGRAMS = ("quorvel-labels.exe", "quorvel-dots.exe")
SAVERS = ("quorvellabels.scr", "quorveldots.scr")
SHORTCUTS = {"Quorvel Labels.lnk": "quorvel-labels.exe", "Quorvel Dots.lnk": "quorvel-dots.exe"}


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Installer(unittest.TestCase):
    def setUp(self):
        self.wine = WineSession()
        self.addCleanup(self.wine.close)
        drive = os.path.join(self.wine.prefix, "drive_c")
        self.folder = os.path.join(drive, "Program Files", "Quorvel")
        self.system = os.path.join(drive, "windows", "system32")
        self.menu = os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu",
                                 "Programs")
        version = os.environ["QUORVEL_VERSION"]
        self.setup = os.path.join(os.environ["QUORVEL_DIST"], "quorvel-%s-setup.exe" % version)
        self.version = version

    def registration(self):
        """The values of the uninstaller's key, or None without the key."""
        result = self.wine.wine(["reg", "query", UNINSTALL_KEY, "/reg:64"])
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.decode(errors="replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) == 3 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2]
        return values

    def installed(self):
        """What of the install is there: (files in the folder, screen savers,
        shortcuts, key)."""
        files = sorted(os.listdir(self.folder)) if os.path.isdir(self.folder) else None
        savers = [s for s in SAVERS if os.path.exists(os.path.join(self.system, s))]
        shortcuts = [s for s in SHORTCUTS if os.path.exists(os.path.join(self.menu, s))]
        return files, savers, shortcuts, self.registration()

    def test_silent_install_and_uninstall(self):
        self.assertEqual(self.installed(), (None, [], [], None), "the prefix has an install")
        result = self.wine.wine([self.setup, "/S"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.wine.wait_server()

        files, savers, shortcuts, key = self.installed()
        self.assertEqual(files, sorted(["LICENSE.txt", "README.txt", "uninstall.exe"]
                                       + list(PROGRAMS)))
        for name in PROGRAMS:
            self.assertEqual(read(os.path.join(self.folder, name)), read(built(name)), name)
        for name in SAVERS:
            self.assertEqual(read(os.path.join(self.system, name)),
                             read(built("screensaver", "win32", name)), name)
        # Windows' line ends, for Notepad.
        readme = read(os.path.join(self.folder, "README.txt"))
        self.assertIn(b"Quorvel\r\n", readme)
        self.assertNotIn(b"\n", readme.replace(b"\r\n", b""))
        self.assertEqual(sorted(savers), sorted(SAVERS))
        self.assertEqual(sorted(shortcuts), sorted(SHORTCUTS))
        for shortcut, program in SHORTCUTS.items():
            target = "C:\\Program Files\\Quorvel\\" + program
            self.assertIn(target.encode(), read(os.path.join(self.menu, shortcut)))
        self.assertEqual(key.get("DisplayName"), "Quorvel")
        self.assertEqual(key.get("DisplayVersion"), self.version)
        self.assertEqual(key.get("UninstallString"), '"C:\\Program Files\\Quorvel\\uninstall.exe"')
        self.assertEqual(key.get("QuietUninstallString"),
                         '"C:\\Program Files\\Quorvel\\uninstall.exe" /S')

        # Each program from its Start-menu entry: its window, its stars, and
        # a close.
        for shortcut in SHORTCUTS:
            with self.subTest(shortcut):
                start = self.wine.start(["start", "/unix", os.path.join(self.menu, shortcut)])
                window = self.wine.find_window()
                wait_until(lambda: len(self.wine.screenshot(window).colours()) > 1, 5, "stars")
                self.wine.send_delete_window(window)
                wait_until(lambda: not self.wine.windows("Quorvel"), 5, "the window to go")
                start.wait(timeout=10)

        # A file of the user's in the folder stays, and so the folder.
        notes = os.path.join(self.folder, "notes.txt")
        with open(notes, "w") as f:
            f.write("mine\n")
        uninstall = self.wine.wine(["C:\\Program Files\\Quorvel\\uninstall.exe", "/S"])
        self.assertEqual(uninstall.returncode, 0, uninstall.stderr)
        # It goes on from a copy of itself in %TEMP%.
        self.wine.wait_server()
        self.assertEqual(self.installed(), (["notes.txt"], [], [], None))
        os.remove(notes)
        os.rmdir(self.folder)


if __name__ == "__main__":
    runner.main(__doc__)
