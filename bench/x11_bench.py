#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Measures the programs in a private Xvfb beside peer animations.

    x11_bench.py --build DIR [--seconds 20] [--rounds 3] [--ways alone|side|both]
                 [--no-peers] [--only NAME] [--paths] [--instructions SECONDS]
                 [--against [NAME=]BUILD]...

Each row runs in an X server of its own with no window manager and nothing
else on it: after a settling second, the program's CPU (the run time of its
threads from /proc/PID/task/*/schedstat) and the X server's over the same span, each as a share of
one core, the program's peak RSS (VmHWM) and its RSS growth over the span,
its voluntary context switches per tick (a wake-up costs at least one), the
median and 99th percentile of the interval between WM_TIMER messages, the
number of ticks in the span, the start-up time from the process start to
the first frame presented, and the rectangles and kilobytes (4 bytes a pel)
that a presentation of the changes uploads, on average over the run.

Each round measures every row once, in a shuffled order, in two ways: one
row at a time, and all rows side by side (each in its own X server, at the
same time, so that whatever else loads the machine loads them all alike).
The tables give the median of the rounds for each way. The last table
gives, for each of our rows, its CPU (program and X server together) over
the floor's and over rocks' in a window of the same size, taken within each
round, as the median and the lowest and highest of the rounds, both ways;
and its peak RSS over rocks'. The floor is a window that gets one empty
request a frame: the least a 50 ms animation can cost.

Then the instructions a frame of each of our rows, the figure that stays
put on a machine shared with other work: callgrind counts a short and a
long run of the probe (start-up, first paint and end are in both), and the
difference of the counts over the difference of the ticks is a frame's.
Every build's probe runs them with this tree's fixed calendar preloaded
(bench/x11/fixed_calendar.cpp), so that all draw the same stars and the
rows of two builds count the same frames.

--against adds the rows of another build's probes (its bench/x11 folder)
to the same rounds, so that two trees are compared side by side.

WM_TIMER times and the first frame come from bench-only copies of the
programs (quorvel-*-probe, built from the same code with bench/x11/
timer_probe.cpp, which records them at the cost of one clock read a tick and
prints them at the end; its record adds a fixed 128 KB to the resident
size). The peers are Debian's xscreensaver hacks in a 500 x 400 window at
the same 50 ms period.

The screensaver rows run the hacks (bench copies, quorvel*-probe) as the
daemon runs them, in a full-screen window they did not make: a window of
1920 x 1080 made by the bench on a screen of that size, named with
-window-id, beside rocks in a window of the same size.
"""

import argparse
import os
import random
import signal
import sys
import threading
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


def measure_round(rows, seconds, side_by_side, rng):
    """Every row once, in a shuffled order: one after another, or all at
    once, each in an X server of its own, so that the machine's load falls on
    all of them alike."""
    order = list(rows)
    rng.shuffle(order)
    if not side_by_side:
        return {row.name: measure(row, seconds) for row in order}
    results, failures = {}, []

    def run(row):
        try:
            results[row.name] = measure(row, seconds)
        except Exception as error:  # reported below, once every row has ended
            failures.append((row.name, error))

    threads = []
    for row in order:
        threads.append(threading.Thread(target=run, args=(row,)))
        threads[-1].start()
        time.sleep(0.3)  # the rows' frames out of step with each other
    for thread in threads:
        thread.join()
    if failures:
        raise RuntimeError("; ".join("%s: %s" % failure for failure in failures))
    return results


def ratios(results, sizes):
    """Each of our rows against the floor and against rocks in a window of
    its own size, program and X server together, within one round."""
    total = {name: r["cpu"] + r["server"] for name, r in results.items()}
    rocks = {sizes[n]: t for n, t in total.items() if n.startswith("peer rocks")}
    out = {}
    for name, t in total.items():
        if not name.startswith("quorvel"):
            continue
        out[name] = (quotient(t, total[FLOOR]) if FLOOR in total else float("nan"),
                     quotient(t, rocks[sizes[name]]) if sizes[name] in rocks else float("nan"))
    return out


def spread(values):
    """Median and range of the rounds' values."""
    values = [v for v in values if v == v]
    if not values:
        return "-"
    return "%.2f (%.2f-%.2f)" % (median(values), min(values), max(values))


# The calendar of the instruction counts' runs, which every build's probe
# has preloaded (bench/x11/fixed_calendar.cpp): all start their stars from
# the same second and draw the same frames.
FIXED_CALENDAR = "1798761600"  # 2027-01-01 00:00:00 UTC


def frame_instructions(row, argv, seconds, preload):
    """The instructions the program executes over a run (callgrind), and its
    ticks; the report the probe prints at the end, a line a tick, is not
    counted: it is written at WinTerminate (the probe's wrapper of it) or,
    when that never ran, by the record's destructor (each toggle comes
    first: after it, collection would start off)."""
    with (FullScreenSession(None) if row.window else XSession(None)) as x:
        windows = None
        if row.window:
            windows = TestWindows(x.display)
            argv = argv + ["-window-id", hex(windows.create(0, 0, *row.window))]
        out_file = os.path.join(x.tmp.name, "callgrind.out")
        try:
            env = dict(x.env(), **(row.env or {}))
            if preload:
                env.update(LD_PRELOAD=preload, QUORVEL_BENCH_CALENDAR=FIXED_CALENDAR)
            proc = x.start(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out_file,
                            "--toggle-collect=*Report::~Report*",
                            "--toggle-collect=__wrap__Z12WinTerminatej",
                            "--collect-atstart=yes"] + argv, env=env)
            if row.alternate:
                window = x.find_window(proc, title=row.title, timeout=60)
                x.click(window, 100, 100, 3)
            time.sleep(seconds)
            proc.send_signal(signal.SIGTERM)
            out, _ = proc.communicate(timeout=60)
        finally:
            if windows is not None:
                windows.close()
        ticks = sum(1 for line in out.decode().splitlines() if line.startswith("timer "))
        with open(out_file) as f:
            for line in f:
                if line.startswith("summary:") or line.startswith("totals:"):
                    return int(line.split()[1]), ticks
    raise RuntimeError("no instruction count for " + row.name)


def instructions_a_frame(row, seconds, preload):
    """The difference of a short and a long run, over the difference of
    their ticks: what start-up, the first paint and the end cost is in both."""
    short = frame_instructions(row, row.argv, seconds, preload)
    long = frame_instructions(row, row.argv, 3 * seconds, preload)
    return quotient(long[0] - short[0], long[1] - short[1])


def our_rows(build, suffix, paths):
    """The programs' and the hacks' rows, from the probes of a build."""
    probe = os.path.join(build, "bench", "x11")
    dots = [os.path.join(probe, "quorvel-dots-probe")]
    labels = [os.path.join(probe, "quorvel-labels-probe")]
    rows = [
        Row("quorvel-dots" + suffix, dots, True),
        Row("quorvel-dots alt" + suffix, dots, True, alternate=True),
        Row("quorvel-labels" + suffix, labels, True),
        Row("quorvel-labels alt" + suffix, labels, True, alternate=True),
    ]
    if paths:
        for path in ("shm", "core"):
            rows.append(Row("quorvel-dots %s%s" % (path, suffix), dots, True,
                            env={"QUORVEL_BENCH_PRESENT": path}))
    for hack in ("quorveldots", "quorvellabels"):
        rows.append(Row("%s %dx%d%s" % ((hack,) + FULL_SCREEN + (suffix,)),
                        [os.path.join(probe, hack + "-probe")], True, window=FULL_SCREEN))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="build directory with the probes")
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--rounds", "--runs", type=int, default=3, dest="rounds")
    parser.add_argument("--no-peers", action="store_true")
    parser.add_argument("--only", help="only the rows whose name contains this")
    parser.add_argument("--paths", action="store_true",
                        help="quorvel-dots on each put path as well")
    parser.add_argument("--ways", choices=("alone", "side", "both"), default="both",
                        help="rows one at a time, all side by side, or both (each round)")
    parser.add_argument("--instructions", type=float, default=4.0, metavar="SECONDS",
                        help="the short run of the instruction count (callgrind); 0: none")
    parser.add_argument("--seed", type=int, default=1, help="of the rounds' orders")
    parser.add_argument("--against", action="append", metavar="[NAME=]BUILD",
                        help="the rows of another build's probes as well, in the same rounds "
                        "(rows named after NAME, else the folder)")
    args = parser.parse_args()

    rows = our_rows(args.build, "", args.paths)
    for other in args.against or []:
        name, _, build = other.rpartition("=")
        rows += our_rows(build, " @" + (name or os.path.basename(os.path.normpath(build))),
                         args.paths)
    probe = os.path.join(args.build, "bench", "x11")
    floor = os.path.join(probe, "x11_floor")
    if os.access(floor, os.X_OK):
        rows.append(Row(FLOOR, [floor], False, title="Quorvel floor"))
    screen = "%dx%d" % FULL_SCREEN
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
    sizes = {row.name: row.window for row in rows}
    ways = {"alone": ["alone"], "side": ["side by side"],
            "both": ["alone", "side by side"]}[args.ways]

    rng = random.Random(args.seed)
    rounds = {way: [] for way in ways}
    for _ in range(args.rounds):
        for way in ways:
            rounds[way].append(measure_round(rows, args.seconds, way == "side by side", rng))

    if args.rounds > 0:
        report_rounds(args, rows, ways, rounds, sizes, screen)
    if args.instructions > 0:
        preload = os.path.join(probe, "libquorvel_fixed_calendar.so")
        if not os.access(preload, os.R_OK):
            print("(no %s: each run's stars start from its own second)" % preload,
                  file=sys.stderr)
            preload = None
        print()
        print("instructions a frame (callgrind: a %g s and a %g s run, the difference over the "
              "difference of their ticks)" % (args.instructions, 3 * args.instructions))
        for row in rows:
            if row.name.startswith("quorvel"):
                print("%-24s %10.0f" % (row.name,
                                        instructions_a_frame(row, args.instructions, preload)),
                      flush=True)


def report_rounds(args, rows, ways, rounds, sizes, screen):
    header = ("%-24s %8s %8s %8s %8s %9s %8s %7s %8s %9s %8s %6s" % (
        "program", "cpu %", "X cpu %", "RSS MB", "growth", "timer ms", "p99 ms", "ticks",
        "wake/t", "start ms", "rects/f", "KB/f"))
    for way in ways:
        print("%s: %d s a run, median of %d rounds, Xvfb 1024x768x24 (%s rows: %sx24), "
              "no window manager" % (way, args.seconds, args.rounds, screen, screen))
        print(header)
        for row in rows:
            runs = [r[row.name] for r in rounds[way]]
            med = {key: median(r[key] for r in runs) for key in runs[0]}
            print("%-24s %8s %8s %8s %8s %9s %8s %7s %8s %9s %8s %6s" % (
                row.name, fmt(med["cpu"], ".3f"), fmt(med["server"], ".3f"),
                fmt(med["rss"], ".1f"), fmt(med["growth"], "+.2f"),
                fmt(med.get("median"), ".2f"), fmt(med.get("p99"), ".2f"),
                fmt(med.get("ticks"), ".0f"), fmt(med.get("switches"), ".2f"),
                fmt(med.get("startup"), ".0f"), fmt(med.get("rects"), ".1f"),
                fmt(med.get("kb"), ".1f")), flush=True)
        print()

    ours = [row for row in rows if row.name.startswith("quorvel")]
    per_round = {way: [ratios(r, sizes) for r in rounds[way]] for way in ways}
    # The hacks' RSS against rocks' in a window of the same size, within a round.
    print("program + X server CPU against the floor and against rocks in a window of the same "
          "size, within each round: median (lowest-highest) of %d rounds" % args.rounds)
    print("%-24s" % "program" + "".join(" %17s %17s" % (way + " /floor", "/rocks")
                                        for way in ways) + " %17s" % "RSS / rocks'")
    for row in ours:
        line = "%-24s" % row.name
        for way in ways:
            line += " %17s %17s" % (spread(r[row.name][0] for r in per_round[way]),
                                    spread(r[row.name][1] for r in per_round[way]))
        rocks = "peer rocks %s" % screen if row.window else "peer rocks"
        line += " %17s" % spread(quotient(r[row.name]["rss"], r[rocks]["rss"])
                                 for r in rounds[ways[0]] if rocks in r)
        print(line, flush=True)


if __name__ == "__main__":
    main()
