#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The Wayland window through the states a compositor gives it.

    window_state_test.py PROGRAM PRESENT_PROBE [unittest options]

Unmaximise: on weston's X11 backend (a seat xdotool drives) the window is
maximised with its control and given back; weston then leaves the size to
the program, which goes back to the size it had before. Scaled output: on
weston's headless backend at output scale 2, the client is drawn at the
output's own resolution from its first picture on, each pel of the
framebuffer a 2 x 2 block, so the screenshot equals the framebuffer scaled
up pel for pel (a compositor that scales a buffer itself blurs the edges),
and the program runs as at scale 1.
"""

import os
import signal
import time
import unittest

from pictures import BLACK, STAR_COLOURS
from weston_session import HEIGHT, WIDTH, WestonSession, wait_until
import runner

PROGRAM = None
PROBE = None
CONTROL = 16  # from a libdecor control's middle to the title bar's right end, and per control
TITLE_MIDDLE = 12  # from the title bar's middle to the client's top


class Unmaximise(unittest.TestCase):
    def setUp(self):
        self.w = WestonSession("x11")
        self.addCleanup(self.w.close)

    def client_area(self):
        return self.w.client_area(self.w.screenshot())

    def test_the_size_before_maximise_comes_back_and_the_controls_stay_on_the_output(self):
        proc = self.w.start([PROGRAM])
        first = wait_until(self.client_area, 10, "the window")
        left, top, width, height = first
        maximise = (left + width - CONTROL - 2 * CONTROL, top - TITLE_MIDDLE)
        self.w.click(*maximise, 1)
        maximised = wait_until(lambda: (lambda a: a if a and a[2] > width else None)(
            self.client_area()), 5, "the maximised client")
        left, top, width, height = maximised
        self.assertEqual(left + width, WIDTH)
        self.w.click(left + width - CONTROL - 2 * CONTROL, top - TITLE_MIDDLE, 1)
        self.w.xdotool("mousemove", "--sync", 0, HEIGHT - 1)  # off the window
        back = wait_until(lambda: (lambda a: a if a and a[2] < WIDTH else None)(
            self.client_area()), 5, "the client given back")
        self.assertEqual(back[2:], first[2:])
        left, top, width, height = back
        close = (left + width - CONTROL, top - TITLE_MIDDLE)
        self.assertTrue(0 <= close[0] < WIDTH and 0 <= close[1] < HEIGHT, (back, close))
        # And it is the control: it closes the window.
        self.w.click(*close, 1)
        self.assertEqual(proc.wait(timeout=5), 1)


class ScaledOutput(unittest.TestCase):
    SCALE = 2

    def setUp(self):
        self.w = WestonSession("headless", scale=self.SCALE)
        self.addCleanup(self.w.close)

    def test_screenshot_equals_the_framebuffer_scaled_up_pel_for_pel(self):
        self.assert_shown_scaled_up(frames=None)

    def test_the_first_picture_is_already_drawn_at_the_output_scale(self):
        # The probe presents its first picture only and then leaves it as it
        # is: a first buffer at scale 1 stays on the output as the
        # compositor enlarged it, blurred.
        self.assert_shown_scaled_up(frames=0)

    def assert_shown_scaled_up(self, frames):
        s = self.SCALE
        proc, expected = self.w.start_probe(PROBE, frames)
        width, height = len(expected[0]), len(expected)

        def differing():
            shot = self.w.screenshot()
            area = self.w.client_area(shot)
            if area is None or area[2:] != (s * width, s * height):
                return None, area
            client = shot.crop(*area)
            return [(x, y) for y in range(client.height) for x in range(client.width)
                    if client.pel(x, y) != expected[y // s][x // s]], area
        try:
            wait_until(lambda: differing()[0] == [], 3, "the framebuffer scaled up",
                       interval=0.05)
        except Exception:
            wrong, area = differing()
            self.fail("client %r, %s pels differ, first %r" % (
                area, "all" if wrong is None else len(wrong), (wrong or [])[:5]))
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(timeout=5), 1)

    def test_the_program_runs_at_the_outer_size_it_asks_for(self):
        s = self.SCALE
        # A plain window, without libdecor: at scale 2 its cairo plugin (0.1)
        # lays its shadow, above the client, one output pixel into the
        # client's edges, which the program's first frame always reaches
        # (every star's line starts in a corner). The probe's tests have the
        # decorations, and edges left black.
        plain = os.path.join(self.w.tmp.name, "no-libdecor-plugins")
        os.mkdir(plain)
        env = dict(self.w.env(), LIBDECOR_PLUGIN_DIR=plain)
        proc = self.w.start([PROGRAM], env=env)
        client, area = self.w.first_frame(proc)
        # 500 pels wide, each two output pels.
        self.assertEqual(area[2], s * 500)
        self.assertEqual(set(client.colours()) - STAR_COLOURS - {BLACK}, set())
        start = time.monotonic()
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(timeout=5), 1)
        self.assertLess(time.monotonic() - start, 1.0)


if __name__ == "__main__":
    runner.main(__doc__, PROGRAM=runner.path, PROBE=runner.path)
