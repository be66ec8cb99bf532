#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Starts each installed program as its menu entry does, in a private X
server with IceWM, from the packages unpacked into a scratch root.

    menu_entry_test.py DIST VERSION [unittest options]

The entry's Exec is looked up on PATH with the root's /usr/games in front, as
a desktop's launcher finds it in /usr/games; the window must appear, named
for the desktop after the entry (WM_CLASS instance: the program), and close
normally. A window that carries an icon (_NET_WM_ICON) must also carry the
entry's StartupWMClass as its class and, at 48 x 48, the installed icon."""

import configparser
import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

from x_session import XSession, wait_until
import icon_array
import runner

DIST = None
VERSION = None
APP_IDS = ("io.github.quorvel.Labels", "io.github.quorvel.Dots")
EXIT_WITHIN = 5.0  # seconds from the close to the end of the process


def window_icon_images(words):
    """{(width, height): pels} of a _NET_WM_ICON value."""
    images = {}
    pos = 0
    while pos + 2 <= len(words):
        width, height = words[pos], words[pos + 1]
        images[(width, height)] = words[pos + 2:pos + 2 + width * height]
        pos += 2 + width * height
    return images


class MenuEntryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="quorvel-menu-entry-")
        cls.root = os.path.join(cls.scratch.name, "root")
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                              text=True, check=True).stdout.strip()
        for name in ("quorvel", "quorvel-replay"):
            deb = os.path.join(DIST, "%s_%s_%s.deb" % (name, VERSION, arch))
            subprocess.run(["dpkg-deb", "-x", deb, cls.root], check=True)
        cls.path = os.pathsep.join([os.path.join(cls.root, "usr", "games"),
                                    os.environ.get("PATH", "/usr/bin:/bin")])

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def entry(self, app_id):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(os.path.join(self.root, "usr", "share", "applications", app_id + ".desktop"))
        return parser["Desktop Entry"]

    def test_each_program_starts_from_its_menu_entry_and_closes(self):
        for app_id in APP_IDS:
            with self.subTest(app_id=app_id):
                entry = self.entry(app_id)
                argv = shlex.split(entry["Exec"])
                program = shutil.which(argv[0], path=self.path)
                self.assertEqual(program, os.path.join(self.root, "usr", "games", argv[0]))
                self.assertEqual(shutil.which(entry["TryExec"], path=self.path), program)

                os.environ["PATH"] = self.path
                with XSession(window_manager="icewm") as session:
                    proc = session.start([program] + argv[1:])
                    window = session.find_window(proc)
                    wm_class = [c.strip('"') for c in session.atoms(window, "WM_CLASS")]
                    self.assertEqual(wm_class[:1], [argv[0]], "WM_CLASS %s" % wm_class)

                    icon = session.tool(["xprop", "-id", str(window), "-notype",
                                         "-f", "_NET_WM_ICON", "32c", " $0+", "_NET_WM_ICON"])
                    _, _, value = icon.partition(" ")
                    words = [int(w) for w in value.replace(",", " ").split() if w.isdigit()]
                    if words:
                        self.assertEqual(wm_class[1:], [entry["StartupWMClass"]])
                        installed = os.path.join(self.root, "usr", "share", "icons", "hicolor",
                                                 "48x48", "apps", app_id + ".png")
                        width, height, pels = icon_array.read_png(installed)
                        images = window_icon_images(words)
                        self.assertIn((width, height), images)
                        self.assertEqual(images[(width, height)], pels)

                    session.send_delete_window(window)
                    wait_until(lambda: proc.poll() is not None, EXIT_WITHIN, "the program to end")
                    said = proc.stderr.read().decode(errors="replace")
                    self.assertEqual(proc.returncode, 1, said)


if __name__ == "__main__":
    runner.main(__doc__, DIST=runner.path, VERSION=str)
