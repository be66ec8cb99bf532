#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The tests' PNG reader against pictures filtered each way a writer may
choose (none, sub, up, average, Paeth, and a mix per row), in RGB and RGBA,
and against files it must refuse. Every display's screenshots go through it:
a wrong pel here is a wrong verdict there."""

import random
import struct
import unittest
import zlib

from png import PngError, decode_png
import runner


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def filtered(kind, line, prev, step):
    """The row as a writer filters it: each byte less its prediction."""
    out = bytearray()
    for i, value in enumerate(line):
        a = line[i - step] if i >= step else 0
        b = prev[i]
        c = prev[i - step] if i >= step else 0
        guess = [0, a, b, (a + b) >> 1, paeth(a, b, c)][kind]
        out.append((value - guess) & 0xFF)
    return bytes([kind]) + bytes(out)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(
        ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def encode(width, height, pels, colour_type, kinds):
    """A PNG of the pels (bytes, rows top first), row y filtered with kinds[y]."""
    step = 3 if colour_type == 2 else 4
    stride = width * step
    raw, prev = bytearray(), bytes(stride)
    for y in range(height):
        line = pels[y * stride:(y + 1) * stride]
        raw += filtered(kinds[y % len(kinds)], line, prev, step)
        prev = line
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    body = zlib.compress(bytes(raw))
    # The data split over two IDAT chunks, as writers may.
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", body[:5])
            + chunk(b"IDAT", body[5:]) + chunk(b"IEND", b""))


class Filters(unittest.TestCase):
    def test_every_filter_gives_back_the_pels(self):
        rng = random.Random(7)
        width, height = 9, 6
        cases = [("none", [0]), ("sub", [1]), ("up", [2]), ("average", [3]), ("Paeth", [4]),
                 ("a mix per row", [0, 1, 2, 3, 4, 2])]
        for colour_type, step in ((2, 3), (6, 4)):
            pels = bytes(rng.randrange(256) for _ in range(width * height * step))
            expected = [[int.from_bytes(pels[(y * width + x) * step:(y * width + x) * step + 3],
                                        "big") for x in range(width)] for y in range(height)]
            for name, kinds in cases:
                with self.subTest(name, colour_type=colour_type):
                    picture = decode_png(encode(width, height, pels, colour_type, kinds))
                    self.assertEqual((picture.width, picture.height), (width, height))
                    self.assertEqual(picture.rows, expected)


class Refused(unittest.TestCase):
    def test_what_it_cannot_read_is_an_error(self):
        good = encode(4, 3, bytes(36), 2, [0])
        palette = good.replace(struct.pack(">IIBBBBB", 4, 3, 8, 2, 0, 0, 0),
                               struct.pack(">IIBBBBB", 4, 3, 8, 3, 0, 0, 0))
        cases = [("not a PNG", b"GIF89a" + good[6:]),
                 ("a palette", palette),
                 ("a chunk cut short", good[:40]),
                 ("rows missing", encode(4, 3, bytes(36), 2, [0]).replace(
                     struct.pack(">II", 4, 3), struct.pack(">II", 4, 9), 1))]
        for name, data in cases:
            with self.subTest(name):
                with self.assertRaises((PngError, zlib.error)):
                    decode_png(data)


if __name__ == "__main__":
    runner.main(__doc__)
