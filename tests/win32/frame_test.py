#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The Win32 display's own behaviour, under wine in Xvfb with Openbox: where
the frame goes and what it looks like, its client read back against the
framebuffer after presents (a dump of the program's framebuffer, taken
while the program is held, beside an xwd screenshot of wine's window),
presses flipped to y upward, a resize anchored at the lower-left corner,
the closes that Windows has, and the first frame's time.

    frame_test.py VARIANT [unittest options]

VARIANT: dots or labels (the dump program of tests/win32/programs).
"""

import os
import subprocess
import time
import unittest

from pictures import cluster_near, shows_alternate
from programs import star_count
import runner
from wine_session import Dumps, WineSession, built, wait_until, windows_path

VARIANT = None
EXIT_WITHIN = 1.0
# From the process start, once wine's server and desktop run, as on X11.
FIRST_FRAME_WITHIN = 0.5


def program():
    return built("tests", "win32", "programs", "dump_%s.exe" % VARIANT)


def host():
    return built("tests", "win32", "programs", "test_host.exe")


class OnWine(unittest.TestCase):
    panel = 0
    session = {}

    def setUp(self):
        self.wine = WineSession(panel=self.panel, **self.session)
        self.addCleanup(self.wine.close)
        self.dumps = Dumps(self.wine)

    def launch(self, *args):
        proc = self.wine.start([program()] + list(args), env=self.dumps.env)
        window = self.wine.find_window(proc)
        return proc, window

    def ends_with(self, proc, status, within=EXIT_WITHIN):
        start = time.monotonic()
        try:
            got = proc.wait(timeout=within + 4)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end")
        elapsed = time.monotonic() - start
        # Read after the time: wine's own processes hold the pipe a while.
        errors = proc.stderr.read()
        self.assertEqual(got, status, errors)
        self.assertLessEqual(elapsed, within)
        self.assertEqual(errors, b"")

    def same_as_shown(self, window, frame):
        shot = self.wine.screenshot(window)
        self.assertEqual((shot.width, shot.height), (frame.width, frame.height))
        differ = frame.differences(shot)
        self.assertEqual(differ, [], "%d pels differ" % len(differ))


class Place(OnWine):
    def check_place(self):
        proc, window = self.launch()
        x, y, width, height, _ = self.wine.window_info(window)
        # The frame's outer rectangle is at (10, 10) from the work area's
        # lower-left corner, 500 x 400: the client lies inside it, a border's
        # width or a title bar's height in.
        bottom = self.wine.work_area_bottom - (y + height)
        self.assertTrue(10 <= x <= 10 + 8, x)
        self.assertTrue(10 <= bottom <= 10 + 8, bottom)
        self.assertTrue(500 - 16 <= width < 500, width)
        self.assertTrue(400 - 40 <= height < 400, height)
        frame = self.dumps.take()
        self.assertEqual((frame.width, frame.height), (width, height))
        self.dumps.release()
        return x, bottom, width, height

    def test_frame_at_10_10_from_the_work_area_with_its_controls(self):
        self.check_place()
        window = self.wine.find_window()
        # A title bar with the system menu, maximise and a sizing border, as
        # the shell's flags ask, and no minimise: wine tells the manager the
        # window's style in its Motif hints (functions, decorations).
        hints = self.wine.atoms(window, "_MOTIF_WM_HINTS")
        functions, decorations = int(hints[1], 16), int(hints[2], 16)
        resize, move, minimise, maximise, close = 0x2, 0x4, 0x8, 0x10, 0x20
        self.assertEqual(functions & (resize | move | minimise | maximise | close),
                         resize | move | maximise | close)
        border, title, menu, minimise_button, maximise_button = 0x2, 0x8, 0x10, 0x20, 0x40
        self.assertEqual(decorations & (border | title | menu | minimise_button | maximise_button),
                         border | title | menu | maximise_button)
        self.assertEqual(self.wine.tool(["xdotool", "getwindowname", str(window)]).strip(),
                         "Quorvel")
        # The program's icon, from its resources: wine hands it to the manager.
        icon = self.wine.tool(["xprop", "-id", str(window), "_NET_WM_ICON"])
        self.assertIn("Icon (32 x 32)", icon)


class PlaceAbovePanel(Place):
    panel = 40

    def test_frame_at_10_10_from_the_work_area_with_its_controls(self):
        # The same gaps above a 40 pel panel: the work area, not the screen.
        self.check_place()


class Readback(OnWine):
    def test_client_shows_the_framebuffer_after_presents_presses_and_a_resize(self):
        proc, window = self.launch()
        for _ in range(4):
            frame = self.dumps.take()
            self.same_as_shown(window, frame)
            self.dumps.release()
        stars = star_count()
        # Button 1 at (60, 60), y upward: the stars come there.
        self.wine.click(window, 60, 60, 1)
        for _ in range(6):
            frame = self.dumps.take()
            self.same_as_shown(window, frame)
            near = cluster_near(frame, 60, 60, stars)
            self.dumps.release()
            if near:
                break
        else:
            self.fail("no stars near the press at (60, 60)")
        # Button 2 (the right one): the alternate mode.
        self.wine.click(window, 100, 100, 3)
        for _ in range(6):
            frame = self.dumps.take()
            self.same_as_shown(window, frame)
            alternate = shows_alternate(frame, stars, VARIANT == "labels")
            self.dumps.release()
            if alternate:
                break
        else:
            self.fail("no alternate mode after button 2")
        # A resize while the program is held: the window shows the picture
        # it had, from its lower-left corner.
        before = self.dumps.take()
        self.wine.resize(window, 300, 200)
        wait_until(lambda: self.wine.client_size(window) == (300, 200), 5, "the new size")
        time.sleep(0.3)
        shown = self.wine.screenshot(window)
        self.assertEqual(shown, before.crop(0, before.height - 200, 300, 200))
        self.dumps.release()
        # Then the core has the new size (WM_SIZE), and draws in it.
        for _ in range(3):
            frame = self.dumps.take()
            self.same_as_shown(window, frame)
            self.dumps.release()
        self.assertEqual((frame.width, frame.height), (300, 200))
        self.assertIsNone(proc.poll())


class Scaled(OnWine):
    # A monitor of 192 DPI: the program is aware of it (its manifest), and
    # draws each pel as a block of 2 x 2 pixels, its sizes in pels.
    session = {"width": 2048, "height": 1536, "dpi": 192}

    def test_each_pel_is_a_block_of_pixels_at_twice_the_dpi(self):
        proc, window = self.launch()
        for _ in range(3):
            frame = self.dumps.take()
            shot = self.wine.screenshot(window)
            self.assertEqual(shot.width // 2, frame.width)
            self.assertEqual(shot.height // 2, frame.height)
            # The pels from the lower-left corner; an odd pixel row left
            # over at the top.
            top = shot.height - 2 * frame.height
            blocks = [[shot.rows[top + 2 * y + dy][2 * x + dx] for y in range(frame.height)
                       for x in range(frame.width)] for dy in (0, 1) for dx in (0, 1)]
            pels = [p for row in frame.rows for p in row]
            for block in blocks:
                self.assertEqual(block, pels)
            self.dumps.release()
        # The frame is 500 x 400 pels, 1000 x 800 pixels with its decorations.
        self.assertTrue(480 <= frame.width < 500 and 360 <= frame.height < 400,
                        (frame.width, frame.height))
        # A press at a pel: the stars come there.
        self.wine.click(window, 120, 120, 1)
        for _ in range(6):
            frame = self.dumps.take()
            near = cluster_near(frame, 60, 60, star_count())
            self.dumps.release()
            if near:
                break
        else:
            self.fail("no stars near the press at pel (60, 60)")


class Ending(OnWine):
    def test_closes_from_windows_end_with_status_1(self):
        for what in ("close", "endsession"):
            with self.subTest(what):
                proc, _ = self.launch()
                self.dumps.take()
                self.dumps.release()
                sent = self.wine.wine([host(), "send", "Quorvel", what])
                self.assertEqual(sent.returncode, 0, sent.stdout)
                if what == "endsession":
                    self.assertEqual(sent.stdout.strip(), b"sent may end")
                self.ends_with(proc, 1)

    def test_a_window_destroyed_from_under_it_ends_with_status_2_and_one_line(self):
        proc, _ = self.launch()
        self.dumps.take()
        self.dumps.release()
        start = time.monotonic()
        with open(os.path.join(self.dumps.folder, "destroy"), "w"):
            pass
        self.assertEqual(proc.wait(timeout=5), 2)
        self.assertLessEqual(time.monotonic() - start, EXIT_WITHIN)
        # Windows' line end: standard error is in text mode.
        self.assertEqual(proc.stderr.read().decode(),
                         "dump_%s: the window was destroyed\r\n" % VARIANT)

    def test_without_standard_error_the_line_is_a_message_box(self):
        # Started as from the desktop: no standard handles at all.
        proc = self.wine.start([host(), "detached", windows_path(program())], env=self.dumps.env)
        self.wine.find_window(proc)
        self.dumps.take()
        self.dumps.release()
        with open(os.path.join(self.dumps.folder, "destroy"), "w"):
            pass
        wait_until(lambda: self.wine.wine([host(), "text", "Quorvel"]).stdout.strip()
                   not in (b"", b"no window"), 5, "the message box")
        shown = self.wine.wine([host(), "text", "Quorvel"])
        self.assertEqual(shown.stdout.decode().strip(), "dump_%s: the window was destroyed"
                         % VARIANT)
        self.assertIsNone(proc.poll())
        self.wine.wine([host(), "send", "Quorvel", "return"])
        proc.wait(timeout=5)
        self.assertEqual(proc.stdout.read().decode().split(), ["status", "2"])

    def test_first_frame_once_wine_is_warm(self):
        times = []
        for _ in range(3):
            started = time.monotonic()
            proc = self.wine.start([program()])
            window = self.wine.find_window(proc)
            wait_until(lambda: len(self.wine.screenshot(window).colours()) > 1, 5,
                       "the first frame", interval=0)
            times.append(time.monotonic() - started)
            proc.kill()
            proc.wait(timeout=5)
            wait_until(lambda: not self.wine.windows("Quorvel"), 5, "the window to go")
        self.assertLess(min(times), FIRST_FRAME_WITHIN, times)


if __name__ == "__main__":
    runner.main(__doc__, VARIANT=("dots", "labels"))
