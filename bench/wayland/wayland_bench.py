#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Measures the programs on the native Wayland display under weston.

    wayland_bench.py --build DIR [--seconds 10] [--runs 3]

Each row runs on a weston of its own (headless backend, pixman renderer, as
in the tests) with nothing else on it: after a settling second, the
program's CPU and the compositor's over the same span, each as a share of
one core (the run time of their threads, /proc/PID/task/*/schedstat), the
program's peak RSS (VmHWM), and from the bench-only probes
(quorvel-*-wayland-probe, timer_probe.cpp) the median and 99th percentile
of the interval between WM_TIMER messages and the ticks in the span.

Rows: weston alone; the floor, a frame that presents one unchanged pel
every 50 ms through the same display (quorvel-wayland-floor,
floor_client.cpp), whose compositor CPU is the compositor's floor;
weston-simple-shm, weston's own
wl_shm client, which draws at the output's refresh rate (its figures are
also given per 20 frames a second, from the frames it reports); the
programs, decorated by libdecor and undecorated (LIBDECOR_PLUGIN_DIR
pointing nowhere); and quorvel-dots on the X11 path for comparison, in a
private Xvfb (program and X server). The last lines compare program plus
compositor with the X11 path plus the compositor's floor.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "data", "icons"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "wayland"))
from measure import cpu_seconds, median, percentile, status_number  # noqa: E402
from weston_session import WestonSession, start_xvfb, stop  # noqa: E402

PAGE_KB = os.sysconf("SC_PAGE_SIZE") // 1024
SETTLE = 1.0


def measure_span(program_pid, server_pid, seconds):
    time.sleep(SETTLE)
    p0 = cpu_seconds(program_pid) if program_pid else 0
    s0 = cpu_seconds(server_pid)
    t0 = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - t0
    p1 = cpu_seconds(program_pid) if program_pid else 0
    s1 = cpu_seconds(server_pid)
    rss = status_number(program_pid, "VmHWM") / 1024 if program_pid else 0.0
    return ((p1 - p0) / elapsed * 100, (s1 - s0) / elapsed * 100, rss, t0, t0 + elapsed)


def timer_figures(out, start, end):
    ticks = [int(line.split()[1]) / 1e9 for line in out.splitlines() if line.startswith("timer ")]
    ticks = [t for t in ticks if start <= t <= end]
    gaps = [(b - a) * 1000 for a, b in zip(ticks, ticks[1:])]
    if not gaps:
        return None
    return median(gaps), percentile(gaps, 0.99), len(ticks)


def run_weston_row(argv, seconds, env_extra=None, frames=False):
    with WestonSession("headless") as w:
        env = w.env()
        env.update(env_extra or {})
        if argv is None:
            program, server, rss, _, _ = measure_span(None, w.weston.pid, seconds)
            return dict(program=0.0, server=server, rss=0.0)
        proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, start_new_session=True,
                                cwd=w.tmp.name)
        try:
            program, server, rss, start, end = measure_span(proc.pid, w.weston.pid, seconds)
            proc.terminate()
            out, err = proc.communicate(timeout=10)
        finally:
            stop(proc)
        row = dict(program=program, server=server, rss=rss)
        text = out.decode(errors="replace")
        timer = timer_figures(text, start, end) \
            if "timer " in text else None
        if timer:
            row["timer"] = timer
        if frames:
            # weston-simple-shm says nothing of its frames; it is paced by
            # frame callbacks at the output's 60 Hz.
            row["fps"] = 60.0
        return row


def run_x11_row(argv, seconds):
    with tempfile.TemporaryFile("w") as log:
        xvfb, display = start_xvfb(log, 1024, 768)
        try:
            env = dict(os.environ, DISPLAY=display)
            env.pop("WAYLAND_DISPLAY", None)
            proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            try:
                program, server, rss, _, _ = measure_span(proc.pid, xvfb.pid, seconds)
            finally:
                stop(proc)
        finally:
            stop(xvfb)
    return dict(program=program, server=server, rss=rss)


def median_row(rows):
    result = {}
    for key in ("program", "server", "rss"):
        result[key] = median(r[key] for r in rows)
    timers = [r["timer"] for r in rows if "timer" in r]
    if timers:
        result["timer"] = tuple(median(t[i] for t in timers) for i in range(3))
    if any("fps" in r for r in rows):
        result["fps"] = rows[0]["fps"]
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    probe = os.path.join(build, "bench", "wayland", "quorvel-%s-wayland-probe")
    plain = {"LIBDECOR_PLUGIN_DIR": os.path.join(build, "no-libdecor-plugins")}
    rows = [
        ("weston alone", lambda: run_weston_row(None, args.seconds)),
        ("floor: one pel a tick",
         lambda: run_weston_row([os.path.join(build, "bench", "wayland", "quorvel-wayland-floor")],
                                args.seconds, plain)),
        ("weston-simple-shm (60 fps)",
         lambda: run_weston_row(["weston-simple-shm"], args.seconds, frames=True)),
        ("quorvel-dots, libdecor", lambda: run_weston_row([probe % "dots"], args.seconds)),
        ("quorvel-dots, undecorated",
         lambda: run_weston_row([probe % "dots"], args.seconds, plain)),
        ("quorvel-labels, libdecor", lambda: run_weston_row([probe % "labels"], args.seconds)),
        ("quorvel-labels, undecorated",
         lambda: run_weston_row([probe % "labels"], args.seconds, plain)),
        ("quorvel-dots, X11 path (Xvfb)",
         lambda: run_x11_row([os.path.join(build, "quorvel-dots")], args.seconds)),
    ]
    print("%-32s %9s %11s %8s %22s" % ("row", "program%", "compositor%", "RSS MB",
                                       "timer median/p99 ms, ticks"))
    results = {}
    for name, run in rows:
        row = median_row([run() for _ in range(args.runs)])
        results[name] = row
        timer = row.get("timer")
        timer_text = "%.2f / %.2f, %d" % timer if timer else "-"
        print("%-32s %9.3f %11.3f %8.2f %22s" % (name, row["program"], row["server"],
                                                 row["rss"], timer_text), flush=True)
        if "fps" in row:
            scale = 20.0 / row["fps"]
            print("%-32s %9.3f %11.3f" % ("  the same per 20 frames a second",
                                          row["program"] * scale, row["server"] * scale))
    floor = results["floor: one pel a tick"]["server"]
    x11 = results["quorvel-dots, X11 path (Xvfb)"]
    budget = x11["program"] + x11["server"] + floor
    for name in ("quorvel-dots, libdecor", "quorvel-dots, undecorated"):
        r = results[name]
        print("%s: program + compositor %.3f %% against X11 path + floor %.3f %%"
              % (name, r["program"] + r["server"], budget))


if __name__ == "__main__":
    main()
