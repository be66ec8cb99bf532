#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns PNG pictures into the body of a C++ array of uint32_t in the layout
of the X11 window icon property (_NET_WM_ICON): for each picture its width,
its height, then width x height pels 0xAARRGGBB, rows top first.

    icon_array.py OUTPUT.inc PICTURE.png ...

Reads the 8-bit RGB and RGBA PNGs that rsvg-convert writes (not interlaced),
with the standard library only, so that the programs need no PNG library.
The output is written to a temporary file and renamed into place."""

import os
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class PictureError(Exception):
    pass


def chunks(data):
    pos = len(PNG_SIGNATURE)
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise PictureError("truncated chunk")
        yield kind, body
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bpp):
    """The scanlines without their filter bytes, as one bytearray."""
    stride = width * bpp
    out = bytearray(stride * height)
    prev = bytearray(stride)
    pos = 0
    for y in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if len(line) != stride:
            raise PictureError("truncated picture data")
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 0xFF
            elif kind == 4:
                line[x] = (line[x] + paeth(a, b, c)) & 0xFF
            elif kind != 0:
                raise PictureError("unknown filter %d" % kind)
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return out


def read_png(path):
    """(width, height, [0xAARRGGBB ...]) of one PNG file."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(PNG_SIGNATURE):
        raise PictureError("not a PNG file")
    header = None
    compressed = bytearray()
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    if header is None:
        raise PictureError("no header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise PictureError("only 8-bit RGB or RGBA, not interlaced, is read")
    bpp = 4 if colour == 6 else 3
    rows = unfilter(zlib.decompress(bytes(compressed)), width, height, bpp)
    pels = []
    for i in range(0, len(rows), bpp):
        r, g, b = rows[i], rows[i + 1], rows[i + 2]
        a = rows[i + 3] if bpp == 4 else 0xFF
        pels.append(a << 24 | r << 16 | g << 8 | b)
    return width, height, pels


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("usage: icon_array.py OUTPUT.inc PICTURE.png ...\n")
        return 2
    output, pictures = argv[1], argv[2:]
    lines = []
    for path in pictures:
        try:
            width, height, pels = read_png(path)
        except (OSError, PictureError, zlib.error) as e:
            sys.stderr.write("icon_array.py: %s: %s\n" % (path, e))
            return 1
        lines.append("// %s: %d x %d" % (os.path.basename(path), width, height))
        lines.append("%du, %du," % (width, height))
        for y in range(height):
            row = pels[y * width:(y + 1) * width]
            lines.append(", ".join("0x%08Xu" % p for p in row) + ",")
    temporary = output + ".tmp"
    with open(temporary, "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
