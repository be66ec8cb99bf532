# SPDX-License-Identifier: MIT
"""Reads 8-bit RGB and RGBA PNG pictures, not interlaced, with the standard
library only: the ones rsvg-convert writes for the window icon, and the
screenshots the tests compare (weston-screenshooter, grim, quorvel-replay).
The build's icon_array.py and the tests' png.py both read through it.
"""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


class PngError(Exception):
    pass


def _add_bytes(a, b):
    """a + b byte by byte, modulo 256, over two equal-length byte strings."""
    n = len(a)
    low = int.from_bytes(b"\x7f" * n, "big")
    high = int.from_bytes(b"\x80" * n, "big")
    x = int.from_bytes(a, "big")
    y = int.from_bytes(b, "big")
    return bytearray((((x & low) + (y & low)) ^ ((x ^ y) & high)).to_bytes(n, "big"))


def _unfilter(raw, width, height, step):
    """The scanlines without their filter bytes, as one bytearray."""
    stride = width * step
    if len(raw) < (stride + 1) * height:
        raise PngError("truncated picture data")
    out = bytearray(stride * height)
    prev = bytearray(stride)
    pos = 0
    for y in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind == 1:
            for i in range(step, stride):
                line[i] = (line[i] + line[i - step]) & 0xFF
        elif kind == 2:
            line = _add_bytes(line, prev)
        elif kind == 3:
            for i in range(stride):
                left = line[i - step] if i >= step else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - step] if i >= step else 0
                b = prev[i]
                c = prev[i - step] if i >= step else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        elif kind != 0:
            raise PngError("bad PNG filter %d" % kind)
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return out


def decode_rows(data):
    """(width, height, step, pels) of a PNG file's bytes: step is 3 (R, G, B)
    or 4 (R, G, B, A) bytes a pel, pels the rows top first."""
    if data[:8] != SIGNATURE:
        raise PngError("not a PNG")
    pos, idat, header = 8, bytearray(), None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise PngError("truncated chunk")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise PngError("no header")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace:
        raise PngError("unexpected PNG format %d/%d" % (depth, colour_type))
    step = 3 if colour_type == 2 else 4
    try:
        raw = zlib.decompress(bytes(idat))
    except zlib.error as error:
        raise PngError("bad picture data: %s" % error) from None
    return width, height, step, _unfilter(raw, width, height, step)
