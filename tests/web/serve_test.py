#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""scripts/web serving built pages, and its answers to a bad command line.

    serve_test.py SOURCE_DIR BUILD_DIR [unittest options]

BUILD_DIR holds pages that scripts/web --build-only made; serving them again
builds nothing.
"""

import re
import signal
import socket
import subprocess
import time
import unittest
import urllib.request
import runner

SOURCE = None
BUILD = None
WAIT = 120  # seconds: a build that finds nothing to do, then the server


def web(*args, **kwargs):
    return subprocess.Popen([f"{SOURCE}/scripts/web", *args], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            start_new_session=True, **kwargs)


class Serve(unittest.TestCase):
    def test_a_bad_command_line_or_a_busy_port_is_one_line(self):
        busy = socket.socket()
        busy.bind(("127.0.0.1", 0))
        busy.listen()
        self.addCleanup(busy.close)
        port = str(busy.getsockname()[1])
        cases = [
            (("--port",), 2, r"^usage: scripts/web \[--build-only\] \[--port N\] \[BUILD_DIR\]$"),
            (("--port", "eighty"), 2, r"^usage: scripts/web "),
            (("--port", "70000"), 2, r"^usage: scripts/web "),
            (("--port", port, BUILD), 1,
             rf"^scripts/web: port {port} is in use; choose another with --port N"),
        ]
        for args, status, line in cases:
            with self.subTest(args=args):
                proc = web(*args)
                _, err = proc.communicate(timeout=WAIT)
                self.assertEqual(proc.returncode, status, err)
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertRegex(err.strip(), line)

    def test_port_0_serves_the_pages_on_the_port_it_names(self):
        proc = web("--port", "0", BUILD)
        try:
            deadline = time.monotonic() + WAIT
            line = ""
            while "http://" not in line:
                self.assertLess(time.monotonic(), deadline, "no address printed")
                line = proc.stdout.readline()
                self.assertNotEqual(line, "", "scripts/web ended before serving")
            address = re.search(r"http://127\.0\.0\.1:([0-9]+)/", line)
            self.assertIsNotNone(address, line)
            self.assertNotEqual(address.group(1), "0")
            with urllib.request.urlopen(f"{address.group(0)}labels.html", timeout=10) as reply:
                self.assertIn("<title>quorvel-labels", reply.read().decode())
        finally:
            proc.send_signal(signal.SIGINT)
            _, err = proc.communicate(timeout=WAIT)
        self.assertNotIn("Traceback", err)


if __name__ == "__main__":
    runner.main(__doc__, SOURCE=runner.path, BUILD=runner.path)
