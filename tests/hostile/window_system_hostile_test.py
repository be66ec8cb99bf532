#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A real program against window systems that hang: a stopped X server or
compositor, a server grabbed by another client, a socket that accepts and
never answers, a compositor that pauses, an X authority file that never
ends; and against odd values of the variables that name them. Once the
window exists a close signal ends the program with status 1, as any close
does (a screensaver hack: by the signal itself); while the connection is
being set up, it ends it with status 2 and one line, as no window could be
made, and so does a set-up that takes longer than its bound. A fault ends
it with status 2 and one line. A close signal the program was started with
ignored stays ignored.

    window_system_hostile_test.py PROGRAM HACK [unittest options]
"""

import contextlib
import ctypes
import grp
import os
import platform
import pwd
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from weston_session import WestonSession
from x_session import XSession, wait_until
import runner

PROGRAM = None
HACK = None  # a screensaver hack, for the rows that are the hacks' own
# Long enough for any machine, far too short for a program that hangs.
ENDS_WITHIN = 10.0
# The bound of a connection's set-up.
SET_UP_SECONDS = 5
# Where the program sleeps in the window system's own library: poll(2),
# which the libraries use; the displays' own waits use ppoll(2).
POLL_SYSCALL = {"x86_64": "7"}.get(platform.machine())


def program_name():
    return os.path.basename(PROGRAM)


def in_library_poll(proc):
    try:
        with open("/proc/%d/syscall" % proc.pid) as f:
            return f.read().split()[0] == POLL_SYSCALL
    except (OSError, IndexError):
        return False


@contextlib.contextmanager
def stopped(proc):
    """The process stopped (SIGSTOP) for as long as this lasts."""
    os.kill(proc.pid, signal.SIGSTOP)
    try:
        yield
    finally:
        os.kill(proc.pid, signal.SIGCONT)


class SilentServer:
    """A listening socket that accepts every connection and never answers:
    a window system that hangs before its first word."""

    def __init__(self, address):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.bind(address)
        self.sock.listen(8)
        self.accepted = []
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.accepted.append(conn)

    def close(self):
        self.sock.close()
        for conn in self.accepted:
            conn.close()


def silent_x_server():
    """A SilentServer where libxcb looks first for display :N (the abstract
    socket), at a number nothing uses; with its DISPLAY."""
    for number in range(600, 700):
        if os.path.exists("/tmp/.X11-unix/X%d" % number):
            continue
        try:
            return SilentServer("\0/tmp/.X11-unix/X%d" % number), ":%d" % number
        except OSError:
            continue
    raise unittest.SkipTest("no free X display number for a silent server")


class GrabbingClient:
    """A client of the test's own that grabs the X server: the server then
    serves no one else, so the program's requests pile up unread."""

    def __init__(self, display):
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XGrabServer", "XUngrabServer", "XCloseDisplay"):
            getattr(x11, name).argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11 = x11
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open " + display)
        x11.XGrabServer(self.dpy)
        x11.XSync(self.dpy, 0)

    def close(self):
        self.x11.XUngrabServer(self.dpy)
        self.x11.XCloseDisplay(self.dpy)


def env_without(*names, **values):
    env = {k: v for k, v in os.environ.items() if k not in names}
    env.update(values)
    return env


def ignoring(*signals):
    """For Popen's preexec_fn: the child starts with these ignored, as
    `trap '' INT` in a shell leaves them."""
    def ignore():
        for sig in signals:
            signal.signal(sig, signal.SIG_IGN)
    return ignore


class Program(unittest.TestCase):
    def start(self, env, argv=None, ignored=(), pass_fds=()):
        proc = subprocess.Popen(argv or [PROGRAM], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, start_new_session=True,
                                preexec_fn=ignoring(*ignored) if ignored else None,
                                pass_fds=pass_fds)
        self.addCleanup(self._stop, proc)
        return proc

    @staticmethod
    def _stop(proc):
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        proc.stderr.close()

    def wait_end(self, proc):
        try:
            return proc.wait(timeout=ENDS_WITHIN)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end")

    def assert_closed(self, proc, sig=signal.SIGTERM, status=1):
        """A close signal ends it as a close does: status 1 (a hack: the
        signal itself), nothing said."""
        proc.send_signal(sig)
        ended = self.wait_end(proc)
        err = proc.stderr.read().decode(errors="replace")
        self.assertEqual((ended, err), (status, ""))

    def assert_closed_in_set_up(self, proc, *patterns):
        """SIGTERM while the connection is set up: no window could be made."""
        proc.send_signal(signal.SIGTERM)
        return self.assert_one_line(proc, "cannot open a window: a close signal came before",
                                    *patterns)

    def assert_one_line(self, proc, *patterns):
        status = self.wait_end(proc)
        err = proc.stderr.read().decode(errors="replace")
        self.assertEqual(status, 2, err)
        self.assertTrue(err.endswith("\n") and err.count("\n") == 1, repr(err))
        for pattern in patterns:
            self.assertRegex(err, pattern)
        return err


class CloseWhileTheWindowSystemHangs(Program):
    """SIGTERM ends the program however it is stuck."""

    def x_stuck(self, server_args=(), grab=False):
        if POLL_SYSCALL is None:
            self.skipTest("no known poll system call on " + platform.machine())
        x = XSession(None, shared_memory=False)
        self.addCleanup(x.close)
        proc = self.start(x.env())
        x.find_window(proc)
        return x, proc

    def test_x11(self):
        def server_stopped(x, proc):
            return stopped(x.server)

        def server_grabbed(x, proc):
            return contextlib.closing(GrabbingClient(x.display))

        for name, fault in (("the server stopped", server_stopped),
                            ("the server grabbed by another client", server_grabbed)):
            with self.subTest(name):
                x, proc = self.x_stuck()
                with fault(x, proc):
                    # The program draws on until its requests fill the
                    # connection and the library waits to write them.
                    wait_until(lambda: in_library_poll(proc), 20, "the program to block")
                    self.assert_closed(proc)

    def test_x11_server_that_never_answers(self):
        server, display = silent_x_server()
        self.addCleanup(server.close)
        proc = self.start(env_without("WAYLAND_DISPLAY", "WAYLAND_SOCKET", DISPLAY=display))
        wait_until(lambda: server.accepted, 10, "the program to connect")
        self.assert_closed_in_set_up(proc, "X server at " + display)

    def test_wayland(self):
        for name, before in (("the compositor stopped once the window shows", False),
                             ("the compositor stopped before the program starts", True)):
            with self.subTest(name), WestonSession("headless") as w:
                if before:
                    with stopped(w.weston):
                        proc = self.start(w.env())
                        # Connected, and waiting for the first answer.
                        wait_until(lambda: in_library_poll(proc) or self.in_own_wait(proc), 10,
                                   "the program to connect")
                        self.assert_closed_in_set_up(proc, "Wayland compositor")
                else:
                    proc = self.start(w.env())
                    w.client_picture()
                    with stopped(w.weston):
                        self.assert_closed(proc)

    @staticmethod
    def in_own_wait(proc):
        try:
            with open("/proc/%d/syscall" % proc.pid) as f:
                return f.read().split()[0] == "271"
        except (OSError, IndexError):
            return False

    def test_wayland_socket_that_never_answers(self):
        with tempfile.TemporaryDirectory() as runtime:
            os.chmod(runtime, 0o700)
            server = SilentServer(os.path.join(runtime, "wayland-silent"))
            self.addCleanup(server.close)
            proc = self.start(env_without("DISPLAY", "WAYLAND_SOCKET", XDG_RUNTIME_DIR=runtime,
                                          WAYLAND_DISPLAY="wayland-silent"))
            wait_until(lambda: server.accepted, 10, "the program to connect")
            self.assert_closed_in_set_up(proc, "Wayland compositor at wayland-silent")

    def test_hack_ends_by_sigterm_itself_while_the_server_hangs(self):
        # The grace, as a close with a live server ends a hack: by SIGTERM.
        x = XSession(None, shared_memory=False)
        self.addCleanup(x.close)
        proc = self.start(x.env(), argv=[HACK, "-root"])
        time.sleep(0.7)  # drawing on the root
        with stopped(x.server):
            time.sleep(1)
            self.assert_closed(proc, status=-signal.SIGTERM)


class SetUpBound(Program):
    """A connection that never completes its set-up ends the program within
    the bound, with status 2 and one line that names the cause; a close
    signal during it ends it so at once."""

    def test_authority_files_that_never_end(self):
        x = XSession(None)
        self.addCleanup(x.close)
        with tempfile.TemporaryDirectory() as scratch:
            fifo = os.path.join(scratch, "authority")
            os.mkfifo(fifo)
            for name, path in (("/dev/zero", "/dev/zero"), ("/dev/urandom", "/dev/urandom"),
                               ("a FIFO nobody writes", fifo)):
                with self.subTest(name):
                    env = env_without("WAYLAND_DISPLAY", "WAYLAND_SOCKET", DISPLAY=x.display,
                                      XAUTHORITY=path)
                    err = self.assert_one_line(self.start(env), "cannot open a window: ",
                                               "XAUTHORITY=.* is not a regular file")
                    self.assertIn(path, err)

    def test_servers_that_never_answer(self):
        def silent_x():
            server, display = silent_x_server()
            self.addCleanup(server.close)
            return env_without("WAYLAND_DISPLAY", "WAYLAND_SOCKET", DISPLAY=display), (), \
                "X server at " + display

        def silent_wayland_peer():
            # One end of a socket pair that nobody answers, handed down as a
            # compositor hands its clients their connection.
            ours, theirs = socket.socketpair()
            self.addCleanup(ours.close)
            self.addCleanup(theirs.close)
            env = env_without("DISPLAY", "WAYLAND_DISPLAY", WAYLAND_SOCKET=str(theirs.fileno()))
            return env, (theirs.fileno(),), \
                "Wayland compositor through WAYLAND_SOCKET=%d" % theirs.fileno()

        for name, made in (("an X socket", silent_x), ("a Wayland peer", silent_wayland_peer)):
            for closed in (False, True):
                with self.subTest(name, closed=closed):
                    env, fds, named = made()
                    proc = self.start(env, pass_fds=fds)
                    if closed:
                        time.sleep(0.5)  # inside the set-up
                        self.assert_closed_in_set_up(proc, named)
                        continue
                    self.assert_one_line(proc, "cannot open a window: ",
                                         "%s did not answer within %d s" % (named,
                                                                            SET_UP_SECONDS))


def has_account(number):
    """Whether a user or a group has this id."""
    try:
        pwd.getpwuid(number)
        return True
    except KeyError:
        pass
    try:
        grp.getgrgid(number)
        return True
    except KeyError:
        return False


class NoProcessToAsk(Program):
    """Where no child process can be made to ask the X server (a limit on
    processes), the connection asks itself: the window shows all the same."""

    def test_one_process_allowed(self):
        if os.geteuid() != 0:
            self.skipTest("needs root, to run the program as another user")
        x = XSession(None)
        self.addCleanup(x.close)
        # As a user no account has, so that no other test's process (sway and
        # the screensaver daemon run as nobody) counts against the limit: the
        # program is that user's one process.
        unused = next(n for n in range(64999, 60000, -1) if not has_account(n))
        argv = ["prlimit", "--nproc=1", "setpriv", "--reuid=%d" % unused,
                "--regid=%d" % unused, "--clear-groups", PROGRAM]
        proc = self.start(env_without("WAYLAND_DISPLAY", "WAYLAND_SOCKET", DISPLAY=x.display,
                                      XAUTHORITY="/nonexistent"), argv=argv)
        x.find_window(proc)
        self.assert_closed(proc)


class IgnoredSignals(Program):
    """A close signal the caller ignores stays ignored; the other still
    closes the window."""

    def test_ignored_close_signals(self):
        x = XSession(None)
        self.addCleanup(x.close)
        programs = [("the program", [PROGRAM], 1), ("the hack", [HACK, "-root"], None)]
        for name, argv, closed_status in programs:
            for ignored, other in ((signal.SIGINT, signal.SIGTERM),
                                   (signal.SIGTERM, signal.SIGINT)):
                with self.subTest(name, ignored=ignored.name):
                    proc = self.start(x.env(), argv=argv, ignored=(ignored,))
                    if argv[0] == PROGRAM:
                        x.find_window(proc)
                    else:
                        time.sleep(0.7)
                    proc.send_signal(ignored)
                    time.sleep(0.7)  # longer than the grace after a close signal
                    if proc.poll() is not None:
                        self.fail("ended by an ignored signal: %s" % proc.stderr.read())
                    self.assert_closed(proc, other,
                                       closed_status if closed_status is not None else -other)


class Chooser(Program):
    """With both variables set, an X server that does not answer is given
    up soon and the compositor is used; when neither serves, the line
    names both."""

    def test_x_server_that_does_not_answer_and_a_live_compositor(self):
        def stopped_server():
            x = XSession(None)
            self.addCleanup(x.close)
            self.enterContext(stopped(x.server))
            return x.display

        def silent_server():
            server, display = silent_x_server()
            self.addCleanup(server.close)
            return display

        for name, x_display in (("a stopped X server", stopped_server),
                                ("an X socket that never answers", silent_server)):
            with self.subTest(name), WestonSession("headless") as w:
                proc = self.start(dict(w.env(), DISPLAY=x_display()))
                w.client_picture()
                self.assert_closed(proc)

    def test_neither_serves(self):
        x = XSession(None)
        self.addCleanup(x.close)
        with stopped(x.server), tempfile.TemporaryDirectory() as runtime:
            proc = self.start(env_without("WAYLAND_SOCKET", DISPLAY=x.display,
                                          XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="wayland-no"))
            self.assert_one_line(proc, "X server", "Wayland compositor at wayland-no")


class CompositorPause(Program):
    def test_a_pause_of_3_seconds_is_survived(self):
        with WestonSession("headless") as w:
            proc = self.start(w.env())
            w.client_picture()
            with stopped(w.weston):
                time.sleep(3)  # the pause itself
            w.client_picture()
            self.assertIsNone(proc.poll(), proc.stderr.read() if proc.poll() else "")
            self.assert_closed(proc)


class Variables(Program):
    """What names the window system shows in the line as it is, escaped."""

    def test_lines(self):
        runtime = tempfile.mkdtemp()
        self.addCleanup(os.rmdir, runtime)
        cases = [
            ("WAYLAND_DISPLAY with a newline and an escape",
             env_without("DISPLAY", "WAYLAND_SOCKET", XDG_RUNTIME_DIR=runtime,
                         WAYLAND_DISPLAY="no\nsuch\033[31m"),
             [r"compositor at no\\nsuch\\x1b\[31m: "]),
            ("DISPLAY set but empty",
             env_without("WAYLAND_DISPLAY", "WAYLAND_SOCKET", DISPLAY=""),
             [r"DISPLAY is empty"]),
            ("WAYLAND_SOCKET that is no connection",
             env_without("DISPLAY", XDG_RUNTIME_DIR=runtime, WAYLAND_SOCKET="99",
                         WAYLAND_DISPLAY="wayland-x"),
             [r"WAYLAND_SOCKET=99"]),
        ]
        for name, env, patterns in cases:
            with self.subTest(name):
                err = self.assert_one_line(self.start(env), *patterns)
                self.assertNotIn("\033", err)


if __name__ == "__main__":
    runner.main(__doc__, PROGRAM=runner.path, HACK=runner.path)
