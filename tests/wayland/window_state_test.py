#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The Wayland window through the states a compositor gives it.

    window_state_test.py PROGRAM PRESENT_PROBE [unittest options]

Unmaximise: on weston's X11 backend (a seat xdotool drives) the window is
maximised with its control and given back; weston then leaves the size to
the program, which goes back to the size it had before. Scaled output: on
weston's headless backend at output scale 2, the client is drawn at the
output's own resolution, each pel of the framebuffer a 2 x 2 block, so the
screenshot equals the framebuffer scaled up pel for pel (a compositor that
scales a buffer itself blurs the edges), and the program runs as at scale 1.
"""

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
        s = self.SCALE
        proc, expected = self.w.start_probe(PROBE)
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
        proc = self.w.start([PROGRAM])
        self.w.first_frame(proc)

        def blurred_block(client):
            """A block of s x s pels not all of one colour, or None."""
            for y in range(0, client.height - 1, s):
                for x in range(0, client.width - 1, s):
                    block = {client.pel(x + dx, y + dy) for dx in range(s) for dy in range(s)}
                    if len(block) != 1:
                        return x, y, len(block)
            return None

        # The program learns the output's scale once its window is on the
        # output: its first frames may come at scale 1, which the compositor
        # scales up itself. Then it draws in blocks: every pel equals the
        # others of its block.
        def in_blocks():
            shown = self.w.shown_client()
            return shown if shown and blurred_block(shown[0]) is None else None
        try:
            client, area = wait_until(in_blocks, 5, "the client drawn at the output's scale",
                                      interval=0.05)
        except Exception:
            client, _ = self.w.shown_client()
            self.fail("the block at (%d, %d) has %d colours" % blurred_block(client))
        # 500 pels wide, each two output pels.
        self.assertEqual(area[2], s * 500)
        self.assertEqual(set(client.colours()) - STAR_COLOURS - {BLACK}, set())
        start = time.monotonic()
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(timeout=5), 1)
        self.assertLess(time.monotonic() - start, 1.0)


if __name__ == "__main__":
    runner.main(__doc__, PROGRAM=runner.path, PROBE=runner.path)
