#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Both programs as web pages in headless firefox-esr, as it paints them.

    firefox_page_test.py SITE_FOLDER [unittest options]

Each page, on a desk-sized viewport and on a phone-sized one, must show its
frame inside the viewport and stars in it: the check reads firefox's own
screenshot of the viewport, not the canvas, so what the browser composes is
what is seen.
"""

import time
import unittest

from bidi import Firefox
from pages import DROPPED, MISSING, SILENCE, STALLED, Site
from program_page_test import SHOWN_LINE
from png import decode_png
import runner

SITE = None
WAIT = 20  # seconds for the page to start its program and draw

CASES = [  # page, viewport in CSS pixels
    ("labels.html", (1024, 768)),
    ("labels.html", (390, 844)),
    ("dots.html", (1024, 768)),
    ("dots.html", (390, 844)),
]

# The canvas's box in viewport CSS pixels, once the program has opened its frame.
CANVAS_BOX = """(() => {
  const c = document.querySelector('.frame canvas');
  if (!c || c.width === 0) return null;
  const r = c.getBoundingClientRect();
  return JSON.stringify([r.left, r.top, r.right, r.bottom]);
})()"""

BLACK = 0x000000
# Pels this far in from the canvas's edges are the client's own.
INSET = 2


def star_pels(shot, box):
    """How many pels inside box are neither black nor the page's own colours."""
    left, top, right, bottom = (round(v) for v in box)
    inner = shot.crop(left + INSET, top + INSET,
                      right - left - 2 * INSET, bottom - top - 2 * INSET)
    colours = inner.colours()
    return inner.width * inner.height - colours.get(BLACK, 0), len(colours)


class FirefoxPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site(SITE)
        cls.browser = Firefox()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def test_frame_with_stars(self):
        for page, (width, height) in CASES:
            with self.subTest(page=page, viewport=f"{width}x{height}"):
                self.browser.open(f"{self.site.origin}/{page}", width, height)
                deadline = time.monotonic() + WAIT
                while True:
                    box = self.browser.eval(CANVAS_BOX)
                    if box:
                        shot = decode_png(self.browser.screenshot())
                        lit, colours = star_pels(shot, box)
                        # The canvas must be black with stars of several
                        # colours, not blank and not one flat colour.
                        if lit > 0 and colours >= 3:
                            break
                    if time.monotonic() > deadline:
                        self.fail(f"no frame with stars within {WAIT} s (canvas box {box})")
                    time.sleep(0.1)
                left, top, right, bottom = box
                self.assertGreaterEqual(min(left, top), 0, box)
                self.assertLessEqual(right, width, box)
                self.assertLessEqual(bottom, height, box)
                self.assertEqual((shot.width, shot.height), (width, height))


class FirefoxLoadFailures(unittest.TestCase):
    """What the page says in firefox when the program cannot be loaded."""

    def test_each_failure_to_load_is_told_on_the_page(self):
        wasm = "quorvel-dots.wasm"
        cases = [  # what fails, the site's faults, the page's line, within how many seconds
            ("the wasm is missing", {".wasm": MISSING},
             f'quorvel-dots could not be loaded: the server answered "404 Not Found" for {wasm}.'
             " Start it again", WAIT),
            ("the wasm's connection breaks off", {".wasm": DROPPED},
             "quorvel-dots could not be loaded: the connection to the server broke off or was"
             f" blocked while {wasm} was loading. Start it again", WAIT),
            ("the wasm stops in mid-file", {".wasm": STALLED},
             f"quorvel-dots could not be loaded: the server sent nothing more of {wasm} for"
             f" {SILENCE} seconds. Start it again", SILENCE + WAIT),
            ("opened from a file", None,
             "This page must be served, not opened from a file: run scripts/web in Quorvel's"
             " source folder and open http://127.0.0.1:8000/dots.html", WAIT),
        ]
        browser = Firefox()
        self.addCleanup(browser.close)
        for what, faults, line, within in cases:
            with self.subTest(what):
                if faults is None:
                    browser.open(f"file://{SITE}/dots.html", 1024, 768)
                else:
                    site = Site(SITE, faults)
                    self.addCleanup(site.close)
                    browser.open(f"{site.origin}/dots.html", 1024, 768)
                deadline = time.monotonic() + within
                while not (said := browser.eval(f"JSON.stringify({SHOWN_LINE})")):
                    self.assertLess(time.monotonic(), deadline, "the page says nothing")
                    time.sleep(0.1)
                self.assertEqual(said, line)
                self.assertFalse(browser.eval("JSON.stringify(!!document.querySelector('.frame'))"))
                # Nor does it still say that it is loading.
                self.assertFalse(browser.eval("JSON.stringify(!!document.getElementById('loading')"
                                              " && !document.getElementById('loading').hidden)"))


if __name__ == "__main__":
    runner.main(__doc__, SITE=runner.path)
