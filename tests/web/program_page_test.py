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

import json
import math
import os
import time
import unittest

from pages import (DROPPED, MISSING, SILENCE, STALLED, TRICKLE_PAUSE, TRICKLE_PIECES, TRICKLED,
                   Browser, canvas_picture, served)
from processes import wait_until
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

    def test_a_frame_sized_past_what_the_program_holds_stops_there_and_runs_on(self):
        # Each side of the client at most 32767 pels, what the program's
        # messages carry; its area at most 2^25 pels, which its memory holds:
        # past them the frame stops growing and the program draws on.
        cases = [  # the border dragged, where on it (fraction of the frame), how far, the client
            ("right side", (1, 0.5), (40000, 0), (32767, 372)),
            ("top", (0.5, 0), (0, -40000), (492, 32767)),
            ("upper-right corner", (1, 0), (40000, -40000), (32767, (1 << 25) // 32767)),
            # No drag: the maximise control on a desktop of 40000 x 900.
            ("maximised", None, (40000, 900), (32767, 900 - 28)),
        ]
        name = PROGRAM.removeprefix("quorvel-")
        for what, at, by, client in cases:
            with self.subTest(what):
                page = self.browser.new_page(f"{self.site.origin}/{name}.html")
                self.addCleanup(page.close)
                page.wait_for("window.quorvel && quorvel.frames > 2", WAIT)
                if at is None:
                    page.send("Emulation.setDeviceMetricsOverride",
                              {"width": by[0], "height": by[1], "deviceScaleFactor": 1,
                               "mobile": False})
                    page.wait_for(f"innerWidth === {by[0]}", WAIT)
                    page.eval("document.querySelector('.frame .maximise').click()")
                else:
                    left, top, width, height = page.eval(
                        "(() => { const r = document.querySelector('.frame')"
                        ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
                    grip = (min(left + width * at[0], left + width - 2),
                            max(top + height * at[1], top + 2))
                    page.drag(grip, (grip[0] + by[0], grip[1] + by[1]), steps=2)
                page.wait_for(f"quorvel.presented.join() === '{client[0]},{client[1]}'", WAIT)
                size = page.eval("(() => { const c = document.querySelector('.frame canvas');"
                                 " return [c.width, c.height]; })()")
                self.assertEqual(size, list(client))
                frames = page.eval("quorvel.frames")
                page.wait_for(f"quorvel.frames > {frames + 2}", WAIT)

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
        # For a mouse each control answers where it is drawn, and only there
        # (a finger has more room, phone_page_test).
        beside = self.page.eval("""[...document.querySelectorAll('.frame .title-bar button')]
            .map((b) => { const r = b.getBoundingClientRect();
                          return [[r.left + 1, r.top + 1], [r.right - 1, r.bottom - 1],
                                  [r.left - 1, r.top], [r.right, r.bottom - 1],
                                  [r.left + 9, r.top - 1], [r.left + 9, r.bottom]]
                              .map(([x, y]) => document.elementFromPoint(x, y) === b); })""")
        self.assertEqual(beside, [[True, True, False, False, False, False]] * 2)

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
    def test_the_pages_fit_a_desk_and_a_phone_without_scrolling(self):
        cases = [("index.html", 1280, 800), ("index.html", 390, 844),
                 (f"{PROGRAM.removeprefix('quorvel-')}.html", 1280, 800)]
        with served(SITE) as (site, browser):
            for name, width, height in cases:
                with self.subTest(name, viewport=(width, height)):
                    page = browser.new_page("about:blank")
                    page.send("Emulation.setDeviceMetricsOverride",
                              {"width": width, "height": height, "deviceScaleFactor": 1,
                               "mobile": width < height})
                    page.navigate(f"{site.origin}/{name}")
                    page.wait_for("document.readyState === 'complete'", WAIT)
                    self.assertEqual(page.eval("[innerWidth, innerHeight]"), [width, height])
                    scroll = page.eval("[document.scrollingElement.scrollWidth,"
                                       " document.scrollingElement.scrollHeight]")
                    self.assertEqual(scroll, [width, height], "the page scrolls")
                    page.close()

    def test_the_index_links_both_pages_and_they_are_there(self):
        with served(SITE) as (site, browser):
            page = browser.new_page(f"{site.origin}/index.html")
            page.wait_for("document.readyState === 'complete'", WAIT)
            links = page.eval("[...document.querySelectorAll('a')]"
                              ".map(a => a.getAttribute('href'))")
            self.assertEqual(sorted(links), ["dots.html", "labels.html"])
            for link in links:
                self.assertTrue(os.path.isfile(os.path.join(SITE, link)), link)


# The page's line under the frame, or null while it is hidden.
SHOWN_LINE = ("(() => { const n = document.getElementById('ended');"
              " return n && !n.hidden ? n.textContent : null; })()")


# The page's line that says the program is loading, or null while it is hidden.
LOADING_LINE = ("(() => { const n = document.getElementById('loading');"
                " return n && !n.hidden ? n.textContent : null; })()")


def loading_line_matching(pattern, other_than=None):
    """The loading line once it matches the regular expression and differs
    from other_than."""
    return ("(() => { const t = " + LOADING_LINE + ";"
            f" return t && new RegExp({json.dumps(pattern)}).test(t)"
            f" && t !== {json.dumps(other_than)} && t; }})()")


def page_line(page):
    return page.eval(SHOWN_LINE)


def start_again(test, page):
    """The page's "Start it again" link, followed: the program runs anew."""
    link = page.eval("(() => { const a = document.querySelector('#ended a');"
                     " return a && [a.textContent, a.href]; })()")
    test.assertIsNotNone(link, "no way to start it again")
    test.assertEqual(link[0], "Start it again")
    page.follow(lambda: page.eval("document.querySelector('#ended a').click()"))
    page.wait_for("window.quorvel && quorvel.frames > 2", WAIT)
    test.assertIsNone(page_line(page))


class Endings(unittest.TestCase):
    """How the program's run ends, in the page's words, and the way back."""

    def test_each_ending_says_what_happened_and_starts_again(self):
        name = PROGRAM.removeprefix("quorvel-")
        cases = [  # what happens, the page's fault, how it is brought about, the line, status
            ("the close control", {}, "close", "The window was closed. Start it again", 1),
            ("no room for a frame", {f"{name}.html": (b'id="desktop"', b'id="elsewhere"')}, None,
             f"{PROGRAM} stopped: cannot open a window: the page has no place for a frame."
             " Start it again", 2),
        ]
        for what, faults, act, line, status in cases:
            with self.subTest(what), served(SITE, faults) as (site, browser):
                page = browser.new_page(f"{site.origin}/{name}.html")
                page.wait_for("window.quorvel && (quorvel.frames > 2"
                              " || quorvel.exitStatus !== null)", WAIT)
                if act == "close":
                    box = page.eval("(() => { const r = document.querySelector('.frame .close')"
                                    ".getBoundingClientRect();"
                                    " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                    page.click(*box)
                page.wait_for("quorvel.exitStatus !== null", WAIT)
                self.assertEqual(page.eval("quorvel.exitStatus"), status)
                self.assertEqual(page_line(page), line)
                self.assertIsNone(page.eval("document.querySelector('.frame')"))
                site.faults.clear()
                start_again(self, page)


class LoadFailures(unittest.TestCase):
    """A page whose program cannot be loaded says why in the user's words,
    has no frame, and starts the program once the fault has gone."""

    def test_every_failure_to_load_is_told_on_the_page(self):
        name = PROGRAM.removeprefix("quorvel-")
        wasm, script = f"{PROGRAM}.wasm", f"{PROGRAM}.js"
        cases = [  # what fails, the site's faults, URLs the browser blocks, the line
            ("the wasm is missing", {".wasm": MISSING}, [],
             f'the server answered "404 Not Found" for {wasm}'),
            ("the wasm's connection breaks off", {".wasm": DROPPED}, [],
             f"the connection to the server broke off or was blocked while {wasm} was loading"),
            ("the browser blocks the wasm", {}, ["*.wasm"],
             f"the connection to the server broke off or was blocked while {wasm} was loading"),
            ("the wasm is not one", {".wasm": (b"\0asm", b"junk")}, [],
             f"this browser cannot run {wasm} ("),
            ("the program's script breaks off", {script: DROPPED}, [],
             f"the connection to the server broke off or was blocked while {script} was loading"),
            ("the program's script is missing", {script: MISSING}, [],
             f'the server answered "404 Not Found" for {script}'),
            ("the browser blocks the program's script", {}, [f"*{script}"],
             f"the connection to the server broke off or was blocked while {script} was loading"),
            ("the page's script is missing", {"quorvel-page.js": MISSING}, [],
             "quorvel-page.js did not arrive from the server"),
        ]
        for what, faults, blocked, why in cases:
            with self.subTest(what), served(SITE, faults) as (site, browser):
                page = browser.new_page("about:blank")
                page.send("Network.enable")
                page.send("Network.setBlockedURLs", {"urls": blocked})
                page.navigate(f"{site.origin}/{name}.html")
                line = page.wait_for(SHOWN_LINE, WAIT)
                self.assertTrue(line.startswith(f"{PROGRAM} could not be loaded: {why}"), line)
                self.assertTrue(line.endswith(". Start it again"), line)
                self.assertIsNone(page.eval("document.querySelector('.frame')"))
                self.assertIsNone(page.eval(LOADING_LINE))
                site.faults.clear()
                page.send("Network.setBlockedURLs", {"urls": []})
                start_again(self, page)

    def test_a_download_that_stops_is_given_up_and_a_slow_one_waited_for(self):
        name = PROGRAM.removeprefix("quorvel-")
        wasm, script = f"{PROGRAM}.wasm", f"{PROGRAM}.js"
        size = math.ceil(os.path.getsize(os.path.join(SITE, wasm)) / 1000)
        wasm_coming = rf"^Loading {PROGRAM}\u2026 \d+ kB of {size} kB$"
        cases = [  # what comes, the site's faults, the loading line meanwhile, the line at
            # the end (None: the program runs)
            ("the wasm stops in mid-file", {wasm: STALLED}, wasm_coming,
             f"{PROGRAM} could not be loaded: the server sent nothing more of {wasm} for"
             f" {SILENCE} seconds. Start it again"),
            ("the program's script stops in mid-file", {script: STALLED},
             rf"^Loading {PROGRAM}\u2026$",
             f"{PROGRAM} could not be loaded: the server sent nothing more of {script} for"
             f" {SILENCE} seconds. Start it again"),
            ("the wasm comes slowly, longer than the silence in all", {wasm: TRICKLED},
             wasm_coming, None),
        ]
        for what, faults, coming, line in cases:
            with self.subTest(what), served(SITE, faults) as (site, browser):
                page = browser.new_page(f"{site.origin}/{name}.html")
                started = time.monotonic()
                said = page.wait_for(loading_line_matching(coming), WAIT)
                self.assertIsNone(page_line(page))
                if line is None:
                    # What has come grows, and the program runs once all has.
                    page.wait_for(loading_line_matching(coming, other_than=said),
                                  TRICKLE_PAUSE + WAIT)
                    page.wait_for("window.quorvel && quorvel.frames > 2",
                                  TRICKLE_PIECES * TRICKLE_PAUSE + WAIT)
                    self.assertGreater(time.monotonic() - started, SILENCE)
                    self.assertEqual((page_line(page), page.eval(LOADING_LINE)), (None, None))
                    continue
                self.assertEqual(page.wait_for(SHOWN_LINE, SILENCE + WAIT), line)
                self.assertGreater(time.monotonic() - started, SILENCE - 1)
                self.assertIsNone(page.eval(LOADING_LINE))
                self.assertIsNone(page.eval("document.querySelector('.frame')"))
                # The page has given the download up: the browser has closed its connection.
                wait_until(lambda: site.held.given_up, WAIT, "the stalled connection closed")
                self.assertEqual(site.held.given_up, [f"/{file}" for file in faults])
                site.faults.clear()
                start_again(self, page)

    def test_a_page_opened_from_a_file_says_how_to_serve_it(self):
        name = PROGRAM.removeprefix("quorvel-")
        browser = Browser()
        self.addCleanup(browser.close)
        page = browser.new_page(f"file://{os.path.abspath(SITE)}/{name}.html")
        line = page.wait_for(SHOWN_LINE, WAIT)
        self.assertEqual(line, "This page must be served, not opened from a file: run"
                         f" scripts/web in Quorvel's source folder and open"
                         f" http://127.0.0.1:8000/{name}.html")
        self.assertIsNone(page.eval("document.querySelector('.frame')"))


class InstalledPage(unittest.TestCase):
    """The page as an app: installable by the browser's own checks, and
    starting with no network once it has been loaded."""

    def test_the_page_installs_and_starts_again_offline(self):
        name = PROGRAM.removeprefix("quorvel-")
        with served(SITE) as (site, browser):
            page = browser.new_page(f"{site.origin}/{name}.html")
            page.wait_for("window.quorvel && quorvel.frames > 2", WAIT)
            page.wait_for("navigator.serviceWorker.getRegistration()"
                          ".then((r) => r !== undefined && r.active !== null)", WAIT)
            found = page.send("Page.getAppManifest")
            self.assertEqual(found["errors"], [])
            self.assertEqual(found["url"], f"{site.origin}/{name}.webmanifest")
            manifest = found["manifest"]
            self.assertEqual(manifest["name"], f"Quorvel {name.capitalize()}")
            self.assertEqual(manifest["startUrl"], f"{site.origin}/{name}.html")
            self.assertTrue(manifest["display"].lower().endswith("standalone"), manifest["display"])
            # Each icon is there, a PNG as large as it says or the program's own SVG.
            for icon in manifest["icons"]:
                with self.subTest(icon=icon["url"]):
                    head = page.eval(f"""fetch('{icon["url"]}').then((r) => r.arrayBuffer())
                        .then((b) => {{ const v = new DataView(b);
                                       return [[...new Uint8Array(b.slice(0, 4))],
                                               v.getUint32(16), v.getUint32(20)]; }})""")
                    if icon["type"] == "image/png":
                        size = [int(n) for n in icon["sizes"].split("x")]
                        self.assertEqual(head, [list(b"\x89PNG"), *size])
                    else:
                        self.assertEqual(icon["url"], f"{site.origin}/{PROGRAM}.svg")
                        self.assertEqual(head[0], list(b"<?xm"))
            self.assertEqual(page.send("Page.getInstallabilityErrors")["installabilityErrors"], [])

            # No network, and nothing serves at the origin any more: the page
            # loads again and its program runs, and so does the index.
            page.send("Network.enable")
            page.send("Network.emulateNetworkConditions",
                      {"offline": True, "latency": 0, "downloadThroughput": -1,
                       "uploadThroughput": -1})
            site.close()
            page.reload()
            page.wait_for(f"location.pathname === '/{name}.html'"
                          " && window.quorvel && quorvel.frames > 2", WAIT)
            self.assertIsNone(page_line(page))
            page.navigate(f"{site.origin}/index.html")
            page.wait_for("location.pathname === '/index.html'"
                          " && document.readyState === 'complete'", WAIT)
            self.assertEqual(page.eval("document.title"), "Quorvel")


if __name__ == "__main__":
    runner.main(__doc__, SITE=runner.path, PROGRAM=str)
