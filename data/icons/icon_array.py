#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns PNG pictures into the body of a C++ array of uint32_t in the layout
of the X11 window icon property (_NET_WM_ICON): for each picture its width,
its height, then width x height pels 0xAARRGGBB, rows top first.

    icon_array.py OUTPUT.inc PICTURE.png ...

Reads the 8-bit RGB and RGBA PNGs that rsvg-convert writes (not interlaced)
through png_reader.py beside it, with the standard library only, so that the
programs need no PNG library.
The output is written to a temporary file and renamed into place."""

import os
import sys

from png_reader import PngError, decode_rows


def read_png(path):
    """(width, height, [0xAARRGGBB ...]) of one PNG file."""
    with open(path, "rb") as f:
        data = f.read()
    width, height, step, rows = decode_rows(data)
    pels = []
    for i in range(0, len(rows), step):
        r, g, b = rows[i], rows[i + 1], rows[i + 2]
        a = rows[i + 3] if step == 4 else 0xFF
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
        except (OSError, PngError) as e:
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
