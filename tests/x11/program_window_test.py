#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Drives a real Quorvel program in a private X server: what only the X11
display has (the frame, its hints and controls, sizing). What every display
does is in tests/behaviour.

    program_window_test.py PROGRAM {icewm|none|none-noshm} [unittest options]

Under IceWM (which honours the Motif hints) the frame's decorations, controls
and window-list entry are checked as well; with no window manager the client
is the whole frame. none-noshm runs a server without the MIT-SHM extension,
as a remote server would be, where puts go through the connection. The checks look at the screen
only: window geometry and properties, and screenshots read pel by pel.
"""

import unittest

from pictures import lit_near
from programs import star_count
from x_session import XSession, wait_until
import runner

PROGRAM = None
SETTING = None
WINDOW_MANAGER = None
SHARED_MEMORY = True

FOUR_TICKS = 4  # frames


def setUpModule():
    global WINDOW_MANAGER, SHARED_MEMORY
    WINDOW_MANAGER = None if SETTING.startswith("none") else SETTING
    SHARED_MEMORY = not SETTING.endswith("-noshm")


class ProgramTest(unittest.TestCase):
    """One X server (and window manager) per class; a fresh program per test."""

    @classmethod
    def setUpClass(cls):
        cls.x = XSession(WINDOW_MANAGER, shared_memory=SHARED_MEMORY)

    @classmethod
    def tearDownClass(cls):
        cls.x.close()

    def launch(self):
        proc = self.x.start([PROGRAM])
        self.addCleanup(self.stop, proc)
        window = self.x.find_window(proc)
        # The first frame is up when stars show.
        wait_until(lambda: len(self.x.screenshot(window).colours()) > 1, 5, "the first frame")
        if WINDOW_MANAGER:
            # It shows before the manager has said what its decorations take;
            # then the frame is placed again, which a click must not meet.
            wait_until(lambda: self.x.outer_frame(window) == (10, 10, 500, 400), 3,
                       "the frame in its place")
        return proc, window

    def stop(self, proc):
        if proc.poll() is None:
            proc.kill()
            proc.wait(timeout=5)


class FrameWindow(ProgramTest):
    def test_frame_is_placed_at_10_10_with_outer_size_500_by_400(self):
        _, window = self.launch()
        self.assertEqual(self.x.outer_frame(window), (10, 10, 500, 400))
        width, height = self.x.client_size(window)
        if WINDOW_MANAGER:
            # The decorations take their share of the outer size.
            self.assertLess(width, 500)
            self.assertLess(height, 400)
        else:
            self.assertEqual((width, height), (500, 400))

    def test_frame_has_its_controls_and_no_minimise(self):
        if not WINDOW_MANAGER:
            self.skipTest("the controls are the window manager's")
        _, window = self.launch()
        actions = self.x.atoms(window, "_NET_WM_ALLOWED_ACTIONS")
        self.assertNotIn("_NET_WM_ACTION_MINIMIZE", actions)
        for action in ("_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE",
                       "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                       "_NET_WM_ACTION_CLOSE"):
            self.assertIn(action, actions)
        # Listed in the window list, and the active window.
        self.assertIn(hex(window), [a.lower() for a in self.x.root_atoms("_NET_CLIENT_LIST")])
        self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", self.x.atoms(window, "_NET_WM_STATE"))
        wait_until(lambda: hex(window) in
                   [a.lower() for a in self.x.root_atoms("_NET_ACTIVE_WINDOW")],
                   2, "the frame to become active")

    def test_clicks_and_resizes_do_not_end_the_program(self):
        proc, window = self.launch()
        for button in (1, 2, 3, 1):
            self.x.click(window, 30, 30, button)
        self.x.resize(window, 320, 240)
        wait_until(lambda: self.x.client_size(window) == (320, 240), 5, "the new size")
        self.x.screenshot(window)
        self.assertIsNone(proc.poll())


class Sizing(ProgramTest):
    def test_resize_gives_the_new_client_size_and_brings_the_origin_inside(self):
        # The start origin (250, 200) lies beyond 200 x 150: it moves to (100, 75).
        _, window = self.launch()
        self.x.resize(window, 200, 150)
        wait_until(lambda: self.x.client_size(window) == (200, 150), 5, "the new size")
        best = 0
        for shot in self.x.next_frames(window, FOUR_TICKS):
            self.assertEqual((shot.width, shot.height), (200, 150))
            best = max(best, lit_near(shot, 100, 75)[0])
            if best >= star_count():
                return
        self.fail("no stars near the new origin within four ticks: %d pels" % best)


if __name__ == "__main__":
    runner.main(__doc__, PROGRAM=runner.path, SETTING=("icewm", "none", "none-noshm"))
