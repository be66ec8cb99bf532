#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The window read back equals the framebuffer, on every presentation path
and at every depth.

    readback_test.py READBACK_PROGRAM DEPTH PATH [unittest options]

READBACK_PROGRAM (readback_program.cpp) compares the window, read back with
GetImage after each presentation, with its framebuffer, pel for pel, and
ends with status 3 at the first difference. Here it runs in a private Xvfb
of the given depth (8: PseudoColor, 16, 24, 30: TrueColor), with no window
manager, on the path given (auto: points while the log holds the changes,
else puts; shm and core: puts only, core on a server without MIT-SHM),
through ticks, clicks, mode switches, resizes and exposes; and in a window
whose bit gravity keeps its old pels when it changes size.
"""

import signal
import subprocess
import unittest

from readback_counts import ReadbackCounts
from x_session import XClient, XSession, XSessionError, wait_until
import runner

PROGRAM = None
DEPTH = 24
PATH = "auto"


def ended_within(proc, seconds):
    try:
        proc.wait(timeout=seconds)
        return True
    except subprocess.TimeoutExpired:
        return False


class ReadBack(unittest.TestCase):
    def test_window_equals_framebuffer_through_a_session(self):
        with XSession(None, shared_memory=PATH != "core", depth=DEPTH) as x:
            proc = x.start([PROGRAM, PATH])
            counts = ReadbackCounts(proc)
            try:
                self.drive(x, proc, counts)
            except XSessionError:
                # A window gone under the X tools: say why the program ended.
                if not ended_within(proc, 2):
                    raise
                self.fail("ended with status %d: %s" % (
                    proc.returncode, proc.stderr.read().decode(errors="replace")))
            if proc.poll() is not None:
                self.fail("ended with status %d: %s" % (
                    proc.returncode, proc.stderr.read().decode(errors="replace")))
            proc.send_signal(signal.SIGTERM)
            if not ended_within(proc, 5):
                self.fail("the program did not end")
            out, err = counts.output(), proc.stderr.read()
            self.assertEqual(err.decode(errors="replace"), "")
            self.assertEqual(proc.returncode, 1)
            words = out.split()
            self.assertEqual(words[:1], ["readback:"], out)
            # Twenty frames a second for about five seconds, most checked.
            self.assertGreater(int(words[1]), 40, out)
            points, puts = int(words[4]), int(words[6])
            if PATH == "auto":
                self.assertGreater(points, 0, out)
            if PATH in ("shm", "core"):
                self.assertEqual(points, 0, out)
                self.assertGreater(puts, 40, out)

    def drive(self, x, proc, counts):
        """Ticks, clicks, mode switches, resizes and exposures, each given
        frames to show on the window."""
        window = x.find_window(proc)
        counts.wait_presents(10, "ticks")
        for button, point in ((1, (60, 60)), (3, (100, 100)), (1, (400, 300)),
                              (3, (100, 100)), (1, (250, 200))):
            x.click(window, point[0], point[1], button)
            counts.wait_presents(4, "frames after a click")
        for size in ((300, 200), (640, 480), (500, 400)):
            x.resize(window, *size)
            wait_until(lambda: x.client_size(window) == size, 5, "the size %r" % (size,))
            counts.wait_presents(5, "frames at the size %r" % (size,))
        # Exposures: a window over part of this one, then gone. While it
        # covers, GetImage reads its pels: no checks meanwhile, from before
        # it comes until the program has read the exposure its going makes.
        with XClient(x.display) as client:
            for area in ((50, 400, 200, 150), (0, 368, 500, 400), (300, 500, 60, 60)):
                counts.stop_checks()
                exposed = counts.exposed
                client.cover(*area, seconds=0.15)
                counts.wait_exposed(exposed)
                proc.send_signal(signal.SIGUSR1)
                counts.wait_checked(5, "checks after the exposure")


class KeptContents(unittest.TestCase):
    """A window whose old pels the server keeps when its size changes (bit
    gravity NorthWest, as fvwm sets it), clearing only the strips it gains:
    the frames after each change show exactly the framebuffer all the same.
    The framebuffer's rows count from the bottom, so a change of height moves
    what the window should show against what the server kept."""

    def test_after_each_size_change_the_window_equals_the_framebuffer(self):
        # (case, the sizes the window is given in turn; it starts at 500 x 400)
        cases = (("taller", ((500, 600),)), ("wider", ((760, 400),)),
                 ("both", ((640, 480),)), ("taller, then shorter", ((500, 600), (500, 250))))
        for name, sizes in cases:
            with self.subTest(name), XSession(None, shared_memory=PATH != "core",
                                              depth=DEPTH) as x:
                proc = x.start([PROGRAM, PATH])
                counts = ReadbackCounts(proc)
                window = x.find_window(proc)
                # At the top left, where the larger sizes fit on the screen
                # (GetImage reads no part of a window off the screen).
                x.tool(["xdotool", "windowmove", "--sync", str(window), "0", "0"])
                counts.wait_presents(10, "ticks")
                with XClient(x.display) as client:
                    client.keep_contents(window)
                for size in sizes:
                    x.resize(window, *size)
                    wait_until(lambda: proc.poll() is not None or x.client_size(window) == size,
                               5, "the size %r" % (size,))
                    counts.wait_checked(3, "checks at the size %r" % (size,))
                    if proc.poll() is not None:
                        self.fail("ended at the size %r with status %d: %s" % (
                            size, proc.returncode, proc.stderr.read().decode(errors="replace")))
                proc.send_signal(signal.SIGTERM)
                self.assertTrue(ended_within(proc, 5), "the program did not end")
                counts.output()
                self.assertEqual((proc.returncode, proc.stderr.read().decode(errors="replace")),
                                 (1, ""))


if __name__ == "__main__":
    runner.main(__doc__, PROGRAM=runner.path, DEPTH=int, PATH=("auto", "shm", "core"))
