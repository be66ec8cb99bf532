#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""scripts/web serving built pages, and its answers to a bad command line.

    serve_test.py SOURCE_DIR BUILD_DIR [unittest options]

BUILD_DIR holds pages that scripts/web --build-only made; serving them again
builds nothing.
"""

import collections
import errno
import os
import re
import select
import signal
import socket
import subprocess
import threading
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

    def serving(self):
        """scripts/web on a free port: its address, and its standard error as
        a list of lines that grows while it serves."""
        proc = web("--port", "0", BUILD)
        errors = []
        reader = threading.Thread(target=lambda: errors.extend(proc.stderr), daemon=True)
        self.addCleanup(self.stop, proc, reader, errors)
        deadline = time.monotonic() + WAIT
        line = ""
        while "http://" not in line:
            self.assertLess(time.monotonic(), deadline, "no address printed")
            line = proc.stdout.readline()
            self.assertNotEqual(line, "", "scripts/web ended before serving")
        reader.start()
        address = re.search(r"http://127\.0\.0\.1:([0-9]+)/", line)
        self.assertIsNotNone(address, line)
        return address, errors, proc

    def stop(self, proc, reader, errors):
        proc.send_signal(signal.SIGINT)
        proc.wait(timeout=WAIT)
        if reader.is_alive() or reader.ident is not None:
            reader.join(timeout=WAIT)
        else:
            errors.extend(proc.stderr)
        proc.stdout.close()
        proc.stderr.close()
        self.assertNotIn("Traceback", "".join(errors))

    def test_port_0_serves_the_pages_on_the_port_it_names(self):
        address, _, _ = self.serving()
        self.assertNotEqual(address.group(1), "0")
        with urllib.request.urlopen(f"{address.group(0)}labels.html", timeout=10) as reply:
            self.assertIn("<title>quorvel-labels", reply.read().decode())

    def test_a_bad_request_has_an_answer_and_one_line(self):
        address, errors, _ = self.serving()
        port = int(address.group(1))
        long_path = b"/" + b"a" * 70000
        cases = [  # the request line, the answer's status, the request as its line quotes it
            (b"GET /index.html%00 HTTP/1.0", 400, None),
            (b"GET /a%00/index.html HTTP/1.0", 400, None),
            (b"GET /no-such.html HTTP/1.0", 404, None),
            (b"BREW /index.html HTTP/1.0", 501, None),
            (b"GET " + long_path + b" HTTP/1.0", 414, b""),  # too long to quote
        ]
        for request, status, quoted in cases:
            with self.subTest(request=request[:40]):
                before = len(errors)
                with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
                    s.sendall(request + b"\r\n\r\n")
                    answer = s.makefile("rb").readline()
                self.assertTrue(answer.startswith(b"HTTP/1.0 %d " % status), answer)
                deadline = time.monotonic() + 10
                while len(errors) == before and time.monotonic() < deadline:
                    time.sleep(0.05)
                time.sleep(0.2)  # a second line would come now
                self.assertEqual(len(errors), before + 1, errors[before:])
                quoted = (request if quoted is None else quoted).decode()
                self.assertTrue(errors[before].endswith(f'"{quoted}" {status} -\n'), errors[before])

    def test_300_connections_at_once_wait_for_a_busy_server_and_are_answered(self):
        address, _, proc = self.serving()
        port = int(address.group(1))
        # The server stopped, as when it is busy: the kernel takes in every
        # connection of the burst for it to answer later, none is dropped.
        os.kill(proc.pid, signal.SIGSTOP)
        self.addCleanup(os.kill, proc.pid, signal.SIGCONT)
        waiting = []
        for _ in range(300):
            s = socket.socket()
            self.addCleanup(s.close)
            s.setblocking(False)
            self.assertEqual(s.connect_ex(("127.0.0.1", port)), errno.EINPROGRESS)
            waiting.append(s)
        connected = []
        deadline = time.monotonic() + 10
        while waiting and time.monotonic() < deadline:
            _, ready, _ = select.select([], waiting, [], 0.2)
            for s in ready:
                self.assertEqual(s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR), 0)
                waiting.remove(s)
                connected.append(s)
        self.assertEqual(len(connected), 300, "connections left waiting for a retry")
        os.kill(proc.pid, signal.SIGCONT)
        answers = collections.Counter()
        for s in connected:
            s.setblocking(True)
            s.settimeout(10)
            s.sendall(b"GET /index.html HTTP/1.0\r\n\r\n")
        for s in connected:
            answers[s.makefile("rb").readline()] += 1
        self.assertEqual(answers, {b"HTTP/1.0 200 OK\r\n": 300})


if __name__ == "__main__":
    runner.main(__doc__, SOURCE=runner.path, BUILD=runner.path)
