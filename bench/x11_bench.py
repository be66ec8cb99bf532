#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Measures the programs in a private Xvfb beside peer animations.

    x11_bench.py --build DIR [--seconds 20] [--runs 3] [--no-peers] [--only NAME] [--paths]

Each row runs in an X server of its own with no window manager and nothing
else on it: after a settling second, the program's CPU (the run time of its
threads from /proc/PID/task/*/schedstat) and the X server's over the same span, each as a share of
one core, the program's peak RSS (VmHWM) and its RSS growth over the span,
its voluntary context switches per tick (a wake-up costs at least one), the
median and 99th percentile of the interval between WM_TIMER messages, the
number of ticks in the span, the start-up time from the process start to
the first frame presented, and the rectangles and kilobytes (4 bytes a pel)
that a presentation of the changes uploads, on average over the run. The
figures of each row are the median of the runs. The last lines compare each
of our rows with the cheapest peer and with the floor (a window that gets
one empty request a frame: the least a 50 ms animation can cost), CPU of
the program and the X server together.

WM_TIMER times and the first frame come from bench-only copies of the
programs (quorvel-*-probe, built from the same code with bench/x11/
timer_probe.cpp, which records them at the cost of one clock read a tick and
prints them at the end; its record adds a fixed 128 KB to the resident
size). The peers are Debian's xscreensaver hacks in a 500 x 400 window at
the same 50 ms period.

The screensaver rows run the hacks (bench copies, quorvel*-probe) as the
daemon runs them, in a full-screen window they did not make: a window of
1920 x 1080 made by the bench on a screen of that size, named with
-window-id, beside rocks in a window of the same size. Each of ours is
compared with the cheapest peer of its own window size.
"""

import argparse
import os
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "x11"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "screensaver"))
from test_windows import TestWindows  # noqa: E402
from measure import cpu_seconds, median, percentile, status_number  # noqa: E402
from x_session import XSession, wait_until  # noqa: E402

PAGE_KB = os.sysconf("SC_PAGE_SIZE") // 1024
PERIOD_MS = 50.0
SETTLE = 1.0
HACKS = "/usr/libexec/xscreensaver"
FLOOR = "floor (empty request)"
FULL_SCREEN = (1920, 1080)


class FullScreenSession(XSession):
    SCREEN_WIDTH, SCREEN_HEIGHT = FULL_SCREEN


class Row:
    """window: the size of a window made for the row, named to the program
    with -window-id; else the program opens its own."""

    def __init__(self, name, argv, probe, alternate=False, title="Quorvel", env=None,
                 window=None):
        self.name = name
        self.window = window
        self.env = env
        self.title = title
        self.argv = argv
        self.probe = probe  # the program reports its WM_TIMER times
        self.alternate = alternate


def measure(row, seconds):
    with (FullScreenSession(None) if row.window else XSession(None)) as x:
        windows = None
        argv = row.argv
        if row.window:
            windows = TestWindows(x.display)
            argv = argv + ["-window-id", hex(windows.create(0, 0, *row.window))]
        try:
            return measure_in(x, row, argv, seconds)
        finally:
            if windows is not None:
                windows.close()


def measure_in(x, row, argv, seconds):
    spawned = time.monotonic_ns()
    env = dict(x.env(), **row.env) if row.env else None
    proc = x.start(argv, env=env)
    if row.probe and not row.window:
        window = x.find_window(proc, title=row.title)
    elif not row.window:
        # The hacks may not name their process on the window: any window of theirs.
        wait_until(lambda: x.tool(["xdotool", "search", "--onlyvisible", "--name",
                                   row.title], check=False).strip(), 10, row.name)
    if row.alternate:
        x.click(window, 100, 100, 3)  # button 2 of the program: the alternate mode
    time.sleep(SETTLE)
    server_pid = x.server.pid
    rss_start = status_number(proc.pid, "VmRSS")
    switches_start = status_number(proc.pid, "voluntary_ctxt_switches")
    cpu0, server0, t0 = cpu_seconds(proc.pid), cpu_seconds(server_pid), time.monotonic_ns()
    time.sleep(seconds)
    cpu1, server1, t1 = cpu_seconds(proc.pid), cpu_seconds(server_pid), time.monotonic_ns()
    switches = status_number(proc.pid, "voluntary_ctxt_switches") - switches_start
    peak_rss = status_number(proc.pid, "VmHWM")
    rss_growth = status_number(proc.pid, "VmRSS") - rss_start
    proc.send_signal(signal.SIGTERM)
    out, _ = proc.communicate(timeout=10)
    span = (t1 - t0) / 1e9
    result = {
        "cpu": 100.0 * (cpu1 - cpu0) / span,
        "server": 100.0 * (server1 - server0) / span,
        "rss": peak_rss / 1024.0,
        "growth": rss_growth / 1024.0,
    }
    if row.probe:
        present, ticks, uploads = 0, [], [0, 0, 0]
        for line in out.decode().splitlines():
            kind, _, value = line.partition(" ")
            if kind == "present":
                present = int(value)
            elif kind == "uploads":
                uploads = [int(v) for v in value.split()]
            elif kind == "timer":
                ticks.append(int(value))
        inside = [t for t in ticks if t0 <= t < t1]
        intervals = [(b - a) / 1e6 for a, b in zip(inside, inside[1:])]
        result.update({
            "median": median(intervals) if intervals else float("nan"),
            "p99": percentile(intervals, 0.99) if intervals else float("nan"),
            "ticks": len(inside) * seconds / span,
            "switches": switches / max(1, len(inside)),
            "startup": (present - spawned) / 1e6 if present else float("nan"),
            "rects": uploads[1] / uploads[0] if uploads[0] else float("nan"),
            "kb": 4 * uploads[2] / 1024 / uploads[0] if uploads[0] else float("nan"),
        })
    return result


def quotient(a, b):
    return a / b if b > 0 else float("inf")


def fmt(value, spec):
    if value is None or value != value:  # missing or NaN
        return "-"
    return format(value, spec)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="build directory with the probes")
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--no-peers", action="store_true")
    parser.add_argument("--only", help="only the rows whose name contains this")
    parser.add_argument("--paths", action="store_true",
                        help="quorvel-dots on each put path as well")
    args = parser.parse_args()

    probe = os.path.join(args.build, "bench", "x11")
    rows = [
        Row("quorvel-dots", [os.path.join(probe, "quorvel-dots-probe")], True),
        Row("quorvel-dots alt", [os.path.join(probe, "quorvel-dots-probe")], True,
            alternate=True),
        Row("quorvel-labels", [os.path.join(probe, "quorvel-labels-probe")], True),
        Row("quorvel-labels alt", [os.path.join(probe, "quorvel-labels-probe")], True,
            alternate=True),
    ]
    if args.paths:
        for path in ("shm", "core"):
            rows.append(Row("quorvel-dots " + path, [os.path.join(probe, "quorvel-dots-probe")],
                            True, env={"QUORVEL_BENCH_PRESENT": path}))
    floor = os.path.join(probe, "x11_floor")
    if os.access(floor, os.X_OK):
        rows.append(Row(FLOOR, [floor], False, title="Quorvel floor"))
    screen = "%dx%d" % FULL_SCREEN
    for hack in ("quorveldots", "quorvellabels"):
        rows.append(Row("%s %s" % (hack, screen), [os.path.join(probe, hack + "-probe")], True,
                        window=FULL_SCREEN))
    if not args.no_peers:
        geometry = ["-geometry", "500x400+10+10", "-delay", "50000"]
        for hack in ("wormhole", "rocks"):
            path = os.path.join(HACKS, hack)
            if os.access(path, os.X_OK):
                rows.append(Row("peer " + hack, [path] + geometry, False,
                                title=hack.capitalize()))
            else:
                print("(no %s: install xscreensaver-data-extra)" % path, file=sys.stderr)
        rocks = os.path.join(HACKS, "rocks")
        if os.access(rocks, os.X_OK):
            rows.append(Row("peer rocks %s" % screen, [rocks, "-delay", "50000"], False,
                            window=FULL_SCREEN))

    if args.only:
        rows = [row for row in rows if args.only in row.name]

    header = ("%-24s %8s %8s %8s %8s %9s %8s %7s %8s %9s %8s %6s" % (
        "program", "cpu %", "X cpu %", "RSS MB", "growth", "timer ms", "p99 ms", "ticks",
        "wake/t", "start ms", "rects/f", "KB/f"))
    print("%d s a run, median of %d runs, Xvfb 1024x768x24 (%s rows: %sx24), no window manager"
          % (args.seconds, args.runs, screen, screen))
    print(header)
    totals = {}
    sizes = {}
    for row in rows:
        sizes[row.name] = row.window
        runs = [measure(row, args.seconds) for _ in range(args.runs)]
        med = {key: median(r[key] for r in runs) for key in runs[0]}
        totals[row.name] = med["cpu"] + med["server"]
        print("%-24s %8s %8s %8s %8s %9s %8s %7s %8s %9s %8s %6s" % (
            row.name, fmt(med["cpu"], ".3f"), fmt(med["server"], ".3f"),
            fmt(med["rss"], ".1f"), fmt(med["growth"], "+.2f"), fmt(med.get("median"), ".2f"),
            fmt(med.get("p99"), ".2f"), fmt(med.get("ticks"), ".0f"),
            fmt(med.get("switches"), ".2f"), fmt(med.get("startup"), ".0f"),
            fmt(med.get("rects"), ".1f"), fmt(med.get("kb"), ".1f")), flush=True)
    floor = totals.get(FLOOR)
    ours = {n: t for n, t in totals.items() if n.startswith("quorvel")}
    peers = {n: t for n, t in totals.items() if n.startswith("peer")}
    for name, total in ours.items():
        # The cheapest peer in a window of the same size.
        alike = {n: t for n, t in peers.items() if sizes[n] == sizes[name]}
        cheapest = min(alike, key=alike.get) if alike else None
        if cheapest is not None:
            # At 20 frames a second a frame costs, in ms of CPU, half the
            # share of a core in per cent.
            print("ratio: %s %.3f %% (%.3f ms a frame) / %s %.3f %% (program + X server) = %.2f"
                  % (name, total, total / 2, cheapest, peers[cheapest],
                     quotient(total, peers[cheapest])))
        if floor is not None:
            print("floor: %s %.3f %% / floor %.3f %% (program + X server) = %.2f"
                  % (name, total, floor, quotient(total, floor)))


if __name__ == "__main__":
    main()
