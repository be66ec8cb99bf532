#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The programs' pages in headless chromium, beside three peer pages.

For each page a fresh chromium (tests/web/cdp.py: private profile, nothing
but 127.0.0.1 reachable) opens it alone; after a settling time, the CPU time
of its renderer and GPU processes (utime + stime from /proc/PID/stat, which
counts ended threads too) is taken over the run. Runs go round the pages in
turn; each figure is the median of the runs. Also: the sizes of the files a
browser loads, raw and gzipped, and the time from navigation to the first
frame the program presents (median of fresh loads).
"""

import argparse
import functools
import gzip
import http.server
import os
import statistics
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
from cdp import Browser  # noqa: E402

PEERS = os.path.join(HERE, "web-peers")
TICKS = os.sysconf("SC_CLK_TCK")

PAGES = [
    ("blank page", "/peers/blank.html"),
    ("50 ms timer", "/peers/timer.html"),
    ("one-pel canvas", "/peers/one-pel.html"),
    ("quorvel-labels", "/labels.html"),
    ("quorvel-dots", "/dots.html"),
]


class Handler(http.server.SimpleHTTPRequestHandler):
    site = None

    def log_message(self, *args):
        pass

    def translate_path(self, path):
        path = path.split("?", 1)[0]
        if path.startswith("/peers/"):
            return os.path.join(PEERS, os.path.basename(path))
        return os.path.join(self.site, path.lstrip("/"))


def children_of(root):
    """Every process below root, with its command line."""
    parent, cmdline = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parent[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                cmdline[int(entry)] = f.read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
    below = []
    for pid in parent:
        p = pid
        while p in parent and p != root and p > 1:
            p = parent[p]
        if p == root and pid != root:
            below.append((pid, cmdline.get(pid, "")))
    return below


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS
    except OSError:
        return None


def measured(browser):
    return [pid for pid, cmd in children_of(browser.proc.pid)
            if "--type=renderer" in cmd or "--type=gpu-process" in cmd]


def run_page(origin, path, seconds, settle):
    browser = Browser()
    try:
        page = browser.new_page(origin + path)
        page.wait_for("document.readyState === 'complete'", 30)
        if "quorvel" in path or path.endswith(("labels.html", "dots.html")):
            page.wait_for("window.quorvel && quorvel.frames > 0", 30)
        time.sleep(settle)
        pids = measured(browser)
        before = {pid: cpu_seconds(pid) for pid in pids}
        frames = page.eval("window.quorvel ? quorvel.frames : null")
        start = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        used = 0.0
        for pid in pids:
            after = cpu_seconds(pid)
            if after is not None and before[pid] is not None:
                used += after - before[pid]
        rate = None
        if frames is not None:
            rate = (page.eval("quorvel.frames") - frames) / elapsed
        return 100 * used / elapsed, rate
    finally:
        browser.close()


def first_frames(origin, path, loads):
    browser = Browser()
    try:
        times = []
        for _ in range(loads):
            page = browser.new_page(origin + path)
            page.send("Network.setCacheDisabled", {"cacheDisabled": True})
            times.append(page.wait_for("window.quorvel && quorvel.firstFrameMs", 30))
            page.close()
        return statistics.median(times)
    finally:
        browser.close()


def sizes(site):
    rows = []
    for name in ("quorvel-labels.wasm", "quorvel-labels.js", "quorvel-dots.wasm",
                 "quorvel-dots.js", "quorvel-page.js"):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        rows.append((name, len(data), len(gzip.compress(data, 9))))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", default="build/web/site", help="the web preset's pages")
    parser.add_argument("--seconds", type=float, default=20, help="length of a run")
    parser.add_argument("--runs", type=int, default=3, help="runs of each page")
    parser.add_argument("--settle", type=float, default=3, help="seconds before a run")
    parser.add_argument("--loads", type=int, default=5, help="loads for the first frame")
    parser.add_argument("--pages", default=",".join(name for name, _ in PAGES),
                        help="which pages to run, by name, comma-separated (the one-pel canvas"
                             " is always run: the ratios are to it)")
    args = parser.parse_args()
    chosen = set(args.pages.split(",")) | {"one-pel canvas"}
    pages = [(name, path) for name, path in PAGES if name in chosen]

    Handler.site = os.path.abspath(args.site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    origin = f"http://127.0.0.1:{server.server_address[1]}"

    cpu = {name: [] for name, _ in pages}
    rates = {name: [] for name, _ in pages}
    for run in range(args.runs):
        for name, path in pages:
            percent, rate = run_page(origin, path, args.seconds, args.settle)
            cpu[name].append(percent)
            if rate is not None:
                rates[name].append(rate)
            print(f"run {run + 1}: {name}: {percent:.2f} % of a core", file=sys.stderr)

    base = statistics.median(cpu["one-pel canvas"])
    print(f"CPU of the renderer and GPU processes, {args.seconds:g} s, median of {args.runs}:")
    print(f"  {'page':<16} {'% of a core':>11} {'to one-pel':>10} {'frames/s':>9}")
    for name, _ in pages:
        median = statistics.median(cpu[name])
        rate = f"{statistics.median(rates[name]):9.1f}" if rates[name] else " " * 9
        print(f"  {name:<16} {median:11.2f} {median / base if base else 0:10.2f} {rate}")
    print("Sizes, bytes (gzip -9):")
    for name, raw, packed in sizes(args.site):
        print(f"  {name:<20} {raw:8d} ({packed})")
    print(f"Time from navigation to the first frame, median of {args.loads} loads:")
    for name, path in [p for p in pages if p[0].startswith("quorvel-")]:
        print(f"  {name:<16} {first_frames(origin, path, args.loads):7.1f} ms")
    server.shutdown()


if __name__ == "__main__":
    main()
