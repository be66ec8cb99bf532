# SPDX-License-Identifier: MIT
"""The behaviour suite's driver for the Wayland display: the program on a
private weston, read through weston-screenshooter.

    settings: headless (weston's headless backend: no seat, so no pointer),
              x11 (weston's X11 backend in a private Xvfb, whose seat
              xdotool drives: presses and the close control)

Signals and a missing compositor do not depend on the backend: they are
driven on headless only.
"""

import os
import time

from process_driver import ProcessDriver, descriptors_at_most, end_after_loss
from weston_session import WestonSession, parse_png, wait_until


class Run:
    def __init__(self, proc, area):
        self.proc = proc
        self.area = area  # (left, top, width, height) of the client on the output


class Driver(ProcessDriver):

    def __init__(self, program, setting):
        if setting not in ("headless", "x11"):
            raise ValueError("unknown setting " + setting)
        self.program = os.path.abspath(program)
        self.backend = setting
        self.has_pointer = setting == "x11"
        self.has_signals = setting == "headless"
        self.w = None

    def open(self):
        self.w = WestonSession(self.backend)

    def close(self):
        self.w.close()

    def launch(self):
        proc = self.w.start([self.program])
        try:
            _, area = self.w.first_frame(proc)
        except BaseException:
            self.stop(Run(proc, None))
            raise
        return Run(proc, area)

    def launch_limited(self, descriptors):
        """The program with at most so many file descriptors, once its client
        shows on the output or once it has ended."""
        proc = self.w.start([self.program], preexec_fn=descriptors_at_most(descriptors))
        run = Run(proc, None)
        shown = wait_until(lambda: proc.poll() is not None or self.w.shown_client(), 10,
                           "the client or the end", interval=0.05)
        if shown is not True:
            run.area = shown[1]
        return run

    def client(self, run):
        return self.w.screenshot().crop(*run.area)

    def output_point(self, run, x, y_up):
        left, top, _, height = run.area
        return left + x, top + height - 1 - y_up

    def click(self, run, x, y_up, button):
        # The program's button 2 is the right button.
        self.w.click(*self.output_point(run, x, y_up), {1: 1, 2: 3}[button])

    def clients_after_click(self, run, x, y_up, button, frames):
        self.w.pointer_to(*self.output_point(run, x, y_up))
        self.w.xdotool("click", {1: 1, 2: 3}[button])
        # The output now and at each of its next frames: a capture (about
        # 30 ms) kept when it differs from the one before. Reading one takes
        # ten times as long: they are read after.
        deadline = time.monotonic() + 2.0
        captures = [self.w.capture()]
        while len(captures) <= frames and time.monotonic() < deadline:
            capture = self.w.capture()
            if capture != captures[-1]:
                captures.append(capture)
        for data in captures:
            yield parse_png(data).crop(*run.area)

    def close_requests(self):
        if not self.has_pointer:
            return []

        def close_control(run):
            # libdecor's close control sits at the title bar's right end.
            left, top, width, _ = run.area
            self.w.pointer_to(left + width - 16, top - 12)
            self.w.xdotool("click", 1)
        return [("close control", close_control)]

    def losses(self):
        # At once after start-up, soon after, and once the window shows.
        return ["killed at once", "killed after 50 ms", "killed once the window shows"]

    def lose_window_system(self, case, timeout):
        with WestonSession(self.backend) as w:
            proc = w.start([self.program])
            if case == "killed once the window shows":
                w.client_picture()
            elif case == "killed after 50 ms":
                time.sleep(0.05)
            return end_after_loss(proc, w.kill_compositor, timeout)

    def absent_window_systems(self):
        if self.backend != "headless":
            return []
        env = self.w.env()
        return [("no such socket", dict(env, WAYLAND_DISPLAY="wayland-nobody-listens")),
                ("no window system at all",
                 {k: v for k, v in env.items() if k != "WAYLAND_DISPLAY"})]
