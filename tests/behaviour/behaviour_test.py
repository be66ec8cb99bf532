#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What a real Quorvel program does on every display, driven the same way on
each: the client shows the stars on black, button 1 pulls them to the
pointer, button 2 switches the mode and back, a close request or a signal
ends the program with status 1 within a second, and a lost window system (or
none at all) ends it with status 2 and one line.

    behaviour_test.py {x11|wayland|web|win32} PROGRAM SETTING [unittest options]

The driver of each display (tests/DISPLAY/DISPLAY_driver.py) starts its
surroundings, the program in them, presses and close requests, and takes
pictures of the client; SETTING chooses among its surroundings (x11: icewm,
none, none-noshm; wayland: headless, x11; web: the folder of the built
pages; win32: openbox, under wine). Moments: the tests that must see the
client within four frames of a press (ctest runs them one at a time, beside
the other tests).
"""

import importlib
import math
import signal
import subprocess
import time
import unittest

from pictures import BLACK, STAR_COLOURS, cluster_near, shows_alternate, shows_streaks
from processes import wait_until
from programs import is_labels, program_name, star_count
import runner

DISPLAY = None
PROGRAM = None
SETTING = None
DRIVER = None
EXIT_WITHIN = 1.0  # seconds from a close request to the end of the process
FOUR_TICKS = 4  # frames
GATHERED = 120  # pels from a press within which nearly all lit pels lie just after it


def setUpModule():
    global DRIVER
    DRIVER = importlib.import_module(DISPLAY + "_driver").Driver(PROGRAM, SETTING)


class OnDisplay(unittest.TestCase):
    """The driver's surroundings for each class; a fresh program per test."""

    @classmethod
    def unavailable(cls):
        """Why this display has nothing for the class to test, or None."""
        return None

    @classmethod
    def setUpClass(cls):
        # Before the surroundings start: a skipped class costs nothing.
        reason = cls.unavailable()
        if reason:
            raise unittest.SkipTest(reason)
        DRIVER.open()

    @classmethod
    def tearDownClass(cls):
        DRIVER.close()

    def launch(self):
        run = DRIVER.launch()
        self.addCleanup(DRIVER.stop, run)
        return run

    def assert_one_line(self, status, err):
        self.assertEqual(status, 2, err)
        lines = err.splitlines()
        self.assertEqual(len(lines), 1, err)
        self.assertTrue(err.endswith("\n"), err)
        self.assertTrue(lines[0].startswith(program_name(DRIVER.program) + ": "), err)

    def assert_ends(self, run, start, status):
        ended = DRIVER.wait_exit(run, EXIT_WITHIN + 4)
        if ended is None:
            self.fail("the program did not end")
        self.assertEqual(ended, status)
        self.assertLessEqual(time.monotonic() - start, EXIT_WITHIN)


class Pictures(OnDisplay):
    def test_client_animates_on_black_in_the_star_colours_only(self):
        run = self.launch()
        seen, shown = [], set()
        for _ in range(3):
            client = wait_until(lambda: self.next_client(run, seen), 5, "another frame")
            colours = client.colours()
            self.assertEqual(set(colours) - STAR_COLOURS - {BLACK}, set())
            # Black background: the stars cover a small part of the client.
            self.assertGreater(colours.get(BLACK, 0), 0.9 * client.width * client.height)
            self.assertGreater(len(colours), 1)
            seen.append(client.rows)
            shown |= set(colours)
        # The stars come in several of the palette's colours, not one.
        self.assertGreaterEqual(len(shown & STAR_COLOURS), 3, sorted(map(hex, shown)))

    @staticmethod
    def next_client(run, seen):
        """The client once it differs from the last one seen: it animates."""
        client = DRIVER.client(run)
        return client if not seen or client.rows != seen[-1] else None


def without_pointer(cls):
    return None if DRIVER.has_pointer else "no pointer on this display"


class Modes(OnDisplay):
    unavailable = classmethod(without_pointer)

    def test_button_2_switches_to_the_alternate_mode_and_back(self):
        run = self.launch()
        stars, labels = star_count(), is_labels(DRIVER.program)
        wait_until(lambda: shows_streaks(DRIVER.client(run), stars), 3, "streaks")
        DRIVER.click(run, 100, 100, 2)
        wait_until(lambda: shows_alternate(DRIVER.client(run), stars, labels), 3,
                   "the alternate mode")
        DRIVER.click(run, 100, 100, 2)
        wait_until(lambda: shows_streaks(DRIVER.client(run), stars), 3, "streaks again")


def gathered(client, x, y):
    """Every star has just left the pel (x, y upward), and nearly all that
    is lit lies near it: none of the field from before the press is left."""
    if not cluster_near(client, x, y, star_count()):
        return False
    lit = client.lit()
    return sum(1 for p in lit if math.dist(p, (x, y)) < GATHERED) > 0.9 * len(lit)


class Moments(OnDisplay):
    unavailable = classmethod(without_pointer)

    def test_button_1_brings_the_stars_to_the_point(self):
        # The point lies away from the start origin (250, 200) and from the
        # edges; the second press comes where the stars already are.
        x, y = 60, 60
        run = self.launch()
        for press in ("first press", "second press"):
            with self.subTest(press):
                clients = DRIVER.clients_after_click(run, x, y, 1, FOUR_TICKS)
                self.assertTrue(any(gathered(client, x, y) for client in clients),
                                "no cluster of stars near the click point within four frames")


class Ending(OnDisplay):
    def test_close_requests_end_with_status_1_within_a_second(self):
        requests = DRIVER.close_requests()
        if not requests:
            self.skipTest("no close request on this display")
        for name, request in requests:
            with self.subTest(name):
                run = self.launch()
                start = time.monotonic()
                request(run)
                self.assert_ends(run, start, 1)
                self.assertEqual(DRIVER.errors(run), "")
                DRIVER.check_ended(run, 1)

    def test_signals_end_like_a_close_with_status_1_within_a_second(self):
        if not DRIVER.has_signals:
            self.skipTest("no signals on this display")
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal.Signals(sig).name):
                run = self.launch()
                start = time.monotonic()
                DRIVER.send_signal(run, sig)
                self.assert_ends(run, start, 1)
                self.assertEqual(DRIVER.errors(run), "")

    def test_a_close_request_and_a_signal_together_end_it_once_with_status_1(self):
        requests = DRIVER.close_requests()
        if not requests or not DRIVER.has_signals:
            self.skipTest("no close request and signal both on this display")
        _, request = requests[0]
        run = self.launch()
        start = time.monotonic()
        request(run)
        DRIVER.send_signal(run, signal.SIGTERM)
        self.assert_ends(run, start, 1)
        self.assertEqual(DRIVER.errors(run), "")


class FewDescriptors(OnDisplay):
    @classmethod
    def unavailable(cls):
        return None if DRIVER.has_descriptors else "no descriptors to limit on this display"

    def test_few_file_descriptors_give_a_whole_window_or_status_2_and_one_line(self):
        # However few there are, the program runs with its whole window or
        # ends with one line: never a crash, never a library's message.
        for limit in range(4, 14):
            with self.subTest(limit=limit):
                run = DRIVER.launch_limited(limit)
                self.addCleanup(DRIVER.stop, run)
                status = DRIVER.wait_exit(run, 0)
                if status is None:
                    start = time.monotonic()
                    DRIVER.send_signal(run, signal.SIGTERM)
                    self.assert_ends(run, start, 1)
                    self.assertEqual(DRIVER.errors(run), "")
                else:
                    self.assert_one_line(status, DRIVER.errors(run))


class LostWindowSystem(OnDisplay):
    @classmethod
    def unavailable(cls):
        # A display with no window system to lose has none to miss either.
        return None if DRIVER.losses() else "no window system on this display"

    def test_window_system_going_away_ends_with_status_2_and_one_line(self):
        cases = DRIVER.losses()
        if not cases:
            self.skipTest("no window system to lose on this display")
        for case in cases:
            with self.subTest(case):
                status, err, elapsed = DRIVER.lose_window_system(case, EXIT_WITHIN + 4)
                if status is None:
                    self.fail("the program hangs without its window system")
                self.assert_one_line(status, err)
                self.assertLessEqual(elapsed, EXIT_WITHIN)

    def test_no_window_system_ends_with_status_2_and_one_line(self):
        cases = DRIVER.absent_window_systems()
        if not cases:
            self.skipTest("the display is always there")
        for name, env in cases:
            with self.subTest(name):
                result = subprocess.run([DRIVER.program], env=env, capture_output=True,
                                        timeout=10)
                err = result.stderr.decode(errors="replace")
                self.assert_one_line(result.returncode, err)
                self.assertRegex(err, "^%s: cannot open a window: .+\n$"
                                 % program_name(DRIVER.program))
                self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    runner.main(__doc__, DISPLAY=("x11", "wayland", "web", "win32"), PROGRAM=str, SETTING=str)
