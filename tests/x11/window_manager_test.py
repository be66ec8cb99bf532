#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A real program under a real window manager from Debian, in a private Xvfb.

    window_manager_test.py PROGRAM MANAGER [unittest options]

MANAGER is one of tests/x11/window_managers.py. What is checked follows what
the manager does with a window: the first frame is never held for the
manager's decorations; where the manager imposes a size (a tiling one), the
stars fly across the whole client it gives and a press near its far corner
brings them there; where the manager writes _NET_FRAME_EXTENTS, the outer
frame is 500 x 400 at (10, 10) from the screen's lower-left.
"""

import time
import unittest

from pictures import lit_beyond, lit_near
from programs import star_count
from window_managers import MANAGERS, ManagedSession
from x_session import wait_until
import runner

PROGRAM = None
MANAGER = None

# The first frame from the process start: some 60 ms here without a
# manager, since the window shows at once and waits for no decorations.
FIRST_FRAME_WITHIN = 0.5
FOUR_TICKS = 4  # frames
ASKED = (500, 400)  # the outer frame the programs ask for


def under(condition, reason):
    """A test with something to check only under the managers that meet
    condition: setUp skips it under the others before it starts a server."""
    def mark(test):
        test.under = (condition, reason)
        return test
    return mark


def tiling(manager):
    return manager.tiling


class UnderManager(unittest.TestCase):
    def setUp(self):
        self.manager = MANAGERS[MANAGER]
        condition, reason = getattr(getattr(self, self._testMethodName), "under", (None, ""))
        if condition and not condition(self.manager):
            self.skipTest(reason)
        # A server of its own for each test: a tiling manager lays a window
        # out again when another closes, which would hide what it did first.
        self.x = ManagedSession(MANAGER)
        self.addCleanup(self.x.close)

    def launch(self):
        started = time.monotonic()
        proc = self.x.start([PROGRAM])
        self.addCleanup(self.stop, proc)
        window = self.x.find_window(proc)
        wait_until(lambda: len(self.x.screenshot(window).colours()) > 1, 5, "the first frame",
                   interval=0)
        return proc, window, time.monotonic() - started

    def stop(self, proc):
        if proc.poll() is None:
            proc.kill()
            proc.wait(timeout=5)

    def test_first_frame_is_not_held_for_the_window_manager(self):
        _, _, seconds = self.launch()
        self.assertLess(seconds, FIRST_FRAME_WITHIN)

    @under(lambda manager: manager.frame_extents and not manager.tiling,
           "the manager says nothing of its decorations, or sizes the frame")
    def test_outer_frame_is_500_by_400_at_10_10(self):
        _, window, _ = self.launch()

        def placed():
            # Once the manager has said what its decorations take: the client
            # is smaller than the frame, which is where the program asked.
            width, height = self.x.client_size(window)
            return (width < ASKED[0] and height < ASKED[1]
                    and self.x.outer_frame(window) == (10, 10) + ASKED)
        wait_until(placed, 3, "the frame at (10, 10), 500 x 400, around a smaller client")

    @under(tiling, "the manager keeps the size the program asks for")
    def test_stars_fly_across_the_whole_client_the_manager_gives(self):
        _, window, _ = self.launch()
        width, height = self.x.client_size(window)
        self.assertGreater(width, ASKED[0] + 100)
        self.assertGreater(height, ASKED[1] + 100)
        # Stars leave the origin for every edge: soon some are far from it.
        wait_until(lambda: lit_beyond(self.x.screenshot(window), ASKED[0] + 20, ASKED[1] + 20),
                   3, "stars beyond the size the program asked for")

    @under(tiling, "the manager keeps the size the program asks for")
    def test_a_press_near_the_far_corner_brings_the_stars_there(self):
        best = (0, set())
        _, window, _ = self.launch()
        width, height = self.x.client_size(window)
        x, y = width - 60, height - 60
        self.x.click(window, x, y, 1)
        for shot in self.x.next_frames(window, FOUR_TICKS):
            best = max(best, lit_near(shot, x, y), key=lambda r: r[0])
            if best[0] >= star_count() and len(best[1]) >= 3:
                return
        self.fail("no cluster of stars near (%d, %d) within four ticks: %d pels, %d colours"
                  % (x, y, best[0], len(best[1])))


if __name__ == "__main__":
    runner.main(__doc__, PROGRAM=runner.path, MANAGER=tuple(MANAGERS))
