#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A real program in hostile surroundings: every fault ends it with status 2
and one line on stderr naming the reason, never a signal or a library's
message; a close request ends it within a second whatever input is queued.

    fault_test.py PROGRAM [unittest options]
"""

import os
import signal
import subprocess
import tempfile
import time
import unittest

from x_session import XClient, XSession
import runner

PROGRAM = None
EXIT_WITHIN = 1.0


def program_name():
    return os.path.basename(PROGRAM)


class Faults(unittest.TestCase):
    def assert_one_line(self, status, err, reason):
        text = err.decode(errors="replace")
        self.assertEqual(status, 2, text)
        lines = text.splitlines()
        self.assertEqual(len(lines), 1, text)
        self.assertTrue(text.endswith("\n"), text)
        self.assertRegex(lines[0], "^%s: .*%s" % (program_name(), reason))

    def run_to_end(self, proc, timeout=EXIT_WITHIN + 4):
        try:
            _, err = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end")
        return proc.returncode, err

    def test_window_taken_away_by_another_client(self):
        cases = [("windowclose", "destroyed by another client"),
                 ("windowkill", "lost the connection")]
        for action, reason in cases:
            with self.subTest(action), XSession(None) as x:
                proc = x.start([PROGRAM])
                window = x.find_window(proc)
                x.tool(["xdotool", action, str(window)])
                status, err = self.run_to_end(proc)
                self.assert_one_line(status, err, reason)

    def test_server_killed_during_start_up(self):
        # From before the connection to after the first frame.
        for delay in (0.0, 0.005, 0.02, 0.05, 0.1, 0.15, 0.2):
            with self.subTest(delay=delay), XSession(None) as x:
                proc = x.start([PROGRAM])
                time.sleep(delay)
                x.kill_server()
                status, err = self.run_to_end(proc)
                self.assert_one_line(status, err, "X server")

    def test_refused_authorization(self):
        with tempfile.TemporaryDirectory() as tmp:
            good = os.path.join(tmp, "good")
            wrong = os.path.join(tmp, "wrong")
            subprocess.run(["xauth", "-f", good, "add", ":0", ".", "0123456789abcdef" * 2],
                           check=True, capture_output=True, timeout=10)
            with XSession(None, server_args=["-auth", good]) as x:
                subprocess.run(["xauth", "-f", wrong, "add", x.display, ".",
                                "fedcba9876543210" * 2],
                               check=True, capture_output=True, timeout=10)
                for name, authority in (("wrong cookie", wrong), ("no cookie", "/nonexistent")):
                    with self.subTest(name):
                        env = dict(x.env(), XAUTHORITY=authority)
                        proc = x.start([PROGRAM], env=env)
                        status, err = self.run_to_end(proc)
                        self.assert_one_line(status, err, "refused the connection: .+")

    def test_colour_map_full(self):
        with XSession(None, depth=8) as x, XClient(x.display) as hog:
            self.assertGreater(hog.fill_colour_map(), 0)
            proc = x.start([PROGRAM])
            status, err = self.run_to_end(proc)
            self.assert_one_line(status, err, "cannot allocate the colour #[0-9A-F]{6}")

    def test_lost_connection_with_stderr_closed_or_unread_is_no_sigpipe(self):
        cases = [("stderr closed", {"stderr": subprocess.DEVNULL, "pass_fds": ()}, True),
                 ("stderr a pipe without a reader", {}, False)]
        for name, options, closed in cases:
            with self.subTest(name), XSession(None) as x:
                read_end, write_end = os.pipe()
                if closed:
                    options = {"preexec_fn": lambda: os.close(2)}
                else:
                    options = {"stderr": write_end}
                proc = x.start([PROGRAM], **options)
                os.close(write_end)
                if not closed:
                    os.close(read_end)
                    read_end = None
                window = x.find_window(proc)
                self.assertTrue(window)
                x.kill_server()
                try:
                    status = proc.wait(timeout=EXIT_WITHIN + 4)
                except subprocess.TimeoutExpired:
                    self.fail("the program hangs without its X server")
                if read_end is not None:
                    os.close(read_end)
                self.assertEqual(status, 2)

    def test_ping_is_answered(self):
        with XSession(None) as x, XClient(x.display) as client:
            proc = x.start([PROGRAM])
            window = x.find_window(proc)
            self.assertTrue(client.ping(window, 2.0))
            self.assertIsNone(proc.poll())


class Floods(unittest.TestCase):
    """A close request ends the program within a second however many clicks
    wait before it."""

    def flood_then(self, close):
        with XSession(None) as x:
            proc = x.start([PROGRAM])
            window = x.find_window(proc)
            # 20,000 clicks queued as fast as the server takes them.
            flood = subprocess.Popen(
                ["xdotool", "mousemove", "--window", str(window), "100", "100",
                 "click", "--repeat", "20000", "--delay", "0", "1"],
                env=x.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                time.sleep(1.0)
                start = time.monotonic()
                close(x, proc, window)
                try:
                    status = proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.fail("the program did not end")
                elapsed = time.monotonic() - start
            finally:
                flood.kill()
                flood.wait(timeout=5)
            self.assertEqual(status, 1)
            self.assertLessEqual(elapsed, EXIT_WITHIN)

    def test_sigterm_during_a_click_flood(self):
        self.flood_then(lambda x, proc, window: proc.send_signal(signal.SIGTERM))

    def test_window_managers_close_during_a_click_flood(self):
        self.flood_then(lambda x, proc, window: x.send_delete_window(window))


if __name__ == "__main__":
    runner.main(__doc__, PROGRAM=runner.path)
