# SPDX-License-Identifier: MIT
"""The behaviour suite's driver for the Win32 display: the Windows program
(PROGRAM, an .exe of the windows preset) under wine in a private Xvfb with
Openbox (wine_session.py).

    setting: openbox

Windows has no signals for a program to take as a close, no file
descriptors to limit, and its window system cannot go away from under a
program: those cases are skipped. The
close requests are those of the window manager (WM_DELETE_WINDOW, Openbox's
own close) and of Windows (WM_CLOSE from another program, the end of the
session).
"""

import os
import time

from process_driver import ProcessDriver, Run
from wine_session import WineSession, built, wait_until


class Driver(ProcessDriver):
    has_pointer = True
    has_signals = False
    has_descriptors = False
    exact_moments = False

    def __init__(self, program, setting):
        if setting != "openbox":
            raise ValueError("unknown setting " + setting)
        self.program = os.path.abspath(program)
        self.wine = None

    def open(self):
        self.wine = WineSession()

    def close(self):
        self.wine.close()

    def launch(self):
        # Gone, the window before: a search by title finds this one.
        wait_until(lambda: not self.wine.windows("Quorvel"), 5, "the last window to go")
        proc = self.wine.start([self.program])
        run = Run(proc, None)
        try:
            run.window = self.wine.find_window(proc)
            wait_until(lambda: len(self.client(run).colours()) > 1, 5, "the first frame")
        except BaseException:
            self.stop(run)
            raise
        return run

    def stop(self, run):
        if run.proc.poll() is None:
            run.proc.kill()
            run.proc.wait(timeout=5)

    def client(self, run):
        return self.wine.screenshot(run.window)

    def click(self, run, x, y_up, button):
        # The program's button 2 is the right button, X's button 3.
        self.wine.click(run.window, x, y_up, {1: 1, 2: 3}[button])

    def clients_after_click(self, run, x, y_up, button, seconds):
        self.click(run, x, y_up, button)
        clicked = time.monotonic()
        while True:
            client = self.client(run)
            if time.monotonic() - clicked > seconds:
                return
            yield client

    def send(self, what):
        result = self.wine.wine([built("tests", "win32", "programs", "test_host.exe"), "send",
                                 "Quorvel", what])
        if result.returncode != 0:
            raise AssertionError("test_host: " + result.stdout.decode(errors="replace"))

    def close_requests(self):
        return [
            ("WM_DELETE_WINDOW", lambda run: self.wine.send_delete_window(run.window)),
            ("window manager close",
             lambda run: self.wine.close_through_window_manager(run.window)),
            ("WM_CLOSE from another program", lambda run: self.send("close")),
            ("end of the session", lambda run: self.send("endsession")),
        ]

    def losses(self):
        return []

    def absent_window_systems(self):
        return []
