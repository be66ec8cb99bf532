#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page shows the same pels as the desktop build.

    same_pels_test.py SITE_FOLDER {quorvel-labels|quorvel-dots} QUORVEL_REPLAY [unittest options]

The page's clock is fixed (?fixed-clock=SEED): the calendar reads SEED and the
timer moves one period at each quorvel.tick(); the browser's time zone is its
own or one with an offset in hours or in hours and minutes. A script of ticks, real mouse
presses and a real sizing of the frame runs in the page; after each part of it
the canvas must equal, pel for pel, the picture quorvel-replay --png makes of
the same program with the same seed and the script so far.
"""

import datetime
import os
import subprocess
import tempfile
import unittest
import zoneinfo

from pages import canvas_picture, read_png, served
import runner

SITE = None
PROGRAM = None
REPLAY = None
WAIT = 10

# Parts of the script, compared after each. Presses are client pels, y upward;
# the size is the client's, made by dragging the frame's upper-right corner.
SCRIPT = [
    ["tick 4", "click1 100 80", "tick 3"],
    ["click2 400 300", "tick 2"],
    ["click1 300 250", "tick 3"],  # labels: the marker switches
    ["size 300 200", "tick 2"],
    ["click2 10 10", "click1 280 20", "tick 5"],
]
# Seeds, and the zone the browser is in: the page writes the browser's offset
# as TZ, and the seed must come back through it as the same second.
RUNS = [(1797621558, None), (7, "America/New_York"), (1797621558, "Asia/Kathmandu")]


def posix_zone(zone):
    """The TZ the page should write for the zone's offset now."""
    offset = datetime.datetime.now(zoneinfo.ZoneInfo(zone or "UTC")).utcoffset()
    east = int(offset.total_seconds()) // 60
    if east == 0:
        return "UTC0"
    hh, mm = divmod(abs(east), 60)
    return f"<{'+' if east > 0 else '-'}{hh:02}{mm:02}>{'-' if east > 0 else ''}{hh:02}:{mm:02}"


class SamePels(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site, cls.browser = cls.enterClassContext(served(SITE))
        cls.scratch = tempfile.TemporaryDirectory(prefix="quorvel-same-pels-")
        cls.addClassCleanup(cls.scratch.cleanup)

    def replay_picture(self, seed, lines):
        script = os.path.join(self.scratch.name, "script")
        picture = os.path.join(self.scratch.name, "picture.png")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        run = subprocess.run([REPLAY, "--variant", PROGRAM.removeprefix("quorvel-"), "--seed",
                              str(seed), "--script", script, "--png", picture],
                             timeout=60, stdin=subprocess.DEVNULL, capture_output=True, text=True)
        # 1: the program's status after a normal run.
        self.assertEqual(run.returncode, 1, run.stderr)
        return read_png(picture)

    def browser_zone(self, page):
        return page.eval("Intl.DateTimeFormat().resolvedOptions().timeZone")

    def canvas_box(self, page):
        return page.eval("(() => { const r = document.querySelector('.frame canvas')"
                         ".getBoundingClientRect();"
                         " return [r.left, r.top, r.width, r.height]; })()")

    def act(self, page, line):
        word, *numbers = line.split()
        numbers = [int(n) for n in numbers]
        if word == "tick":
            count = numbers[0] if numbers else 1
            page.eval(f"for (let i = 0; i < {count}; i++) quorvel.tick(); true")
        elif word in ("click1", "click2"):
            left, top, _, height = self.canvas_box(page)
            x, y_up = numbers
            page.click(left + x + 0.5, top + (height - 1 - y_up) + 0.5,
                       "left" if word == "click1" else "right")
        elif word == "size":
            _, _, width, height = self.canvas_box(page)
            right, top = page.eval("(() => { const r = document.querySelector('.frame')"
                                   ".getBoundingClientRect(); return [r.right, r.top]; })()")
            corner = (right - 2, top + 2)
            # One move: the program hears of one size, as in the script.
            page.drag(corner, (corner[0] + numbers[0] - width, corner[1] - (numbers[1] - height)),
                      steps=1)
        else:
            raise ValueError(line)
        # Each action has run to the program's next wait when it returns.
        self.assertTrue(page.eval("quorvel.waiting"), line)

    def test_the_canvas_equals_the_replay_picture(self):
        name = PROGRAM.removeprefix("quorvel-")
        for seed, zone in RUNS:
            with self.subTest(seed=seed, zone=zone):
                page = self.browser.new_page(f"{self.site.origin}/{name}.html?fixed-clock={seed}",
                                             time_zone=zone)
                try:
                    page.wait_for("window.quorvel && quorvel.waiting && quorvel.frames > 0", WAIT)
                    self.assertEqual(page.eval("Module.quorvelPage.timeZone()"),
                                     posix_zone(zone or self.browser_zone(page)))
                    done = []
                    for part in SCRIPT:
                        for line in part:
                            self.act(page, line)
                        done += part
                        canvas = canvas_picture(page)
                        expected = self.replay_picture(seed, done)
                        self.assertEqual((canvas.width, canvas.height),
                                         (expected.width, expected.height), done)
                        if canvas != expected:
                            differ = canvas.differences(expected)
                            self.fail(f"after {done}: {len(differ)} pels differ, first {differ[:5]}"
                                      " (x, row from the top)")
                finally:
                    page.close()


if __name__ == "__main__":
    runner.main(__doc__, SITE=runner.path, PROGRAM=str, REPLAY=runner.path)
