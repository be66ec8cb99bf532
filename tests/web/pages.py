# SPDX-License-Identifier: MIT
"""The built pages served on 127.0.0.1, a browser, and reading the canvas.

The pages come from the web preset's folder of static files; tests open them
in one headless chromium (cdp.Browser) per test process.
"""

import base64
import contextlib
import functools
import http.server
import os
import threading

from cdp import Browser  # noqa: F401
from pictures import Picture
from png import read_png  # noqa: F401

BLANK = b"<!doctype html><title>blank</title>"

# The client's pels as 0xRRGGBB words, rows top first, with the canvas size.
CANVAS_PELS = """(() => {
  const c = document.querySelector('.frame canvas');
  if (!c || c.width === 0 || c.height === 0) return null;
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const rgb = new Uint8Array(c.width * c.height * 3);
  for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
    rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2];
  }
  let s = '';
  for (let i = 0; i < rgb.length; i += 0x8000)
    s += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
  return {width: c.width, height: c.height, rgb: btoa(s)};
})()"""


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def __init__(self, *args, hidden=(), **kwargs):
        self.hidden = hidden
        super().__init__(*args, **kwargs)

    def do_GET(self):
        if self.path.split("?")[0].endswith(self.hidden):
            self.send_error(404)
            return
        if self.path.startswith("/blank.html"):  # another page of the same origin
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.end_headers()
            self.wfile.write(BLANK)
            return
        super().do_GET()


class Site:
    """The folder served on 127.0.0.1 at a port the kernel chooses."""

    def __init__(self, folder, hidden=()):
        """hidden: endings of paths answered with 404 Not Found."""
        if not os.path.isfile(os.path.join(folder, "index.html")):
            raise RuntimeError(f"no pages in {folder}: build the web preset first")
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=folder, hidden=tuple(hidden)))
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


@contextlib.contextmanager
def served(folder, hidden=()):
    """The site served from folder and a browser to open its pages: (site,
    browser), both closed on leaving, also when the browser cannot start."""
    site = Site(folder, hidden)
    try:
        browser = Browser()
        try:
            yield site, browser
        finally:
            browser.close()
    finally:
        site.close()


def canvas_picture(page):
    value = page.eval(CANVAS_PELS)
    if value is None:
        return None
    return Picture.from_rgb(value["width"], value["height"], base64.b64decode(value["rgb"]))
