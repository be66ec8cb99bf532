# SPDX-License-Identifier: MIT
"""The behaviour suite's driver for the page: the program's page in headless
chromium, its clock fixed (?fixed-clock=SEED), so that each picture of the
client is taken after a tick of the test's own and a moment after a press is
exact whatever the machine's load. Presses are real mouse events through the
canvas; the close request is the frame's close control.

    setting: the folder of the built pages
"""

import contextlib
import os

from pages import canvas_picture, served

WAIT = 10  # seconds for anything the page should do soon
SEED = 1797621558


class Driver:
    has_pointer = True
    has_signals = False
    has_descriptors = False

    def __init__(self, program, setting):
        self.program = os.path.basename(program)
        self.folder = setting
        self.site = self.browser = None
        self.open_site = contextlib.ExitStack()

    def open(self):
        self.site, self.browser = self.open_site.enter_context(served(self.folder))

    def close(self):
        self.open_site.close()

    def launch(self):
        name = self.program.removeprefix("quorvel-")
        page = self.browser.new_page(f"{self.site.origin}/{name}.html?fixed-clock={SEED}")
        try:
            page.wait_for("window.quorvel && quorvel.waiting && quorvel.frames > 0", WAIT)
            page.eval("window.addEventListener('contextmenu',"
                      " (e) => { window.menuRefused = e.defaultPrevented; })")
        except BaseException:
            page.close()
            raise
        return page

    def stop(self, page):
        page.close()

    def client(self, page):
        """The canvas after the next tick."""
        page.eval("quorvel.tick(); true")
        return canvas_picture(page)

    def click(self, page, x, y_up, button):
        left, top, _, height = page.eval(
            "(() => { const r = document.querySelector('.frame canvas')"
            ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
        page.eval("window.menuRefused = undefined")
        page.click(left + x + 0.5, top + (height - 1 - y_up) + 0.5,
                   "left" if button == 1 else "right")
        if button == 2 and page.eval("window.menuRefused") is not True:
            raise AssertionError("the right button opened the browser's context menu")

    def clients_after_click(self, page, x, y_up, button, frames):
        self.click(page, x, y_up, button)
        for _ in range(frames):  # a frame at each tick of the test's own
            yield self.client(page)

    def close_requests(self):
        def close_control(page):
            box = page.eval("(() => { const r = document.querySelector('.frame .close')"
                            ".getBoundingClientRect();"
                            " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
            page.click(*box)
        return [("close control", close_control)]

    def wait_exit(self, page, timeout):
        try:
            page.wait_for("quorvel.exitStatus !== null", timeout)
        except AssertionError:
            return None
        return page.eval("quorvel.exitStatus")

    def errors(self, page):
        return ""

    def check_ended(self, page, status):
        """The page says that the program has ended, and the frame is gone."""
        if page.eval("document.querySelector('.frame')") is not None:
            raise AssertionError("the frame is still on the page")
        if page.eval("quorvel.exitStatus") != status:
            raise AssertionError(f"the exit status is {page.eval('quorvel.exitStatus')}")
        text = page.eval("document.getElementById('ended').textContent")
        if status == 1 and text != "The window was closed. Start it again":
            raise AssertionError("after a close the page says: " + text)
        if not page.eval("!document.getElementById('ended').hidden"):
            raise AssertionError("the page hides its end")

    def losses(self):
        return []

    def absent_window_systems(self):
        return []
