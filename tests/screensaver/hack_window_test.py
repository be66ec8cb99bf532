#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A screensaver hack drawing into a window it did not make, in a private Xvfb.

    hack_window_test.py HACK READBACK_HACK [unittest options]

HACK is the built hack. READBACK_HACK is the same hack on an X11 display
that reads the window back after each presentation and compares it pel for
pel with the framebuffer (readback_hack.cpp: status 3 and a line at the
first difference; SIGUSR2 stops the checks, SIGUSR1 starts them again).

The window is the test's own, named by -window-id (hex or decimal) or by
XSCREENSAVER_WINDOW, of any size, resized while the hack runs, of another
visual than the screen's, mapped or not; or the root window (-root). The
hack shows exactly its framebuffer there, its field flies out of the middle
and leaves the window's name, class, size, position, map state and every
other property as the test set them. Presses into it change nothing. Bad
input ends it with status 2 and one line; SIGTERM ends it at once, by
SIGTERM itself after its clean-up and with no line, even when its window
goes with it.
"""

import os
import signal
import subprocess
import unittest

from pictures import BLACK, STAR_COLOURS, figure_shape, lit_near, shows_alternate, shows_streaks
from programs import star_count
from readback_counts import ReadbackCounts
from screen_size_test import NestedSession
from test_windows import TestWindows
from x_session import XClient, XSession, wait_until
import runner

HACK = None
READBACK_HACK = None

END_WITHIN = 5.0  # seconds: a bound on the wait for the end, not a speed target
RUN_STATUS = -signal.SIGTERM  # how a hack ends after SIGTERM: by the signal
BACKGROUND = 0x123456  # the test windows' own (test_windows.py), no star's


def window_record(x, window):
    """What another client can see of a window: every property and the
    geometry and map state."""
    properties = x.tool(["xprop", "-id", str(window)])
    info = x.tool(["xwininfo", "-id", str(window)])
    keep = ("Absolute upper-left", "Relative upper-left", "Width:", "Height:", "Depth:",
            "Visual:", "Border width:", "Map State:", "Colormap:", "Override Redirect")
    geometry = [line.strip() for line in info.splitlines() if line.strip().startswith(keep)]
    return properties, geometry


def star_pels(shot, colours=STAR_COLOURS):
    return sum(n for colour, n in shot.colours().items() if colour in colours)


# The stars' colours but white: the root window's own pattern is black and
# white.
NOT_WHITE = STAR_COLOURS - {0xFFFFFF}


def stars_near(shot, x, y_up, radius):
    """Pels in the stars' colours within radius (both axes) of the pel (y upward):
    the test's windows start in a colour of their own, which is no star."""
    return star_pels(shot.crop(max(0, x - radius), max(0, shot.height - 1 - y_up - radius),
                               2 * radius + 1, 2 * radius + 1))


class HackTest(unittest.TestCase):
    DEPTH = 24

    @classmethod
    def setUpClass(cls):
        cls.x = XSession(None, depth=cls.DEPTH)
        cls.windows = TestWindows(cls.x.display)

    @classmethod
    def tearDownClass(cls):
        cls.windows.close()
        cls.x.close()

    def start(self, program, args, env_window=None, path="auto"):
        env = self.x.env()
        env.pop("XSCREENSAVER_WINDOW", None)
        if env_window is not None:
            env["XSCREENSAVER_WINDOW"] = env_window
        argv = [program] + ([path] if program == READBACK_HACK else []) + args
        proc = self.x.start(argv, env=env)
        self.addCleanup(self.kill, proc)
        # The read-back hack says what it has presented and checked.
        proc.counts = ReadbackCounts(proc) if program == READBACK_HACK else None
        return proc

    def kill(self, proc):
        if proc.poll() is None:
            proc.kill()
            proc.wait(timeout=5)

    def alive(self, proc):
        if proc.poll() is not None:
            self.fail("ended with status %d: %s" % (
                proc.returncode, proc.stderr.read().decode(errors="replace")))

    def end(self, proc):
        """SIGTERM, as the daemon ends a hack: (status, stdout, stderr)."""
        self.alive(proc)
        proc.send_signal(signal.SIGTERM)
        try:
            if proc.counts is None:
                out, err = proc.communicate(timeout=END_WITHIN)
                out = out.decode(errors="replace")
            else:
                proc.wait(timeout=END_WITHIN)
                out, err = proc.counts.output(), proc.stderr.read()
        except subprocess.TimeoutExpired:
            self.fail("the hack did not end on SIGTERM")
        return proc.returncode, out, err.decode(errors="replace")

    def checked_presents(self, out):
        words = out.split()
        self.assertEqual(words[:1], ["readback:"], out)
        return int(words[1])

    def repainted(self, window, proc):
        """Waits until no pel of the window shows its background colour,
        which the server fills a cleared part with before the hack shows its
        framebuffer there."""
        def done():
            self.alive(proc)
            return BACKGROUND not in self.x.screenshot(window).colours()
        wait_until(done, 10, "the window shown again")

    def shows_stars(self, window, proc):
        def lit():
            self.alive(proc)
            return star_pels(self.x.screenshot(window)) > 0
        wait_until(lit, 10, "stars in the window")


class GivenWindow(HackTest):
    def test_shows_exactly_the_framebuffer_and_leaves_the_window_as_it_was(self):
        # (name, size, how the window is named, resizes while the hack runs)
        cases = (
            ("small, hex id", (160, 120), "hex", ((300, 200),)),
            ("large, decimal id", (900, 700), "decimal", ((640, 480), (990, 720))),
            ("one pel high, the daemon's variable", (400, 1), "env", ((400, 300),)),
            ("odd sizes, the daemon's variable", (333, 217), "env", ((17, 501), (511, 13))),
        )
        for name, size, naming, resizes in cases:
            with self.subTest(name):
                window = self.windows.create(30, 40, *size)
                before = window_record(self.x, window)
                args, env_window = [], None
                if naming == "hex":
                    args = ["-window-id", hex(window)]
                elif naming == "decimal":
                    args = ["--window-id", str(window)]
                else:
                    env_window = "0x%X" % window
                proc = self.start(READBACK_HACK, args, env_window)
                if size[1] > 1:
                    self.shows_stars(window, proc)
                proc.counts.wait_presents(10, "ticks")
                for width, height in resizes:
                    # While the server clears the new size to the window's
                    # background, the window is not yet what the hack has.
                    proc.counts.stop_checks()
                    self.windows.resize(window, width, height)
                    self.repainted(window, proc)
                    proc.send_signal(signal.SIGUSR1)
                    proc.counts.wait_checked(10, "checks at the new size")
                    self.alive(proc)
                    self.shows_stars(window, proc)
                status, out, err = self.end(proc)
                self.assertEqual((status, err), (RUN_STATUS, ""))
                # Twenty frames a second for a second or more, most checked.
                self.assertGreater(self.checked_presents(out), 10, out)
                # As the test left it: its properties, place and map state,
                # and the size it was given last.
                width, height = resizes[-1]
                expected = [("Width: %d" % width if line.startswith("Width:") else
                             "Height: %d" % height if line.startswith("Height:") else line)
                            for line in before[1]]
                self.assertEqual(window_record(self.x, window), (before[0], expected))
                self.windows.destroy(window)

    def test_what_another_window_uncovers_is_shown_again(self):
        window = self.windows.create(100, 100, 400, 300)
        proc = self.start(READBACK_HACK, ["-window-id", hex(window)])
        self.shows_stars(window, proc)
        with XClient(self.x.display) as client:
            # (x, y, width, height) on the screen: a corner, all of it, a strip.
            for area in ((50, 50, 200, 150), (90, 90, 420, 320), (300, 100, 20, 300)):
                # While it covers, GetImage reads the cover's pels.
                proc.counts.stop_checks()
                client.cover(*area, seconds=0.15)
                self.repainted(window, proc)
                proc.send_signal(signal.SIGUSR1)
                proc.counts.wait_checked(6, "checks after the cover")
                self.alive(proc)
        status, out, err = self.end(proc)
        self.assertEqual((status, err), (RUN_STATUS, ""))
        self.assertGreater(self.checked_presents(out), 10, out)

    def test_the_field_flies_out_of_the_middle(self):
        for size in ((640, 480), (300, 500)):
            with self.subTest(size=size):
                window = self.windows.create(0, 0, *size)
                proc = self.start(HACK, ["-window-id", hex(window)])
                middle = (size[0] // 2, size[1] // 2)
                # Every star leaves the middle at the start: in the first
                # frames a streak of each is near it, more than stars that
                # cross it later would ever make.

                def clustered():
                    self.alive(proc)
                    near = stars_near(self.x.screenshot(window), *middle, radius=20)
                    return near >= star_count()
                wait_until(clustered, 10, "stars at the middle")
                self.end(proc)
                self.windows.destroy(window)

    def test_an_unmapped_window_stays_unmapped(self):
        window = self.windows.create(10, 10, 200, 150, mapped=False)
        before = window_record(self.x, window)
        # The read-back hack, for its count of frames: the same hack.
        proc = self.start(READBACK_HACK, ["-window-id", hex(window)])
        proc.counts.wait_presents(10, "ticks, drawn into the window the server does not show")
        status, _, err = self.end(proc)
        self.assertEqual((status, err), (RUN_STATUS, ""))
        self.assertEqual(window_record(self.x, window), before)
        self.assertIn("Map State: IsUnMapped", "\n".join(before[1]))

    def test_presses_into_the_window_change_nothing(self):
        window = self.windows.create(0, 0, 500, 400)
        # The read-back hack, for its count of frames: the same hack.
        proc = self.start(READBACK_HACK, ["-window-id", hex(window)])
        self.shows_stars(window, proc)
        # Button 3 would switch to the alternate mode, button 1 move the origin.
        for button, point in ((3, (50, 50)), (1, (40, 40)), (3, (450, 350))):
            self.x.tool(["xdotool", "mousemove", str(point[0]), str(point[1]),
                         "click", str(button)])
        proc.counts.wait_presents(6, "frames after the presses")
        lit, alone, junctions = figure_shape(self.x.screenshot(window))
        self.assertGreater(lit, 0)
        # Still streaks: lines, no pels alone and no strokes meeting as in labels.
        self.assertLess(alone, 0.5)
        self.assertLess(junctions, 3 * star_count() // 5 + 3)
        count = stars_near(self.x.screenshot(window), 40, 400 - 1 - 40, radius=10)
        self.assertLess(count, 10, "stars gathered at the press")
        status, _, err = self.end(proc)
        self.assertEqual((status, err), (RUN_STATUS, ""))


class OwnFrame(HackTest):
    def test_without_a_window_the_hack_opens_the_programs_frame(self):
        proc = self.start(HACK, [])
        window = self.x.find_window(proc)  # titled "Quorvel", as the programs' frame
        self.shows_stars(window, proc)
        name = os.path.basename(HACK)
        app = "io.github.quorvel." + ("Labels" if "labels" in name else "Dots")
        self.assertEqual(self.x.atoms(window, "WM_CLASS"), ['"%s"' % name, '"%s"' % app])
        self.assertEqual(self.x.client_size(window), (500, 400))
        status, _, err = self.end(proc)
        self.assertEqual((status, err), (RUN_STATUS, ""))


class RootWindow(HackTest):
    def test_root_shows_the_field(self):
        root = self.windows.root
        before = window_record(self.x, root)
        proc = self.start(READBACK_HACK, ["-root"])

        def coloured():
            self.alive(proc)
            return star_pels(self.x.screenshot(root), NOT_WHITE) > 0
        wait_until(coloured, 10, "stars on the root window")
        shot = self.x.screenshot(root)
        self.assertEqual(set(shot.colours()) - STAR_COLOURS - {BLACK}, set())
        count, _ = lit_near(shot, XSession.SCREEN_WIDTH // 2, XSession.SCREEN_HEIGHT // 2)
        self.assertGreater(count, 0, "no stars near the middle of the screen")
        proc.counts.wait_checked(11, "checked frames")
        status, out, err = self.end(proc)
        self.assertEqual((status, err), (RUN_STATUS, ""))
        self.assertGreater(self.checked_presents(out), 10, out)
        self.assertEqual(window_record(self.x, root), before)


class GrowingScreen(HackTest):
    """The root window of a nested resizable server (Xephyr), whose screen
    grows while the hack draws on it, as a screen follows a new monitor."""

    @classmethod
    def setUpClass(cls):
        cls.x = NestedSession(640, 480)
        cls.windows = TestWindows(cls.x.display)

    def test_the_field_on_the_root_follows_the_screen(self):
        root = self.windows.root
        proc = self.start(READBACK_HACK, ["-root"])
        wait_until(lambda: self.alive(proc) or star_pels(self.x.screenshot(root), NOT_WHITE),
                   10, "stars on the root window")
        # While the server shows the grown root's own pattern, the root is
        # not yet what the hack has: no checks until it has put it whole.
        proc.counts.stop_checks()
        self.x.grow_screen(900, 700)

        def shown_whole():
            self.alive(proc)
            strip = self.x.screenshot(root).crop(640, 0, 260, 700)
            return strip.colours().get(0xFFFFFF, 0) < 1000  # the pattern is half white
        wait_until(shown_whole, 10, "the grown root shown whole")
        proc.send_signal(signal.SIGUSR1)

        def beyond():
            self.alive(proc)
            shot = self.x.screenshot(root)
            return star_pels(shot.crop(640, 0, 260, 700), NOT_WHITE)
        # The stars fly on into the part the screen gained on the right (the
        # field is drawn y upward: rows gained at the top come with the
        # stars of the bottom rows at once).
        wait_until(beyond, 10, "stars beyond the old screen")
        status, out, err = self.end(proc)
        self.assertEqual((status, err), (RUN_STATUS, ""))
        self.assertGreater(self.checked_presents(out), 10, out)


class OtherVisual(HackTest):
    def test_a_window_of_the_argb_visual_shows_exactly_the_framebuffer(self):
        window = self.windows.create(20, 20, 400, 300, depth=32)
        before = window_record(self.x, window)
        self.assertIn("Depth: 32", "\n".join(before[1]))
        proc = self.start(READBACK_HACK, ["-window-id", hex(window)])
        proc.counts.wait_checked(11, "checked frames")
        status, out, err = self.end(proc)
        self.assertEqual((status, err), (RUN_STATUS, ""))
        self.assertGreater(self.checked_presents(out), 10, out)
        self.assertEqual(window_record(self.x, window), before)


class ColourMapScreen(HackTest):
    """An 8-bit PseudoColor screen: the hack allocates its colours in the
    window's colour map."""
    DEPTH = 8

    def test_a_colour_mapped_window_shows_exactly_the_framebuffer(self):
        window = self.windows.create(20, 20, 300, 200)
        proc = self.start(READBACK_HACK, ["-window-id", str(window)])
        proc.counts.wait_checked(11, "checked frames")
        status, out, err = self.end(proc)
        self.assertEqual((status, err), (RUN_STATUS, ""))
        self.assertGreater(self.checked_presents(out), 10, out)


class BadInput(HackTest):
    def one_line(self, err):
        lines = err.splitlines()
        self.assertEqual(len(lines), 1, err)
        self.assertTrue(lines[0].startswith(os.path.basename(HACK) + ": "), err)
        return lines[0]

    def finished(self, proc):
        try:
            out, err = proc.communicate(timeout=END_WITHIN + 5)
        except subprocess.TimeoutExpired:
            self.fail("the hack did not end")
        return proc.returncode, out.decode(errors="replace"), err.decode(errors="replace")

    def test_what_names_no_window_ends_with_status_2_and_one_line(self):
        # A window of the test's made and gone: its id names nothing now.
        gone = self.windows.create(0, 0, 10, 10)
        self.windows.destroy(gone)
        input_only = self.windows.create_input_only(0, 0, 50, 50)
        cases = (
            ("a window that takes no drawing", ["-window-id", hex(input_only)], None,
             "0x%x" % input_only),
            ("an id that names no window", ["-window-id", hex(gone)], None, "0x%x" % gone),
            ("the largest id", ["-window-id", "0x1FFFFFFF"], None, "0x1fffffff"),
            ("the daemon's variable names none", [], str(gone), "0x%x" % gone),
            ("-window-id abc", ["-window-id", "abc"], None, "abc"),
            ("the daemon's variable is no id", [], "abc", "abc"),
            ("-window-id without an id", ["-window-id"], None, "usage:"),
            ("an unknown option", ["-delay", "20"], None, "usage:"),
        )
        for name, args, env_window, told in cases:
            with self.subTest(name):
                status, out, err = self.finished(self.start(HACK, args, env_window))
                self.assertEqual(status, 2, err)
                self.assertEqual(out, "")
                self.assertIn(told, self.one_line(err))

    def test_help_prints_the_usage_line(self):
        for option in ("--help", "-help"):
            with self.subTest(option):
                status, out, err = self.finished(self.start(HACK, [option, "-nonsense"]))
                self.assertEqual((status, err), (0, ""))
                name = os.path.basename(HACK)
                markers = " [-crosses]" if "labels" in name else ""
                self.assertEqual(out, "usage: %s [-root | -window-id ID] [-alternate]%s\n"
                                 % (name, markers))

    def test_help_to_a_reader_that_has_gone_fails_with_one_line(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            result = subprocess.run([HACK, "--help"], env=self.x.env(), stdout=write_end,
                                    stderr=subprocess.PIPE, timeout=END_WITHIN)
        finally:
            os.close(write_end)
        err = result.stderr.decode(errors="replace")
        self.assertEqual(result.returncode, 2, err)
        self.assertIn("usage", self.one_line(err))

    def test_window_destroyed_while_drawing_ends_with_status_2_and_one_line(self):
        window = self.windows.create(0, 0, 300, 200)
        proc = self.start(HACK, ["-window-id", hex(window)])
        self.shows_stars(window, proc)
        self.windows.destroy(window)
        status, out, err = self.finished(proc)
        self.assertEqual(status, 2, err)
        self.assertIn("destroyed", self.one_line(err))

    def test_sigterm_then_the_window_destroyed_ends_quietly(self):
        # As the daemon ends a hack: SIGTERM, and its window goes at once.
        for attempt in range(5):
            with self.subTest(attempt=attempt):
                window = self.windows.create(0, 0, 300, 200)
                proc = self.start(HACK, ["-window-id", hex(window)])
                self.shows_stars(window, proc)
                proc.send_signal(signal.SIGTERM)
                self.windows.destroy(window)
                status, out, err = self.finished(proc)
                self.assertEqual((status, err), (RUN_STATUS, ""))


def is_stopped(proc):
    """Whether the process has stopped itself (SIGSTOP)."""
    with open("/proc/%d/stat" % proc.pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


class FrameOf(HackTest):
    """A frame of the read-back hack at a fixed calendar time: the process
    stops itself after its Nth presentation, and the window is taken then."""
    CLOCK = 1700000000  # seconds since 1970: the seed's time, the same in every run
    FRAME = 6

    def frame(self, window, options=()):
        argv = [READBACK_HACK, "--clock", str(self.CLOCK), "--stop-after", str(self.FRAME),
                "auto", "-window-id", hex(window)] + list(options)
        proc = self.x.start(argv, env=self.x.env())
        self.addCleanup(self.kill, proc)

        def stopped():
            self.alive(proc)
            return is_stopped(proc)
        wait_until(stopped, 10, "the frame")
        shot = self.x.screenshot(window)
        self.kill(proc)
        return shot


class Seed(FrameOf):
    def test_hacks_started_in_the_same_second_differ_by_their_window(self):
        # As on two heads: two windows alike but for their ids.
        first = self.windows.create(0, 0, 240, 180)
        second = self.windows.create(300, 0, 240, 180)
        picture = self.frame(first)
        self.assertGreater(star_pels(picture), 0)
        # The same window at the same time gives the same frame: what
        # differs below is the seed.
        self.assertEqual(self.frame(first), picture, "one window, one second, two frames")
        self.assertNotEqual(self.frame(second), picture,
                            "two windows in the same second show the same frame")


class Options(FrameOf):
    """The settings tool's options: the alternate mode from the start, and
    for the labels their markers as crosses."""

    def test_each_option_changes_the_frame_as_it_says(self):
        labels = "labels" in os.path.basename(HACK)
        window = self.windows.create(0, 0, 300, 220)
        streaks = self.frame(window)
        self.assertTrue(shows_streaks(streaks, star_count()))
        alternate = self.frame(window, ["-alternate"])
        self.assertTrue(shows_alternate(alternate, star_count(), labels),
                        figure_shape(alternate))
        if labels:
            crosses = self.frame(window, ["-alternate", "-crosses"])
            self.assertTrue(shows_alternate(crosses, star_count(), labels))
            # The numbers where they were, other markers on the same points.
            self.assertNotEqual(crosses, alternate)
            self.assertEqual(set(crosses.colours()), set(alternate.colours()))


class Reshape(HackTest):
    """Every size of a window given to the hack puts the origin in its middle,
    as a screensaver's field flies out of the middle of the screen."""

    def near(self, window, proc, points, frames=40):
        """The stars' pels within 10 pels of each point (y upward), summed
        over that many frames, each taken once."""
        totals = [0] * len(points)
        shot = None
        for _ in range(frames):
            previous = shot

            def next_frame():
                nonlocal shot
                self.alive(proc)
                shot = self.x.screenshot(window)
                return shot != previous
            wait_until(next_frame, 10, "the next frame", interval=0.005)
            for i, (x, y_up) in enumerate(points):
                totals[i] += stars_near(shot, x, y_up, radius=10)
        return totals

    def test_a_growing_window_moves_the_origin_to_its_new_middle(self):
        window = self.windows.create(0, 0, 160, 120)
        proc = self.start(HACK, ["-window-id", hex(window)])
        self.shows_stars(window, proc)
        self.windows.resize(window, 320, 240)
        self.repainted(window, proc)
        # The stars are born again at the origin: its part of the window has
        # many more of their pels than any other (the old middle here).
        new, old = self.near(window, proc, [(160, 120), (80, 60)])
        self.assertGreater(new, 3 * old + 20, (new, old))
        status, _, err = self.end(proc)
        self.assertEqual((status, err), (RUN_STATUS, ""))


if __name__ == "__main__":
    runner.main(__doc__, HACK=runner.path, READBACK_HACK=runner.path)
