# SPDX-License-Identifier: MIT
"""The behaviour suite's driver for the X11 display: the program in a private
Xvfb, under IceWM or no window manager, with or without MIT-SHM.

    settings: icewm, none, none-noshm
"""

import os
import time

from process_driver import ProcessDriver, Run, descriptors_at_most, end_after_loss
from x_session import XSession, wait_until


class Driver(ProcessDriver):
    has_pointer = True
    has_signals = True

    def __init__(self, program, setting):
        if setting not in ("icewm", "none", "none-noshm"):
            raise ValueError("unknown setting " + setting)
        self.program = os.path.abspath(program)
        self.window_manager = None if setting.startswith("none") else setting
        self.shared_memory = not setting.endswith("-noshm")
        self.x = None

    def session(self):
        return XSession(self.window_manager, shared_memory=self.shared_memory)

    def open(self):
        self.x = self.session()

    def close(self):
        self.x.close()

    def launch(self):
        proc = self.x.start([self.program])
        run = Run(proc, None)
        try:
            run.window = self.x.find_window(proc)
            # The first frame is up when stars show.
            wait_until(lambda: len(self.client(run).colours()) > 1, 5, "the first frame")
            if self.window_manager:
                # It shows before the manager has said what its decorations
                # take; then the frame is placed again, which a click must
                # not meet.
                wait_until(lambda: self.x.outer_frame(run.window) == (10, 10, 500, 400), 3,
                           "the frame in its place")
        except BaseException:
            self.stop(run)
            raise
        return run

    def launch_limited(self, descriptors):
        """The program with at most so many file descriptors, once its window
        is whole (titled and classed) or once it has ended."""
        proc = self.x.start([self.program], preexec_fn=descriptors_at_most(descriptors))
        run = Run(proc, None)
        deadline = time.monotonic() + 5
        while proc.poll() is None and time.monotonic() < deadline:
            out = self.x.tool(["xdotool", "search", "--pid", str(proc.pid), "--name",
                               "^Quorvel$"], check=False)
            if out.strip():
                break
            time.sleep(0.02)
        if proc.poll() is None:
            run.window = self.x.find_window(proc)
            properties = self.x.tool(["xprop", "-id", str(run.window)])
            if ('WM_NAME(STRING) = "Quorvel"' not in properties
                    or "WM_CLASS(STRING)" not in properties):
                raise AssertionError("a window without its title or class: " + properties)
        return run

    def client(self, run):
        return self.x.screenshot(run.window)

    def click(self, run, x, y_up, button):
        # The program's button 2 is the right button, X's button 3.
        self.x.click(run.window, x, y_up, {1: 1, 2: 3}[button])

    def clients_after_click(self, run, x, y_up, button, frames):
        self.click(run, x, y_up, button)
        return self.x.next_frames(run.window, frames)

    def close_requests(self):
        requests = [("WM_DELETE_WINDOW", lambda run: self.x.send_delete_window(run.window))]
        if self.window_manager:
            requests.append(("window manager close",
                             lambda run: self.x.close_through_window_manager(run.window)))
        return requests

    def losses(self):
        return ["the X server killed"]

    def lose_window_system(self, case, timeout):
        with self.session() as x:
            proc = x.start([self.program])
            window = x.find_window(proc)
            x.screenshot(window)
            return end_after_loss(proc, x.kill_server, timeout)

    def absent_window_systems(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        # No server listens at :59999: Xvfb's numbers start far below.
        return [("DISPLAY unset", env), ("DISPLAY unreachable", dict(env, DISPLAY=":59999"))]
