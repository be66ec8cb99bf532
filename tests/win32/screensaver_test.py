#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The screen savers for Windows (quorvellabels.scr, quorveldots.scr) under
wine in Xvfb with Openbox: /s full screen and its ends, /p in the settings'
preview (as far as wine shows it: a child window of another process is
made, sized and ended with its parent, but wine 8 does not show what it
draws; the drawing of a preview is read back from a child window of the
same process instead, the dump program's), /c and no argument (the settings
of the Linux hacks' options, kept in the registry), the other command
lines, and what the settings' list reads from the file.

    screensaver_test.py VARIANT [unittest options]
"""

import subprocess
import time
import unittest

from pictures import shows_alternate
from programs import star_count
import runner
from wine_session import Dumps, WineSession, built, wait_until, windows_path

VARIANT = None
LABEL = None


def saver():
    return built("screensaver", "win32", "quorvel%s.scr" % VARIANT)


def host():
    return built("tests", "win32", "programs", "test_host.exe")


class OnWine(unittest.TestCase):
    def setUp(self):
        self.wine = WineSession()
        self.addCleanup(self.wine.close)

    def ends(self, proc, status, within=2.0):
        try:
            got = proc.wait(timeout=within)
        except subprocess.TimeoutExpired:
            self.fail("the screen saver did not end")
        errors = proc.stderr.read()
        self.assertEqual(got, status, errors)
        self.assertEqual(errors, b"")

    def running(self, proc, seconds):
        time.sleep(seconds)
        self.assertIsNone(proc.poll(), "the screen saver ended")


class FullScreen(OnWine):
    def start(self):
        self.wine.tool(["xdotool", "mousemove", "500", "400"])
        proc = self.wine.start([saver(), "/s"])
        window = self.wine.find_window(proc)
        wait_until(lambda: len(self.wine.screenshot(window).colours()) > 1, 5, "stars")
        return proc, window

    def test_covers_the_screen_on_top_and_ends_on_a_move_beyond_a_few_pels(self):
        proc, window = self.start()
        self.assertEqual(self.wine.window_info(window)[:4], (0, 0, 1024, 768))
        states = self.wine.atoms(window, "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_FULLSCREEN", states)
        self.assertIn("_NET_WM_STATE_ABOVE", states)
        # A hand on the mouse: 3 pels do not end it.
        self.wine.tool(["xdotool", "mousemove", "503", "397"])
        self.running(proc, 0.5)
        self.wine.tool(["xdotool", "mousemove", "560", "440"])
        self.ends(proc, 0)

    def test_ends_on_a_button_or_a_key(self):
        for what in ("button", "key"):
            with self.subTest(what):
                proc, window = self.start()
                self.running(proc, 0.3)
                if what == "button":
                    self.wine.tool(["xdotool", "click", "1"])
                else:
                    # Xvfb's keyboard does not reach wine's windows here: the
                    # key comes as Windows would deliver it.
                    sent = self.wine.wine([host(), "send", "Quorvel", "key"])
                    self.assertEqual(sent.stdout.strip(), b"sent")
                self.ends(proc, 0)
                wait_until(lambda: not self.wine.windows("Quorvel"), 5, "the window to go")

    def test_full_screen_shows_the_framebuffer(self):
        dumps = Dumps(self.wine)
        proc = self.wine.start([built("tests", "win32", "programs", "dump_%s.exe" % VARIANT),
                                "fullscreen"], env=dumps.env)
        window = self.wine.find_window(proc)
        for _ in range(3):
            frame = dumps.take()
            self.assertEqual(self.wine.screenshot(window), frame)
            dumps.release()
        self.assertEqual((frame.width, frame.height), (1024, 768))
        # The field flies out of the middle of the screen.
        self.assertGreater(len(frame.crop(412, 284, 200, 200).lit()), 0)


class Preview(OnWine):
    def test_a_child_of_the_preview_at_its_size_that_ends_with_it(self):
        proc = self.wine.start([host(), "preview", windows_path(saver())])
        # The host prints what it found once the child is there.
        line = proc.stdout.readline().decode().split()
        self.assertEqual(line, ["child", "other", "152", "112"])
        host_window = self.wine.find_window(proc, "Quorvel preview host")
        self.wine.send_delete_window(host_window)
        proc.wait(timeout=15)
        self.assertEqual(proc.stdout.readline().decode().split(), ["saver", "0"])

    def test_the_preview_shows_the_framebuffer_when_wine_shows_it(self):
        dumps = Dumps(self.wine)
        proc = self.wine.start([built("tests", "win32", "programs", "dump_%s.exe" % VARIANT),
                                "preview", "152", "112"], env=dumps.env)
        host_window = self.wine.find_window(proc, "Quorvel preview host")
        for _ in range(3):
            frame = dumps.take()
            self.assertEqual((frame.width, frame.height), (152, 112))
            self.assertEqual(self.wine.screenshot(host_window), frame)
            dumps.release()
        # Its parent going is a close: status 1 for the programs' shell.
        self.wine.send_delete_window(host_window)
        self.assertEqual(proc.wait(timeout=5), 1)

    def test_a_window_that_is_not_there_is_refused_with_one_line(self):
        result = self.wine.wine([saver(), "/p", "12345"])
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode(),
                         "quorvel%s: cannot open a window: no window 12345 to show the "
                         "preview in\r\n" % VARIANT)


OPTIONS_KEY = r"HKCU\Software\Quorvel\quorvel%s"


class Settings(OnWine):
    def options(self):
        """The options kept for the screen saver: {name: value}, or None."""
        result = self.wine.wine(["reg", "query", OPTIONS_KEY % VARIANT])
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.decode(errors="replace").splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[1] == "REG_DWORD":
                values[parts[0]] = int(parts[2], 16)
        return values

    def keep(self, name, value):
        self.wine.wine(["reg", "add", OPTIONS_KEY % VARIANT, "/v", name, "/t", "REG_DWORD",
                        "/d", str(value), "/f"])
        self.addCleanup(self.wine.wine, ["reg", "delete", OPTIONS_KEY % VARIANT, "/f"])

    def test_c_and_no_argument_show_the_settings_and_return_keeps_them(self):
        self.keep("Alternate", 1)
        for args in (["/c"], [], ["/c:12345"]):
            with self.subTest(" ".join(args) or "no argument"):
                proc = self.wine.start([saver()] + args)
                box = self.wine.find_window(proc, LABEL)
                self.assertEqual(self.wine.tool(["xdotool", "getwindowname", str(box)]).strip(),
                                 LABEL)
                self.assertIsNone(proc.poll())
                sent = self.wine.wine([host(), "send", LABEL, "return"])
                self.assertEqual(sent.stdout.strip(), b"sent")
                self.ends(proc, 0, within=5)
                wait_until(lambda: not self.wine.windows(LABEL), 5, "the dialog to go")
                self.assertEqual(self.options(), {"Alternate": 1, "Crosses": 0})

    def test_the_options_kept_reach_the_screen_saver(self):
        self.keep("Alternate", 1)
        self.wine.tool(["xdotool", "mousemove", "500", "400"])
        proc = self.wine.start([saver(), "/s"])
        window = self.wine.find_window(proc)
        wait_until(lambda: shows_alternate(self.wine.screenshot(window), star_count(),
                                           VARIANT == "labels"), 5, "the alternate mode")
        self.wine.tool(["xdotool", "mousemove", "600", "500"])
        self.ends(proc, 0)

    def test_other_command_lines(self):
        cases = [
            (["/a", "1234"], 0, ""),
            (["/x"], 2, "quorvel%s: unknown option: /x\r\n" % VARIANT),
            (["/s", "extra"], 2, "quorvel%s: /s takes nothing more: extra\r\n" % VARIANT),
            (["/p"], 2, "quorvel%s: /p needs the preview's window\r\n" % VARIANT),
            (["/p", "window"], 2, "quorvel%s: not a window handle: window\r\n" % VARIANT),
        ]
        for args, status, line in cases:
            with self.subTest(" ".join(args)):
                result = self.wine.wine([saver()] + args)
                # Once, on a loaded machine, wine reported a fault in a thread
                # of its own as this quick process ended (its status and line
                # as they should be): wine's own lines are not the program's.
                ours = "".join(said for said in result.stderr.decode().splitlines(True)
                               if not said.startswith("wine: "))
                self.assertEqual((result.returncode, ours), (status, line))

    def test_the_settings_list_names_it(self):
        result = self.wine.wine([host(), "describe", windows_path(saver())])
        self.assertEqual(result.stdout.decode().split("\r\n")[:3],
                         ["description " + LABEL, "icon yes", "version 0.1.0"])


def setUpModule():
    global LABEL
    LABEL = "Quorvel " + VARIANT.capitalize()


if __name__ == "__main__":
    runner.main(__doc__, VARIANT=("dots", "labels"))
