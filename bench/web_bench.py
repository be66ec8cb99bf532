#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The programs' pages in headless chromium, beside three peer pages.

Each page is opened alone in a fresh chromium of its own (tests/web/cdp.py:
private profile, nothing but 127.0.0.1 reachable), all pages at the same
time; after a settling time, the CPU time of each browser's renderer and GPU
processes (utime + stime from /proc/PID/stat, which counts ended threads
too) is taken over the same seconds for all, so that the rest of the
machine's load weighs on all alike. Each figure is the median of the runs.
Also: the sizes of the files a browser loads, raw and gzipped, and the time
from navigation to the first frame the program presents (median of fresh
loads).
"""

import argparse
import gzip
import http.server
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
from cdp import Browser  # noqa: E402
from measure import cpu_seconds_with_ended_threads, median  # noqa: E402

PEERS = os.path.join(HERE, "web-peers")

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


def measured(browser):
    return [pid for pid, cmd in children_of(browser.proc.pid)
            if "--type=renderer" in cmd or "--type=gpu-process" in cmd]


class Opened:
    """One page in a browser of its own, ready to be measured."""

    def __init__(self, origin, path):
        self.browser = Browser()
        try:
            self.page = self.browser.new_page(origin + path)
            self.page.wait_for("document.readyState === 'complete'", 30)
            if path.endswith(("labels.html", "dots.html")):
                self.page.wait_for("window.quorvel && quorvel.frames > 0", 30)
        except BaseException:
            self.browser.close()
            raise

    def start(self):
        self.pids = measured(self.browser)
        self.before = {pid: cpu_seconds_with_ended_threads(pid) for pid in self.pids}
        self.frames = self.page.eval("window.quorvel ? quorvel.frames : null")
        self.started = time.monotonic()

    def stop(self):
        elapsed = time.monotonic() - self.started
        used = 0.0
        for pid in self.pids:
            after = cpu_seconds_with_ended_threads(pid)
            if after is not None and self.before[pid] is not None:
                used += after - self.before[pid]
        rate = None
        if self.frames is not None:
            rate = (self.page.eval("quorvel.frames") - self.frames) / elapsed
        return 100 * used / elapsed, rate

    def close(self):
        self.browser.close()


def run_pages(origin, pages, seconds, settle):
    """All pages at once, each in its own browser, over the same seconds, so
    that what else the machine does weighs on all alike."""
    opened = []
    try:
        for _, path in pages:
            opened.append(Opened(origin, path))
        time.sleep(settle)
        for o in opened:
            o.start()
        time.sleep(seconds)
        return [o.stop() for o in opened]
    finally:
        for o in opened:
            o.close()


def first_frames(origin, path, loads):
    browser = Browser()
    try:
        times = []
        for _ in range(loads):
            page = browser.new_page(origin + path)
            page.send("Network.setCacheDisabled", {"cacheDisabled": True})
            times.append(page.wait_for("window.quorvel && quorvel.firstFrameMs", 30))
            page.close()
        return median(times)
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
    parser.add_argument("--runs", type=int, default=5, help="runs of all pages")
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
        results = run_pages(origin, pages, args.seconds, args.settle)
        for (name, _), (percent, rate) in zip(pages, results):
            cpu[name].append(percent)
            if rate is not None:
                rates[name].append(rate)
            print(f"run {run + 1}: {name}: {percent:.2f} % of a core", file=sys.stderr)

    # A page's ratio is taken in each run, against the one-pel canvas of the
    # same seconds, and then the median of those.
    base = cpu["one-pel canvas"]
    print(f"CPU of the renderer and GPU processes, {args.seconds:g} s, median of {args.runs}"
          " (to one-pel: median of the runs' ratios, with the lowest and highest):")
    print(f"  {'page':<16} {'% of a core':>11} {'to one-pel':>10} {'range':>11} {'frames/s':>9}")
    for name, _ in pages:
        cpu_median = median(cpu[name])
        ratios = [c / b for c, b in zip(cpu[name], base) if b > 0] or [0]
        spread = f"{min(ratios):.2f}-{max(ratios):.2f}"
        rate = f"{median(rates[name]):9.1f}" if rates[name] else " " * 9
        print(f"  {name:<16} {cpu_median:11.2f} {median(ratios):10.2f} {spread:>11} {rate}")
    print("Sizes, bytes (gzip -9):")
    for name, raw, packed in sizes(args.site):
        print(f"  {name:<20} {raw:8d} ({packed})")
    print(f"Time from navigation to the first frame, median of {args.loads} loads:")
    for name, path in [p for p in pages if p[0].startswith("quorvel-")]:
        print(f"  {name:<16} {first_frames(origin, path, args.loads):7.1f} ms")
    server.shutdown()


if __name__ == "__main__":
    main()
