#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The first frame and the placement of a program under each window manager.

    window_managers.py PROGRAM [--runs 3] [--only NAME ...]

For each manager of tests/x11/window_managers.py (and none), in a private
Xvfb of its own: the time from the process start to the first screenshot of
the client that shows a star (median of the runs; screenshots are taken
back to back, some 10 ms apart), then, once the window has settled, its
outer frame (left, bottom, width, height; y upward from the screen's
bottom), the client size and the manager's _NET_FRAME_EXTENTS.
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "x11"))
from window_managers import MANAGERS, ManagedSession  # noqa: E402
from x_session import wait_until  # noqa: E402


def first_frame(x, program):
    start = time.monotonic()
    proc = x.start([program])
    window = x.find_window(proc, timeout=10)
    wait_until(lambda: len(x.screenshot(window).colours()) > 1, 10, "the first frame",
               interval=0)
    return proc, window, time.monotonic() - start


def measure(name, program, runs):
    times = []
    with ManagedSession(name) as x:
        for _ in range(runs):
            proc, window, seconds = first_frame(x, program)
            times.append(seconds)
            # Settled: the frame keeps its place for a while.
            placement = None
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline:
                now = (x.outer_frame(window), x.client_size(window), x.frame_extents(window))
                if now == placement:
                    break
                placement = now
                time.sleep(0.3)
            proc.kill()
            proc.wait(timeout=5)
            x.programs.remove(proc)
            proc.stdout.close()
            proc.stderr.close()
    return statistics.median(times), times, placement


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", action="append", default=[])
    args = parser.parse_args()
    names = args.only or ["none"] + sorted(MANAGERS)
    columns = ("manager", "first (s)", "runs", "outer frame", "client", "extents")
    print("%-9s %9s  %-22s %-24s %-11s %s" % columns)
    for name in names:
        median, times, (outer, client, extents) = measure(
            None if name == "none" else name, os.path.abspath(args.program), args.runs)
        print("%-9s %9.3f  %-22s %-24s %-11s %s" % (
            name, median, " ".join("%.3f" % t for t in times), outer,
            "%dx%d" % client, extents))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
