# SPDX-License-Identifier: MIT
"""What the behaviour drivers of the native displays share: the program runs
as a child process (run.proc, its standard error a pipe), so its end, its
signals and what it wrote are the process's own. Standard library only."""

import resource
import subprocess
import time


def wait_status(proc, timeout):
    """The process's exit status, or None if it has not ended within timeout."""
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def end_after_loss(proc, lose, timeout):
    """Takes the window system away (lose()) and waits for the process:
    (status, standard error, seconds from the loss to the end), or
    (None, "", 0) if it has not ended within timeout."""
    start = time.monotonic()
    lose()
    status = wait_status(proc, timeout)
    if status is None:
        return None, "", 0
    elapsed = time.monotonic() - start
    return status, proc.stderr.read().decode(errors="replace"), elapsed


def descriptors_at_most(limit):
    """A preexec_fn: the child may hold at most limit file descriptors."""
    return lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))


class Run:
    """A program the driver started, and the window it showed (None until
    it is found)."""

    def __init__(self, proc, window):
        self.proc = proc
        self.window = window


class ProcessDriver:
    """The ending half of a driver whose runs hold the program's process."""

    has_descriptors = True

    def stop(self, run):
        if run.proc.poll() is None:
            run.proc.kill()
            run.proc.wait(timeout=5)

    def send_signal(self, run, sig):
        run.proc.send_signal(sig)

    def wait_exit(self, run, timeout):
        return wait_status(run.proc, timeout)

    def errors(self, run):
        return run.proc.stderr.read().decode(errors="replace")

    def check_ended(self, run, status):
        pass  # the status and standard error say it all
