#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Drives a real Quorvel program on a private weston: what only the Wayland
display has. What every display does is in tests/behaviour.

    wayland_test.py PROGRAM PRESENT_PROBE {headless|x11|sway} CLASS... [unittest options]

headless (Frame, StartUpFaults, PresentedPels): weston's headless
backend, which has no seat: the decorated window and its outer size,
compositors that fail at once; the screenshot of the
client equals the framebuffer after a run of partial presentations
(PRESENT_PROBE). x11 (Maximise): weston's X11 backend in a private Xvfb,
whose seat xdotool drives: the maximise control as a resize. sway
(ServerSideDecorations): a compositor that offers server-side decorations
(sway's headless backend), which draws the title bar itself; the window's
app id and title. The checks look at the output only, through
weston-screenshooter.
"""

import os
import signal
import subprocess
import tempfile
import time
import unittest

from fake_compositor import FakeCompositor
from sway_session import SwaySession
from pictures import BLACK, STAR_COLOURS
from weston_session import BACKGROUND, WestonSession, wait_until
import runner

PROGRAM = None
BACKEND = None
PROBE = None

EXIT_WITHIN = 1.0
OUTER = (500, 400)


def program_name():
    return os.path.basename(PROGRAM)


class ProgramOnWeston(unittest.TestCase):
    """One weston per class, a fresh program per test."""

    @classmethod
    def setUpClass(cls):
        cls.w = WestonSession(BACKEND)

    @classmethod
    def tearDownClass(cls):
        cls.w.close()

    def launch(self):
        proc = self.w.start([PROGRAM])
        self.addCleanup(self.stop, proc)
        _, area = self.w.first_frame(proc)
        return proc, area

    def stop(self, proc):
        if proc.poll() is None:
            proc.kill()
            proc.wait(timeout=5)

    def client(self, area):
        return self.w.screenshot().crop(*area)


class Frame(ProgramOnWeston):
    def test_decorated_frame_of_500_by_400_around_the_client(self):
        _, (left, top, width, height) = self.launch()
        shot = self.w.screenshot()
        # The title bar sits above the client, as wide as it, and the outer
        # frame (title bar and client) is 500 x 400.
        bar = shot.pel(left + 2, top - 1)
        self.assertNotIn(bar, (BACKGROUND, BLACK))
        title = 0
        while title < 100 and shot.pel(left + 2, top - title - 1) == bar:
            title += 1
        self.assertGreater(title, 10, "no title bar above the client")
        self.assertEqual((width, height + title), OUTER)
        self.assertEqual(shot.pel(left - 30, top + height // 2), BACKGROUND)


class StartUpFaults(unittest.TestCase):
    def test_a_compositor_that_fails_at_once_gives_status_2_and_one_line(self):
        cases = [("error", "protocol error 7 on wl_registry 2 reported by the Wayland compositor"),
                 ("display-error", "protocol error reported by the Wayland compositor: "
                                   "an invalid request"),
                 ("hangup", "lost the connection to the Wayland compositor"),
                 ("no-globals", "offers no wl_compositor, wl_shm or xdg_wm_base")]
        for mode, reason in cases:
            with self.subTest(mode), tempfile.TemporaryDirectory() as runtime:
                os.chmod(runtime, 0o700)
                with FakeCompositor(runtime, mode) as name:
                    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
                    env.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=name)
                    result = subprocess.run([PROGRAM], env=env, capture_output=True, timeout=10)
                self.assertEqual(result.returncode, 2)
                lines = result.stderr.decode(errors="replace").splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertRegex(lines[0], "^%s: cannot open a window: .*%s" % (
                    program_name(), reason))


class Maximise(ProgramOnWeston):
    def test_maximise_control_resizes_the_client(self):
        proc, (left, top, width, height) = self.launch()
        # libdecor's controls sit at the title bar's right end: close, then
        # maximise 32 pels to its left.
        self.w.click(left + width - 16 - 32, top - 12, 1)

        def bigger():
            area = self.w.client_area(self.w.screenshot())
            return area if area and area[2] > width and area[3] > height else None
        area = wait_until(bigger, 5, "a bigger client")
        # Maximised: the whole output below the title bar.
        title = 400 - height
        self.assertEqual(area, (0, title, 1024, 640 - title))
        self.w.xdotool("mousemove", "--sync", 0, 0)  # the pointer off the client
        wait_until(lambda: not set(self.client(area).colours()) - STAR_COLOURS - {BLACK}, 2,
                   "the client in the star colours only, without the pointer")
        self.assertIsNone(proc.poll())


class ServerSideDecorations(unittest.TestCase):
    def test_the_compositor_decorates_a_client_of_500_by_400(self):
        with SwaySession() as sway:
            proc = sway.start([PROGRAM])
            expected_id = {"quorvel-labels": "io.github.quorvel.Labels",
                           "quorvel-dots": "io.github.quorvel.Dots"}[program_name()]

            def listed():
                if proc.poll() is not None:
                    self.fail("the program ended: " + proc.stderr.read().decode(errors="replace"))
                windows = sway.windows()
                return windows[0] if windows else None
            app_id, title, rect, client = wait_until(listed, 10, "the window in sway's tree")
            self.assertEqual((app_id, title), (expected_id, "Quorvel"))
            # The client has the whole outer size: the decorations' size is
            # the compositor's own.
            self.assertEqual((client["width"], client["height"]), OUTER)
            # sway draws the title bar above the client: the window is taller.
            self.assertGreater(rect["height"], client["height"])

            def shown():
                # Where sway has put the client, and what shows there.
                _, _, rect, client = sway.windows()[0]
                place = (rect["x"] + client["x"], rect["y"] + client["y"],
                         client["width"], client["height"])
                shot = sway.screenshot()
                if WestonSession.client_area(shot) != place:
                    return None
                picture = shot.crop(*place)
                return picture if len(picture.colours()) > 1 else None
            picture = wait_until(shown, 5, "the first frame", interval=0.05)
            colours = picture.colours()
            self.assertEqual(set(colours) - STAR_COLOURS - {BLACK}, set())
            self.assertGreater(colours.get(BLACK, 0), 0.9 * picture.width * picture.height)
            start = time.monotonic()
            proc.send_signal(signal.SIGTERM)
            status = proc.wait(timeout=EXIT_WITHIN + 4)
            self.assertEqual(status, 1)
            self.assertLessEqual(time.monotonic() - start, EXIT_WITHIN)
            self.assertEqual(proc.stderr.read(), b"")


class PresentedPels(unittest.TestCase):
    def test_screenshot_of_the_client_equals_the_framebuffer(self):
        with WestonSession("headless") as w:
            proc, expected = w.start_probe(PROBE)
            width, height = len(expected[0]), len(expected)

            def matches():
                shot = w.screenshot()
                area = w.client_area(shot)
                return area if area and shot.crop(*area).rows == expected else None
            try:
                wait_until(matches, 3, "the framebuffer on the output", interval=0.05)
            except Exception:
                shot = w.screenshot()
                area = w.client_area(shot)
                client = shot.crop(*area)
                wrong = [(x, y) for y in range(min(height, client.height))
                         for x in range(min(width, client.width))
                         if client.pel(x, y) != expected[y][x]]
                self.fail("client %r, %d pels differ, first %r" % (area, len(wrong), wrong[:5]))
            proc.send_signal(signal.SIGTERM)
            self.assertEqual(proc.wait(timeout=5), 1)


if __name__ == "__main__":
    runner.main(__doc__, PROGRAM=runner.path, PROBE=runner.path,
                BACKEND=("headless", "x11", "sway"))
