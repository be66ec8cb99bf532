#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Measures the Windows programs under wine, beside the floor.

    wine_bench.py [--seconds 10] [--runs 3] [--only NAME]

Each row runs in a private Xvfb (1024 x 768) with Openbox and wine's server
started afresh (tests/win32/wine_session.py): after a settling second, the
CPU over the span (the run time of the threads, /proc/PID/task/*/schedstat)
of the program, of wineserver and of the X server, each per 50 ms frame in
milliseconds, and their sum; the other wine processes (the desktop,
services) beside, as background. The figures are the medians of the runs.
The last lines compare each row's sum with the floor's: a 500 x 400 Win32
window with a 50 ms timer that does nothing (bench/wine/win32_floor.cpp),
the least an animation at that period costs under the same wine; and with
one pel set a frame, the least that a frame which shows anything costs
(wine flushes the window's surface to the X server).

QUORVEL_WINEPREFIX: the prefix; QUORVEL_WINDOWS_BUILD: the windows preset's
build (bench/wine/run sets both).
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
for folder in ("support", "x11", "win32"):
    sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", folder))
from measure import cpu_seconds, median  # noqa: E402
from wine_session import WineSession, built, wait_until  # noqa: E402

PERIOD = 0.05
SETTLE = 1.0
FLOOR = "floor (empty timer)"
ONE_PEL = "floor + one pel a frame"


class Row:
    def __init__(self, name, argv, title="Quorvel", alternate=False):
        self.name = name
        self.argv = argv
        self.title = title
        self.alternate = alternate


def wine_processes(prefix):
    """pid -> name of every process that runs with this WINEPREFIX."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read().split(b"\0")
            with open("/proc/%s/comm" % entry) as f:
                name = f.read().strip()
        except OSError:
            continue
        if b"WINEPREFIX=" + prefix.encode() in environ:
            found[int(entry)] = name
    return found


def cpu(pids):
    return sum(cpu_seconds(pid) or 0.0 for pid in pids)


def measure(row, seconds):
    with WineSession() as wine:
        proc = wine.start(row.argv)
        window = wine.find_window(proc, row.title)
        if row.alternate:
            wine.click(window, 100, 100, 3)  # the program's button 2
        time.sleep(SETTLE)
        others = wine_processes(wine.prefix)
        server = [pid for pid, name in others.items() if name.startswith("wineserver")]
        background = [pid for pid in others if pid != proc.pid and pid not in server]
        groups = {"program": [proc.pid], "wineserver": server, "Xvfb": [wine.server.pid],
                  "background": background}
        start = {k: cpu(v) for k, v in groups.items()}
        t0 = time.monotonic()
        time.sleep(seconds)
        end = {k: cpu(v) for k, v in groups.items()}
        frames = (time.monotonic() - t0) / PERIOD
        wine.send_delete_window(window)
        wait_until(lambda: proc.poll() is not None, 10, "the program to end")
        result = {k: 1000.0 * (end[k] - start[k]) / frames for k in groups}
        result["sum"] = result["program"] + result["wineserver"] + result["Xvfb"]
        return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", help="only the rows whose name contains this (and the floor)")
    args = parser.parse_args()
    rows = [
        Row("quorvel-dots", [built("quorvel-dots.exe")]),
        Row("quorvel-dots alt", [built("quorvel-dots.exe")], alternate=True),
        Row("quorvel-labels", [built("quorvel-labels.exe")]),
        Row("quorvel-labels alt", [built("quorvel-labels.exe")], alternate=True),
        Row("quorveldots.scr /s 1024x768", [built("screensaver", "win32", "quorveldots.scr"),
                                            "/s"]),
        Row(ONE_PEL, [built("bench", "wine", "win32_floor.exe"), "--pel"],
            title="Quorvel floor"),
        Row(FLOOR, [built("bench", "wine", "win32_floor.exe")], title="Quorvel floor"),
    ]
    if args.only:
        rows = [row for row in rows if args.only in row.name or row.name in (FLOOR, ONE_PEL)]
    keys = ("program", "wineserver", "Xvfb", "sum", "background")
    print("%-30s %9s %11s %7s %7s %11s" % ("ms a frame", *keys))
    results = {}
    for row in rows:
        runs = [measure(row, args.seconds) for _ in range(args.runs)]
        results[row.name] = {k: median([r[k] for r in runs]) for k in keys}
        r = results[row.name]
        print("%-30s %9.3f %11.3f %7.3f %7.3f %11.3f" % (row.name, *(r[k] for k in keys)),
              flush=True)
    floor = results[FLOOR]["sum"]
    one_pel = results[ONE_PEL]["sum"]
    print()
    for row in rows:
        if row.name == FLOOR:
            continue
        print("%-30s %.2f x the floor, %.2f x one pel a frame (program + wineserver + Xvfb)"
              % (row.name, results[row.name]["sum"] / floor, results[row.name]["sum"] / one_pel))


if __name__ == "__main__":
    main()
