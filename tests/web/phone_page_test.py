#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A real Quorvel program as a web page on a phone, in headless chromium.

    phone_page_test.py SITE_FOLDER {quorvel-labels|quorvel-dots} [unittest options]

The browser emulates a phone held upright (390 x 844 CSS pixels) or on its
side (844 x 390), with touch; the input is real touch events. The checks
look at where the page puts the frame, its controls and its heading, at what
the program draws on the canvas, and at what the page does with a long
press (no menu, no selection).
"""

import math
import time
import unittest

from pages import canvas_picture, served
from program_page_test import MARKERS
import runner

SITE = None
PROGRAM = None
WAIT = 10  # seconds for anything the page should do soon

PORTRAIT = (390, 844)
LANDSCAPE = (844, 390)
# Where the shell places the frame, from the desktop's lower-left corner.
ASKED = (10, 10, 500, 400)
BORDER, TITLE_BAR = 4, 20

# Boxes of the page's parts in viewport CSS pixels: [left, top, right, bottom].
BOXES = """(() => {
  const box = (e) => { if (!e) return null; const r = e.getBoundingClientRect();
                       return [r.left, r.top, r.right, r.bottom]; };
  const f = document.querySelector('.frame');
  const c = f && f.querySelector('canvas');
  return {frame: box(f), canvas: box(c), client: c && [c.width, c.height],
          maximise: box(document.querySelector('.frame .maximise')),
          close: box(document.querySelector('.frame .close')),
          title: box(document.querySelector('.frame .title')),
          head: box(document.getElementById('page-head')),
          heading: box(document.querySelector('#page-head h1')),
          howTo: box(document.querySelector('#page-head .how-to')),
          back: box(document.querySelector('#page-head a')),
          viewport: [innerWidth, innerHeight],
          scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight]};
})()"""


def inside(box, width, height):
    left, top, right, bottom = box
    return left >= 0 and top >= 0 and right <= width and bottom <= height


def fitted_frame(width, height, head_bottom):
    """The largest frame that fits below the heading, keeping the placement's margin."""
    x, y, cx, cy = ASKED
    room_cy = height - math.ceil(head_bottom)
    if x + cx > width:
        cx = width - 2 * x
    if y + cy > room_cy:
        cy = room_cy - 2 * y
    return x, y, cx, cy


class PhonePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site, cls.browser = cls.enterClassContext(served(SITE))

    def open(self, size, page_name=None):
        """The program's page on a phone of the given viewport, its frame fitted."""
        page = self.browser.new_page("about:blank")
        self.addCleanup(page.close)
        self.turn(page, size)
        page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        name = page_name or PROGRAM.removeprefix("quorvel-")
        page.navigate(f"{self.site.origin}/{name}.html")
        page.wait_for("window.quorvel && quorvel.frames > 2", WAIT)
        self.wait_fitted(page)
        return page

    def turn(self, page, size):
        page.send("Emulation.setDeviceMetricsOverride",
                  {"width": size[0], "height": size[1], "deviceScaleFactor": 3, "mobile": True})

    def wait_fitted(self, page):
        """Until the frame is inside the viewport and the program draws in its client."""
        page.wait_for("(() => { const c = document.querySelector('.frame canvas');"
                      " const r = c && c.closest('.frame').getBoundingClientRect();"
                      " return c && r.left >= 0 && r.top >= 0 && r.right <= innerWidth"
                      " && r.bottom <= innerHeight"
                      " && quorvel.presented.join() === c.width + ',' + c.height; })()",
                      WAIT)

    def touch(self, page, kind, points=()):
        page.send("Input.dispatchTouchEvent",
                  {"type": kind, "touchPoints": [{"x": x, "y": y} for x, y in points]})

    def tap(self, page, x, y):
        self.touch(page, "touchStart", [(x, y)])
        self.touch(page, "touchEnd")

    def finger_drag(self, page, start, end, steps=5):
        self.touch(page, "touchStart", [start])
        for i in range(1, steps + 1):
            self.touch(page, "touchMove", [(start[0] + (end[0] - start[0]) * i / steps,
                                            start[1] + (end[1] - start[1]) * i / steps)])
        self.touch(page, "touchEnd")

    def at_client(self, page, x, y_up):
        """The viewport point of client pel (x, y upward)."""
        left, top, _, bottom = page.eval(BOXES)["canvas"]
        return left + x + 0.5, bottom - 1 - y_up + 0.5

    def after_frames(self, page, count):
        start = page.eval("quorvel.frames")
        page.wait_for(f"quorvel.frames >= {start + count}", WAIT)
        return canvas_picture(page)

    def mode(self, page):
        """'alternate' or 'streaks', judged from the figures on the canvas."""
        if PROGRAM == "quorvel-labels":
            markers = page.eval(MARKERS)
            return "alternate" if markers["circles"] + markers["crosses"] >= 3 else "streaks"
        lit = set(canvas_picture(page).lit())
        alone = sum(1 for (x, y) in lit
                    if not any((x + dx, y + dy) in lit for dx in (-1, 0, 1) for dy in (-1, 0, 1)
                               if dx or dy))
        return "alternate" if len(lit) <= 50 and alone >= 0.8 * len(lit) else "streaks"

    def near(self, picture, point, radius=120):
        lit = picture.lit()
        self.assertTrue(lit, "nothing drawn")
        return sum(1 for p in lit if math.dist(p, point) < radius) / len(lit)

    def check_fits(self, page, size):
        boxes = page.eval(BOXES)
        width, height = size
        self.assertEqual(boxes["viewport"], [width, height])
        self.assertLessEqual(boxes["scroll"][0], width, "the page scrolls sideways")
        self.assertLessEqual(boxes["scroll"][1], height, "the page scrolls")
        for part in ("frame", "canvas", "maximise", "close", "title", "heading", "howTo", "back"):
            self.assertTrue(inside(boxes[part], width, height), f"{part} {boxes[part]} is off")
        # The frame keeps clear of the heading and is the largest that fits.
        self.assertGreaterEqual(boxes["frame"][1], boxes["head"][3])
        x, y, cx, cy = fitted_frame(width, height, boxes["head"][3])
        left, top, right, bottom = boxes["frame"]
        self.assertEqual((left, height - bottom, right - left, bottom - top), (x, y, cx, cy))
        # The program was told: it draws the whole client, one pel a CSS pixel.
        client = [cx - 2 * BORDER, cy - 2 * BORDER - TITLE_BAR]
        self.assertEqual(boxes["client"], client)
        canvas = boxes["canvas"]
        self.assertEqual([canvas[2] - canvas[0], canvas[3] - canvas[1]], client)
        self.assertEqual(page.eval("quorvel.presented"), client)

    def test_the_frame_its_controls_and_the_heading_fit_upright_and_on_its_side(self):
        for size in (PORTRAIT, LANDSCAPE):
            with self.subTest(size=size):
                page = self.open(size)
                self.check_fits(page, size)
                picture = self.after_frames(page, 3)
                self.assertTrue(picture.lit(), "nothing drawn in the fitted client")

    def test_turning_the_phone_fits_the_frame_again(self):
        page = self.open(PORTRAIT)
        for size in (LANDSCAPE, PORTRAIT):
            with self.subTest(size=size):
                self.turn(page, size)
                page.wait_for(f"innerWidth === {size[0]} && innerHeight === {size[1]}", WAIT)
                self.wait_fitted(page)
                self.check_fits(page, size)

    def test_a_tap_brings_the_stars_to_it(self):
        for size in (PORTRAIT, LANDSCAPE):
            with self.subTest(size=size):
                page = self.open(size)
                point = (60, 200)
                self.tap(page, *self.at_client(page, *point))
                picture = self.after_frames(page, 3)
                self.assertGreater(self.near(picture, point), 0.9,
                                   "the stars are not around the tap")
                self.assertEqual(self.mode(page), "streaks")

    def test_a_long_press_switches_the_mode_with_no_menu_or_selection(self):
        page = self.open(PORTRAIT)
        page.eval("window.menus = []; window.addEventListener('contextmenu',"
                  " (e) => menus.push(e.defaultPrevented))")
        self.after_frames(page, 2)
        self.assertEqual(self.mode(page), "streaks")
        point = (20, 20)  # far from where the stars come from
        self.touch(page, "touchStart", [self.at_client(page, *point)])
        deadline = time.monotonic() + WAIT
        while self.mode(page) != "alternate":
            self.assertLess(time.monotonic(), deadline, "a long press did not switch the mode")
            self.after_frames(page, 1)
        self.touch(page, "touchEnd")
        picture = self.after_frames(page, 3)
        self.assertEqual(self.mode(page), "alternate")
        # Letting go after a long press is no tap: the stars stay where they were.
        self.assertLess(self.near(picture, point), 0.5, "letting go moved the stars")
        self.assertTrue(all(page.eval("menus")), "a context menu was let through")
        self.assertEqual(page.eval("getSelection().toString()"), "")
        # And a second long press switches back.
        self.touch(page, "touchStart", [self.at_client(page, *point)])
        deadline = time.monotonic() + WAIT
        while self.mode(page) != "streaks":
            self.assertLess(time.monotonic(), deadline, "a second long press did not switch back")
            self.after_frames(page, 1)
        self.touch(page, "touchEnd")

    def test_a_touch_that_moves_is_no_press(self):
        page = self.open(PORTRAIT)
        self.after_frames(page, 2)
        start = self.at_client(page, 40, 40)
        self.finger_drag(page, start, (start[0] + 150, start[1] - 150))
        picture = self.after_frames(page, 3)
        self.assertLess(self.near(picture, (40, 40)), 0.5, "a swipe moved the stars")
        self.assertEqual(self.mode(page), "streaks")

    def test_the_sizing_border_and_the_title_bar_follow_a_finger(self):
        page = self.open(PORTRAIT)
        boxes = page.eval(BOXES)
        left, top, right, bottom = boxes["frame"]
        client = boxes["client"]
        # The right side of the sizing border halfway down, on the thin
        # border and then just beside it, where a finger is given more room:
        # each time 30 pixels in.
        for beside in (-2, 6):
            with self.subTest(beside=beside):
                edge = (right + beside, (top + bottom) / 2)
                self.finger_drag(page, edge, (edge[0] - 30, edge[1]))
                right -= 30
                client = [client[0] - 30, client[1]]
                page.wait_for(f"quorvel.presented.join() === '{client[0]},{client[1]}'", WAIT)
                self.assertEqual(page.eval(BOXES)["frame"], [left, top, right, bottom])
        # The title bar, 30 to the right and 40 down.
        title = page.eval(BOXES)["title"]
        grip = (title[0] + 20, (title[1] + title[3]) / 2)
        self.finger_drag(page, grip, (grip[0] + 30, grip[1] + 40))
        self.assertEqual(page.eval(BOXES)["frame"], [left + 30, top + 40, right + 30, bottom + 40])
        self.assertEqual(page.eval("quorvel.presented"), client)

    def test_the_close_control_answers_a_tap(self):
        page = self.open(LANDSCAPE)
        close = page.eval(BOXES)["close"]
        self.tap(page, (close[0] + close[2]) / 2, (close[1] + close[3]) / 2)
        page.wait_for("quorvel.exitStatus !== null", WAIT)
        self.assertEqual(page.eval("quorvel.exitStatus"), 1)

    def test_a_finger_reaches_the_controls_in_44_pixels_square_as_drawn(self):
        # Each control answers a touch in a square of 44 CSS pixels that ends
        # at the title bar's foot: above it and beside it, not in the client
        # below. The controls are drawn as for a mouse.
        page = self.open(PORTRAIT)
        boxes = page.eval(BOXES)
        frame_top, frame_right = boxes["frame"][1], boxes["frame"][2]
        bar_foot = frame_top + BORDER + TITLE_BAR
        for control in ("close", "maximise"):
            left, top, right, bottom = boxes[control]
            self.assertEqual((right - left, bottom - top), (18, 16), f"{control} as drawn")
        # The squares: the close control's from 30 pixels left of the frame's
        # right side to 14 beyond it, the maximise control's the 44 before.
        squares = {"close": (frame_right - 30, frame_right + 14),
                   "maximise": (frame_right - 74, frame_right - 30)}
        hit = ("(([x, y]) => { const e = document.elementFromPoint(x, y);"
               " return e && (e.className || e.tagName); })")
        for control, (left, right) in squares.items():
            # Its corners, a pixel in, where they lie in the viewport.
            right = min(right, PORTRAIT[0])
            inside_points = [(left + 1, bar_foot - 1), (right - 1, bar_foot - 1),
                             (left + 1, bar_foot - 43), (right - 1, bar_foot - 43)]
            for point in inside_points:
                with self.subTest(control, inside=point):
                    self.assertEqual(page.eval(f"{hit}({list(point)})"), control)
            for point in [((left + right) / 2, bar_foot + 1), ((left + right) / 2, bar_foot + 4)]:
                with self.subTest(control, below=point):
                    self.assertEqual(page.eval(f"{hit}({list(point)})"), "CANVAS")
        # A tap 15 pixels above the frame, over the maximise control, fills
        # the desktop; one there over the close control ends the program.
        width, height = PORTRAIT
        self.tap(page, frame_right - 52, frame_top - 15)
        page.wait_for(f"quorvel.presented.join() === '{width - 8},{height - 28}'", WAIT)
        # Maximised, the frame's top right corner is the close control's
        # square, beside and above the control as drawn.
        self.tap(page, width - 2, 2)
        page.wait_for("quorvel.exitStatus !== null", WAIT)
        self.assertEqual(page.eval("quorvel.exitStatus"), 1)

    def test_the_page_names_the_program_says_how_and_leads_back(self):
        page = self.open(PORTRAIT)
        self.assertEqual(page.eval("document.title"), f"{PROGRAM} – Quorvel")
        self.assertEqual(page.eval("document.querySelector('h1').textContent"), PROGRAM)
        how_to = page.eval("document.querySelector('#page-head .how-to').textContent")
        for words in ("tap", "long press", "border", "×"):
            self.assertIn(words, how_to)
        self.assertNotIn("pel", how_to.replace("pixel", ""))
        # The link, tapped, leads to the index, which leads back here.
        back = page.eval(BOXES)["back"]
        self.tap(page, (back[0] + back[2]) / 2, (back[1] + back[3]) / 2)
        page.wait_for("location.pathname === '/index.html'"
                      " && document.readyState === 'complete'", WAIT)
        self.assertEqual(page.eval("document.title"), "Quorvel")
        links = page.eval("[...document.querySelectorAll('a')].map(a => a.getAttribute('href'))")
        self.assertIn(f"{PROGRAM.removeprefix('quorvel-')}.html", links)


if __name__ == "__main__":
    runner.main(__doc__, SITE=runner.path, PROGRAM=str)
