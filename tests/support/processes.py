# SPDX-License-Identifier: MIT
"""Starting, waiting on and stopping what a test runs: a bounded wait on a
condition, a private Xvfb on a free display number, and an end for every
process a session started, also when a test fails. Standard library only.
"""

import os
import signal
import subprocess
import tempfile
import time


class SupportError(Exception):
    pass


def wait_until(condition, timeout, what, interval=0.01):
    """Calls condition until it returns a true value, at most timeout seconds;
    the value, or SupportError naming what did not come."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise SupportError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def stop(proc):
    """Ends a process started in a session of its own, and its process group:
    SIGTERM, then SIGKILL if it does not end within five seconds."""
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.wait(timeout=5)
    for stream in (proc.stdout, proc.stderr, proc.stdin):
        if stream is not None:
            stream.close()


def start_xvfb(log, width=1024, height=768, depth=24, args=()):
    """A private Xvfb on a free display number: (process, display name)."""
    return start_x_server(
        lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0",
                    "%dx%dx%d" % (width, height, depth), "-nolisten", "tcp", "-noreset"]
        + list(args), log)


def start_x_server(argv_for, log, env=None):
    """An X server on a free display number: (process, display name).
    argv_for(fd) is its command line with -displayfd fd: the server picks
    the number and writes it on that pipe once it accepts connections."""
    read_end, write_end = os.pipe()
    try:
        argv = argv_for(write_end)
        proc = subprocess.Popen(argv, env=env, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=log, start_new_session=True)
    finally:
        os.close(write_end)
    name = argv[0]
    number = b""
    deadline = time.monotonic() + 15
    os.set_blocking(read_end, False)
    try:
        while not number.endswith(b"\n"):
            if proc.poll() is not None:
                raise SupportError("%s exited with status %d" % (name, proc.returncode))
            if time.monotonic() >= deadline:
                stop(proc)
                raise SupportError("%s did not report a display number" % name)
            try:
                chunk = os.read(read_end, 16)
            except BlockingIOError:
                time.sleep(0.01)
                continue
            if not chunk:
                raise SupportError("%s closed its display pipe" % name)
            number += chunk
    finally:
        os.close(read_end)
    return proc, ":" + number.decode().strip()


class Session:
    """A temporary folder, log files in it, and the processes started for a
    test; close() stops them all (programs first, then the servers in the
    order of their start: the X server before its window manager, which then
    ends with its connection, as a manager that ignores SIGTERM does only
    then) and removes the folder. Use as a context manager."""

    def __init__(self, prefix):
        self.tmp = tempfile.TemporaryDirectory(prefix=prefix)
        self.programs = []
        self.servers = []
        self.logs = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def log(self, name):
        log = open(os.path.join(self.tmp.name, name), "w")
        self.logs.append(log)
        return log

    def log_text(self, name):
        with open(os.path.join(self.tmp.name, name), errors="replace") as f:
            return f.read()

    def serve(self, proc):
        """Stops proc with the session, after every program."""
        self.servers.append(proc)
        return proc

    def launch(self, argv, env, **options):
        """A program in a process group of its own, stopped with the session."""
        options.setdefault("stdout", subprocess.PIPE)
        options.setdefault("stderr", subprocess.PIPE)
        proc = subprocess.Popen(argv, env=env, start_new_session=True, **options)
        self.programs.append(proc)
        return proc

    def close(self):
        for proc in self.programs:
            stop(proc)
        self.programs = []
        for proc in self.servers:
            stop(proc)
        self.servers = []
        for log in self.logs:
            log.close()
        self.logs = []
        self.tmp.cleanup()
