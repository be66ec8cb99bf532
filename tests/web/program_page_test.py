#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A real Quorvel program as a web page, in headless chromium: what only the
page has (its frame, title bar, sizing border and controls, its real clock,
the page going away). What every display does is in tests/behaviour.

    program_page_test.py SITE_FOLDER {quorvel-labels|quorvel-dots} [unittest options]

The page is served on 127.0.0.1 from the web preset's folder. The checks look
at what the page shows: the frame element, the canvas's pels read back with
getImageData, the text at the end; the input is real mouse events.
"""

import math
import os
import unittest

from pages import canvas_picture, served
import runner

SITE = None
PROGRAM = None

WAIT = 10  # seconds for anything the page should do soon

# How many 7 x 7 marker figures of one colour the canvas holds, by symbol.
MARKERS = """(() => {
  const c = document.querySelector('.frame canvas');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const shapes = {circles: [0x1C, 0x22, 0x41, 0x41, 0x41, 0x22, 0x1C],
                  crosses: [0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41]};
  const count = {circles: 0, crosses: 0};
  const at = (x, y) => {
    const i = 4 * (y * c.width + x);
    return (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
  };
  for (const [name, rows] of Object.entries(shapes)) {
    for (let y = 0; y + 7 <= c.height; y++) for (let x = 0; x + 7 <= c.width; x++) {
      let colour = -1, found = true;
      for (let r = 0; r < 7 && found; r++) for (let k = 0; k < 7 && found; k++) {
        if (!(rows[r] & (0x40 >> k))) continue;
        const p = at(x + k, y + r);
        if (p === 0 || (colour !== -1 && p !== colour)) found = false;
        colour = p;
      }
      if (found) count[name]++;
    }
  }
  return count;
})()"""


def labels():
    return PROGRAM == "quorvel-labels"


class ProgramPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site, cls.browser = cls.enterClassContext(served(SITE))

    def setUp(self):
        name = PROGRAM.removeprefix("quorvel-")
        self.page = self.browser.new_page(f"{self.site.origin}/{name}.html")
        self.page.wait_for("window.quorvel && quorvel.frames > 2", WAIT)

    def tearDown(self):
        self.page.close()

    def canvas_box(self):
        return self.page.eval("(() => { const r = document.querySelector('.frame canvas')"
                              ".getBoundingClientRect();"
                              " return [r.left, r.top, r.width, r.height]; })()")

    def click_client(self, x, y_up, button="left"):
        """A press at client pel (x, y upward), through the canvas on the page."""
        left, top, _, height = self.canvas_box()
        self.page.click(left + x + 0.5, top + (height - 1 - y_up) + 0.5, button)

    def after_frames(self, count):
        """The canvas after the program has presented count more frames."""
        start = self.page.eval("quorvel.frames")
        self.page.wait_for(f"quorvel.frames >= {start + count}", WAIT)
        return canvas_picture(self.page)

    def test_the_frame_stands_where_the_shell_places_it(self):
        frame = self.page.eval("""(() => { const f = document.querySelector('.frame');
            const r = f.getBoundingClientRect(), c = f.querySelector('canvas');
            return {left: r.left, fromBottom: innerHeight - r.bottom,
                    width: r.width, height: r.height,
                    title: f.querySelector('.title').textContent, client: [c.width, c.height],
                    controls: [...f.querySelectorAll('.title-bar button')]
                        .map(b => b.className)}; })()""")
        self.assertEqual((frame["left"], frame["fromBottom"]), (10, 10))
        self.assertEqual((frame["width"], frame["height"]), (500, 400))
        self.assertEqual(frame["title"], "Quorvel")
        self.assertEqual(frame["client"], [492, 372])
        self.assertEqual(self.canvas_box()[2:], [492, 372])
        # Scaled, on a zoomed page, without smoothing.
        self.assertEqual(self.page.eval("getComputedStyle(document.querySelector('.frame canvas'))"
                                        ".imageRendering"), "pixelated")
        self.assertIn("close", frame["controls"])
        self.assertNotIn("minimise", frame["controls"])

    def test_a_press_on_the_first_row_and_column_counts_off_whole_pixels(self):
        # A frame at a fraction of a pixel, as a zoomed page or a viewport of
        # fractional size puts it: a mouse event gives whole pixels,
        # truncated, so a press on the canvas's first row or column reads
        # as one beside it. It is on the client, clamped to its edge.
        self.page.eval("(() => { const s = document.querySelector('.frame').style;"
                       " s.left = (parseFloat(s.left) + 0.4) + 'px';"
                       " s.bottom = (parseFloat(s.bottom) - 0.4) + 'px'; })()")
        left, top, width, height = self.canvas_box()
        self.assertNotEqual(left, int(left))
        self.assertNotEqual(top, int(top))
        cases = [("top-left corner", (left + 0.1, top + 0.1), (0, height - 1)),
                 ("left column", (left + 0.1, top + height / 2), (0, height / 2)),
                 ("top row", (left + width / 2, top + 0.1), (width / 2, height - 1))]
        for name, at, corner in cases:
            with self.subTest(name):
                self.page.click(*at)
                picture = self.after_frames(3)
                lit = picture.lit()
                near = sum(1 for p in lit if math.dist(p, corner) < 120)
                self.assertGreater(len(lit), 0)
                self.assertGreater(near / len(lit), 0.9, "the press did not reach the program")

    def test_button_1_switches_the_marker(self):
        if not labels():
            self.skipTest("labels only")
        self.click_client(300, 200, "right")
        self.after_frames(2)
        first = self.page.eval(MARKERS)
        self.assertGreaterEqual(first["circles"], 3, first)
        self.assertGreater(first["circles"], first["crosses"], first)
        self.click_client(246, 186)
        self.after_frames(4)
        second = self.page.eval(MARKERS)
        self.assertGreaterEqual(second["crosses"], 3, second)
        self.assertGreater(second["crosses"], second["circles"], second)

    def test_sizing_the_frame_gives_the_program_the_new_client_size(self):
        # The sizing border's upper-right corner, dragged out and then in; the
        # frame keeps its lower-left corner.
        for grow, client in (((60, 40), (552, 412)), ((-260, -200), (292, 212))):
            box = self.page.eval("(() => { const r = document.querySelector('.frame')"
                                 ".getBoundingClientRect(); return [r.right, r.top]; })()")
            corner = (box[0] - 2, box[1] + 2)
            self.page.drag(corner, (corner[0] + grow[0], corner[1] - grow[1]))
            self.page.wait_for(f"quorvel.presented.join() === '{client[0]},{client[1]}'", WAIT)
            self.assertEqual(self.canvas_box()[2:], list(client))
            picture = self.after_frames(3)
            self.assertEqual((picture.width, picture.height), client)
            # The origin was outside the smaller client: the stars now come
            # from the middle of it.
            lit = picture.lit()
            self.assertTrue(lit, "nothing drawn in the sized client")
            if client[0] < 492:
                middle = (client[0] // 2, client[1] // 2)
                picture = self.after_frames(1)
                near = sum(1 for p in picture.lit() if math.dist(p, middle) < 120)
                self.assertGreater(near, 0, "no star near the middle of the smaller client")

    def test_the_title_bar_moves_the_frame_and_keeps_it_reachable(self):
        def frame_box():
            return self.page.eval("(() => { const r = document.querySelector('.frame')"
                                  ".getBoundingClientRect();"
                                  " return [r.left, innerHeight - r.bottom,"
                                  " r.width, r.height]; })()")

        title = self.page.eval("(() => { const r = document.querySelector('.frame .title')"
                               ".getBoundingClientRect(); return [r.left + 20, r.top + 10]; })()")
        self.page.drag(title, (title[0] + 30, title[1] - 20))
        self.assertEqual(frame_box(), [40, 30, 500, 400])
        # Far up and left: the title bar stays inside the viewport.
        title = (title[0] + 30, title[1] - 20)
        self.page.drag(title, (title[0] - 2000, title[1] - 2000))
        left, bottom, width, height = frame_box()
        viewport = self.page.eval("innerHeight")
        self.assertEqual((left, bottom + height), (40 - 500, viewport))
        self.assertEqual(self.page.eval("quorvel.presented"), [492, 372])

    def test_the_maximise_control_fills_the_desktop_and_restores(self):
        def press_maximise():
            box = self.page.eval("(() => { const r = document.querySelector('.frame .maximise')"
                                 ".getBoundingClientRect(); return [r.left + r.width / 2,"
                                 " r.top + r.height / 2]; })()")
            self.page.click(*box)

        press_maximise()
        width, height = self.page.eval("[innerWidth, innerHeight]")
        client = (width - 8, height - 28)
        self.page.wait_for(f"quorvel.presented.join() === '{client[0]},{client[1]}'", WAIT)
        frame = self.page.eval("(() => { const r = document.querySelector('.frame')"
                               ".getBoundingClientRect();"
                               " return [r.left, r.top, r.width, r.height]; })()")
        self.assertEqual(frame, [0, 0, width, height])
        press_maximise()
        self.page.wait_for("quorvel.presented.join() === '492,372'", WAIT)
        self.assertEqual(self.canvas_box()[2:], [492, 372])

    def test_the_page_going_away_closes_the_frame(self):
        # The program's page in a frame of a page that stays, so that what
        # the program's page did while it went away can still be seen.
        for going in ("program.remove()", "program.src = 'blank.html'"):
            with self.subTest(going=going):
                host = self.browser.new_page(f"{self.site.origin}/blank.html")
                host.wait_for("document.readyState === 'complete'", WAIT)
                name = PROGRAM.removeprefix("quorvel-")
                host.eval(f"""(() => {{ const f = document.createElement('iframe');
                    f.width = 640; f.height = 480; f.src = '{name}.html';
                    document.body.appendChild(f); window.program = f; }})()""")
                host.wait_for("program.contentWindow.quorvel"
                              " && program.contentWindow.quorvel.frames > 2", WAIT)
                # Listeners run in order: this one after the page's own.
                host.eval("""(() => { const w = program.contentWindow;
                    w.addEventListener('pagehide',
                        () => { window.ended = w.quorvel.exitStatus; }); })()""")
                host.eval(going)
                self.assertEqual(host.wait_for("window.ended", WAIT), 1)
                host.close()


class Index(unittest.TestCase):
    def test_the_index_links_both_pages_and_they_are_there(self):
        with served(SITE) as (site, browser):
            page = browser.new_page(f"{site.origin}/index.html")
            page.wait_for("document.readyState === 'complete'", WAIT)
            links = page.eval("[...document.querySelectorAll('a')]"
                              ".map(a => a.getAttribute('href'))")
            self.assertEqual(sorted(links), ["dots.html", "labels.html"])
            for link in links:
                self.assertTrue(os.path.isfile(os.path.join(SITE, link)), link)


class BrokenSite(unittest.TestCase):
    """A page whose program cannot be loaded says so, and has no frame."""

    def test_a_program_that_cannot_load_is_reported_on_the_page(self):
        with served(SITE, hidden=(".wasm",)) as (site, browser):
            page = browser.new_page(f"{site.origin}/{PROGRAM.removeprefix('quorvel-')}.html")
            page.wait_for("window.quorvel && quorvel.stopped", WAIT)
            text = page.eval("document.getElementById('ended').textContent")
            self.assertTrue(text.startswith(f"{PROGRAM} has stopped:"), text)
            self.assertIsNone(page.eval("document.querySelector('.frame')"))


if __name__ == "__main__":
    runner.main(__doc__, SITE=runner.path, PROGRAM=str)
