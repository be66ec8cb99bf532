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
"""

import argparse
import os
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "x11"))
from measure import cpu_seconds, median, percentile, status_number  # noqa: E402
from x_session import XSession, wait_until  # noqa: E402

PAGE_KB = os.sysconf("SC_PAGE_SIZE") // 1024
PERIOD_MS = 50.0
SETTLE = 1.0
HACKS = "/usr/libexec/xscreensaver"
FLOOR = "floor (empty request)"


class Row:
    def __init__(self, name, argv, probe, alternate=False, title="Quorvel", env=None):
        self.name = name
        self.env = env
        self.title = title
        self.argv = argv
        self.probe = probe  # the program reports its WM_TIMER times
        self.alternate = alternate


def measure(row, seconds):
    with XSession(None) as x:
        spawned = time.monotonic_ns()
        env = dict(x.env(), **row.env) if row.env else None
        proc = x.start(row.argv, env=env)
        if row.probe:
            window = x.find_window(proc, title=row.title)
        else:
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
    if not args.no_peers:
        geometry = ["-geometry", "500x400+10+10", "-delay", "50000"]
        for hack in ("wormhole", "rocks"):
            path = os.path.join(HACKS, hack)
            if os.access(path, os.X_OK):
                rows.append(Row("peer " + hack, [path] + geometry, False,
                                title=hack.capitalize()))
            else:
                print("(no %s: install xscreensaver-data-extra)" % path, file=sys.stderr)

    if args.only:
        rows = [row for row in rows if args.only in row.name]

    header = ("%-20s %8s %8s %8s %8s %9s %8s %7s %8s %9s %8s %6s" % (
        "program", "cpu %", "X cpu %", "RSS MB", "growth", "timer ms", "p99 ms", "ticks",
        "wake/t", "start ms", "rects/f", "KB/f"))
    print("%d s a run, median of %d runs, Xvfb 1024x768x24, no window manager"
          % (args.seconds, args.runs))
    print(header)
    totals = {}
    for row in rows:
        runs = [measure(row, args.seconds) for _ in range(args.runs)]
        med = {key: median(r[key] for r in runs) for key in runs[0]}
        totals[row.name] = med["cpu"] + med["server"]
        print("%-20s %8s %8s %8s %8s %9s %8s %7s %8s %9s %8s %6s" % (
            row.name, fmt(med["cpu"], ".3f"), fmt(med["server"], ".3f"),
            fmt(med["rss"], ".1f"), fmt(med["growth"], "+.2f"), fmt(med.get("median"), ".2f"),
            fmt(med.get("p99"), ".2f"), fmt(med.get("ticks"), ".0f"),
            fmt(med.get("switches"), ".2f"), fmt(med.get("startup"), ".0f"),
            fmt(med.get("rects"), ".1f"), fmt(med.get("kb"), ".1f")), flush=True)
    floor = totals.get(FLOOR)
    ours = {n: t for n, t in totals.items() if n.startswith("quorvel")}
    peers = {n: t for n, t in totals.items() if n.startswith("peer")}
    cheapest = min(peers, key=peers.get) if peers else None
    for name, total in ours.items():
        if cheapest is not None:
            print("ratio: %s %.3f %% / %s %.3f %% (program + X server) = %.2f"
                  % (name, total, cheapest, peers[cheapest], quotient(total, peers[cheapest])))
        if floor is not None:
            print("floor: %s %.3f %% / floor %.3f %% (program + X server) = %.2f"
                  % (name, total, floor, quotient(total, floor)))


if __name__ == "__main__":
    main()
