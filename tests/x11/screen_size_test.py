#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A real program on screens of other sizes.

    screen_size_test.py PROGRAM [unittest options]

A screen smaller than the frame (400 x 300): the frame keeps its left edge
at 10 and its title bar on the screen, under IceWM and with no window
manager. A screen that grows (RandR) while the program runs, in a nested
resizable X server (Xephyr in a private Xvfb): a window then sized beyond
the old screen has stars across the whole client.
"""

import unittest

from pictures import lit_beyond
from processes import start_x_server
from window_managers import ManagedSession
from x_session import XSession, wait_until
import runner

PROGRAM = None


class NestedSession(XSession):
    """Xephyr, resizable, on a private Xvfb: its screen takes the size of
    its window on the outer server, as a screen follows a new monitor."""

    def __init__(self, width, height):
        self.host = XSession(None)
        self.SCREEN_WIDTH = width
        self.SCREEN_HEIGHT = height
        try:
            super().__init__(None)
        except BaseException:
            self.host.close()
            raise

    def _start_server(self):
        self.server, self.display = start_x_server(
            lambda fd: ["Xephyr", "-displayfd", str(fd), "-screen",
                        "%dx%d" % (self.SCREEN_WIDTH, self.SCREEN_HEIGHT), "-resizeable",
                        "-nolisten", "tcp", "-noreset"],
            self.log("xephyr.log"), self.host.env())
        self.serve(self.server)

    def screen_size(self):
        out = self.tool(["xwininfo", "-root"])
        values = dict(line.strip().partition(":")[::2] for line in out.splitlines()
                      if ":" in line)
        return int(values["Width"]), int(values["Height"])

    def grow_screen(self, width, height):
        """Sizes Xephyr's window on the outer server; the screen follows."""
        ids = self.host.tool(["xdotool", "search", "--name", "Xephyr"]).split()
        self.host.tool(["xdotool", "windowsize", ids[0], str(width), str(height)])
        wait_until(lambda: self.screen_size() == (width, height), 5, "the screen to grow")
        self.SCREEN_WIDTH, self.SCREEN_HEIGHT = width, height

    def close(self):
        super().close()
        self.host.close()


class SmallScreen(unittest.TestCase):
    def test_the_title_bar_stays_on_a_screen_smaller_than_the_frame(self):
        # With no manager the frame is the client, placed as asked. IceWM
        # moves a window larger than the screen as it likes (its client to
        # the screen's corner, the title bar above it): there the program's
        # request is what can be checked.
        for manager in (None, "icewm"):
            with self.subTest(manager or "no window manager"), \
                    ManagedSession(manager, width=400, height=300) as x:
                proc = x.start([PROGRAM])
                window = x.find_window(proc)
                wait_until(lambda: len(x.screenshot(window).colours()) > 1, 5, "the first frame")

                def asked():
                    # The client's place it asks for (static gravity), less
                    # the decorations: the frame's top-left corner.
                    left, _, top, _ = x.frame_extents(window) or (0, 0, 0, 0)
                    hints = x.tool(["xprop", "-id", str(window), "WM_NORMAL_HINTS"])
                    for line in hints.splitlines():
                        if "program specified location:" in line:
                            cx, cy = line.split(":")[1].split(",")
                            return int(cx) - left, int(cy) - top
                    return None
                wait_until(lambda: asked() == (10, 0), 3, "the frame's top at the screen's")
                if manager is None:
                    frame = x.top_level(window)
                    self.assertEqual(x.window_info(frame)[:2], (10, 0))
                self.assertEqual(x.outer_frame(window)[2:], (500, 400))


class GrowingScreen(unittest.TestCase):
    def test_a_window_sized_beyond_the_old_screen_has_pels_everywhere(self):
        with NestedSession(640, 480) as x:
            proc = x.start([PROGRAM])
            window = x.find_window(proc)
            wait_until(lambda: len(x.screenshot(window).colours()) > 1, 5, "the first frame")
            x.grow_screen(1024, 768)
            x.resize(window, 900, 700)
            wait_until(lambda: x.client_size(window) == (900, 700), 5, "the new size")
            wait_until(lambda: lit_beyond(x.screenshot(window), 660, 500), 3,
                       "stars beyond the old screen's bounds")
            self.assertIsNone(proc.poll())


if __name__ == "__main__":
    runner.main(__doc__, PROGRAM=runner.path)
