# SPDX-License-Identifier: MIT
"""Reads the PNG files the tests meet as Pictures: 8-bit RGB or RGBA, not
interlaced, as weston-screenshooter, grim and quorvel-replay write them,
through the build's own reader (data/icons/png_reader.py); the alpha channel
is dropped.
"""

from pictures import Picture
# The reader is the build's, beside the icon tool that uses it too (data/icons,
# on the tests' PYTHONPATH).
from png_reader import PngError, decode_rows  # noqa: F401


def decode_png(data):
    """The Picture in a PNG file's bytes."""
    width, height, step, pels = decode_rows(data)
    if step == 4:
        # Drop alpha: every fourth byte.
        rgb = bytearray(width * height * 3)
        rgb[0::3] = pels[0::4]
        rgb[1::3] = pels[1::4]
        rgb[2::3] = pels[2::4]
        pels = rgb
    return Picture.from_rgb(width, height, pels)


def read_png(path):
    """The Picture in a PNG file."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        return decode_png(data)
    except PngError as error:
        raise PngError("%s: %s" % (path, error)) from None
