# SPDX-License-Identifier: MIT
"""The built pages served on 127.0.0.1, a browser, and reading the canvas.

The pages come from the web preset's folder of static files; tests open them
in one headless chromium (cdp.Browser) per test process.
"""

import base64
import functools
import http.server
import os
import struct
import sys
import threading
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser  # noqa: E402,F401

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


class Picture:
    """Pels as 0xRRGGBB, rows top first."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pel(self, x, row):
        i = 3 * (row * self.width + x)
        return (self.rgb[i] << 16) | (self.rgb[i + 1] << 8) | self.rgb[i + 2]

    def colours(self):
        return {self.pel(x, y) for y in range(self.height) for x in range(self.width)}

    def lit(self):
        """(x, y upward) of every pel that is not black."""
        out = []
        for row in range(self.height):
            for x in range(self.width):
                i = 3 * (row * self.width + x)
                if self.rgb[i] | self.rgb[i + 1] | self.rgb[i + 2]:
                    out.append((x, self.height - 1 - row))
        return out


def canvas_picture(page):
    value = page.eval(CANVAS_PELS)
    if value is None:
        return None
    return Picture(value["width"], value["height"], base64.b64decode(value["rgb"]))


def read_png(path):
    """An 8-bit RGB or RGBA PNG without interlacing, as quorvel-replay writes it."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"{path}: not 8-bit RGB")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, before = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = before[i]
            c = before[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        before = line
    rgb = bytearray()
    for line in rows:
        if step == 3:
            rgb += line
        else:
            for i in range(0, len(line), 4):
                rgb += line[i:i + 3]
    return Picture(width, height, bytes(rgb))
