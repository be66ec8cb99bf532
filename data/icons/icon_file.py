#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns PNG pictures into one Windows icon file (.ico), for the programs'
resources: each picture below 256 pels a side as a 32-bit bitmap with its
alpha (and the mask that older readers take), the 256 pels one as the PNG
itself, as Windows keeps its large icons.

    icon_file.py OUTPUT.ico PICTURE.png ...

Standard library only (png_reader.py, through icon_array.py's read_png). The output is
written to a temporary file and renamed into place."""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from icon_array import read_png  # noqa: E402
from png_reader import PngError  # noqa: E402

LARGE = 256


def bitmap_entry(width, height, pels):
    """A BITMAPINFOHEADER, the pels bottom row first as BGRA, and the AND mask
    (1 where the pel is fully transparent), its rows padded to 32 bits."""
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    mask_stride = (width + 31) // 32 * 4
    for y in range(height - 1, -1, -1):
        row = pels[y * width:(y + 1) * width]
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            colour += struct.pack("<I", p)  # 0xAARRGGBB is B, G, R, A in memory
            if p >> 24 == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("usage: icon_file.py OUTPUT.ico PICTURE.png ...\n")
        return 2
    output, pictures = argv[1], argv[2:]
    entries = []
    for path in pictures:
        try:
            width, height, pels = read_png(path)
            if width > LARGE or height > LARGE:
                raise PngError("larger than %d pels" % LARGE)
            if width == LARGE:
                with open(path, "rb") as f:
                    body = f.read()
            else:
                body = bitmap_entry(width, height, pels)
        except (OSError, PngError, zlib.error) as e:
            sys.stderr.write("icon_file.py: %s: %s\n" % (path, e))
            return 1
        entries.append((width, height, body))
    data = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for width, height, body in entries:
        # 0 stands for 256.
        data += struct.pack("<BBBBHHII", width % LARGE, height % LARGE, 0, 0, 1, 32,
                            len(body), offset)
        offset += len(body)
    for _, _, body in entries:
        data += body
    temporary = output + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
