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
import socket
import sys
import threading
import time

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
    """Serves the folder, except where the site's faults say otherwise."""

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def __init__(self, *args, faults=None, held=None, **kwargs):
        self.faults = faults
        self.held = held
        super().__init__(*args, **kwargs)

    def send_part(self, path):
        """The answer's headers for the whole file; returns its body."""
        with open(self.translate_path(path), "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return body

    def hold(self):
        """Sends nothing more and keeps the connection open until the
        browser closes it (noted in held.given_up) or the site closes."""
        self.wfile.flush()
        self.close_connection = True
        self.connection.settimeout(0.1)
        while not self.held.closing.is_set():
            try:
                if self.connection.recv(1, socket.MSG_PEEK) == b"":
                    break
            except TimeoutError:
                continue
            except OSError:
                break
            # The browser sends nothing more on a connection whose answer
            # has not ended; whatever it is, it is no request of this one.
            time.sleep(0.1)
        if not self.held.closing.is_set():
            self.held.given_up.append(self.path)

    def do_GET(self):
        path = self.path.split("?")[0]
        fault = next((f for ending, f in self.faults.items() if path.endswith(ending)), None)
        if fault == MISSING:
            self.send_error(404)
        elif fault == DROPPED:
            # The connection ends with no answer, as when it breaks off.
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif fault == STALLED:
            body = self.send_part(path)
            self.wfile.write(body[:len(body) // 2])
            self.hold()
        elif fault == TRICKLED:
            # The first half in pieces, each after a pause, then the rest.
            body = self.send_part(path)
            half = len(body) // 2
            for i in range(TRICKLE_PIECES):
                self.wfile.write(body[half * i // TRICKLE_PIECES:half * (i + 1) // TRICKLE_PIECES])
                self.wfile.flush()
                if self.held.closing.wait(TRICKLE_PAUSE):
                    return
            self.wfile.write(body[half:])
        elif isinstance(fault, tuple):  # (what, with_what): the file, changed
            old, new = fault
            with open(self.translate_path(path), "rb") as f:
                body = f.read().replace(old, new)
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif path == "/blank.html":  # another page of the same origin
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.end_headers()
            self.wfile.write(BLANK)
        else:
            super().do_GET()


# Faults a Site can have for the paths with a given ending.
MISSING = "missing"  # 404 Not Found
DROPPED = "dropped"  # the connection closed with no answer
STALLED = "stalled"  # the headers and half the file, then nothing, the connection kept open
TRICKLED = "trickled"  # the file slowly: pieces of its first half with pauses between them
# The page gives a download up when nothing of it has come for this long
# (seconds); a trickle pauses for less, and takes longer in all.
SILENCE = 20
TRICKLE_PIECES = 6
TRICKLE_PAUSE = 4  # seconds


class Held:
    """The site's stalled answers: the paths whose connection the browser
    closed, and whether the site is closing (every answer then ends)."""

    def __init__(self):
        self.closing = threading.Event()
        self.given_up = []


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A browser that hangs up on an answer (a page reloaded while its
        # files arrive) is no fault of the test's.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


class Site:
    """The folder served on 127.0.0.1 at a port the kernel chooses.

    faults maps path endings to MISSING, DROPPED, STALLED, TRICKLED or
    (bytes, replacement): a file served with every occurrence of the bytes
    replaced. It may be changed while the site serves."""

    def __init__(self, folder, faults=None):
        if not os.path.isfile(os.path.join(folder, "index.html")):
            raise RuntimeError(f"no pages in {folder}: build the web preset first")
        self.faults = dict(faults or {})
        self.held = Held()
        self.server = Server(
            ("127.0.0.1", 0),
            functools.partial(Handler, directory=folder, faults=self.faults, held=self.held))
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"

    def close(self):
        """Stops serving: nothing answers at the origin any more."""
        if self.server is None:
            return
        self.held.closing.set()
        self.server.shutdown()
        self.server.server_close()
        self.server = None


@contextlib.contextmanager
def served(folder, faults=None):
    """The site served from folder and a browser to open its pages: (site,
    browser), both closed on leaving, also when the browser cannot start."""
    site = Site(folder, faults)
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
