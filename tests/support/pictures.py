# SPDX-License-Identifier: MIT
"""What the tests read in a picture of the programs' client, whatever took it
(xwd, weston-screenshooter, grim, the page's canvas, quorvel-replay --png).

A Picture holds pels as 0xRRGGBB, rows top first; the helpers tell where the
stars are and what they look like.
"""

import array
import sys

BLACK = 0x000000
# The eight star colours: white, blue, red, green, yellow, cyan, pink, neutral.
STAR_COLOURS = {0xFFFFFF, 0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xC0C0C0}


class Picture:
    """Pels as 0xRRGGBB, pel(x, y) with y downward."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows  # list of lists of 0xRRGGBB

    @classmethod
    def from_rgb(cls, width, height, rgb):
        """From three bytes a pel (red, green, blue), rows top first."""
        if len(rgb) != 3 * width * height:
            raise ValueError("%d bytes for %d x %d pels" % (len(rgb), width, height))
        words = bytearray(4 * width * height)  # 0x00RRGGBB, big-endian
        words[1::4] = rgb[0::3]
        words[2::4] = rgb[1::3]
        words[3::4] = rgb[2::3]
        pels = array.array("I")
        if pels.itemsize != 4:
            pels = array.array("L")
        pels.frombytes(bytes(words))
        if sys.byteorder == "little":
            pels.byteswap()
        rows = [pels[y * width:(y + 1) * width].tolist() for y in range(height)]
        return cls(width, height, rows)

    def __eq__(self, other):
        return (isinstance(other, Picture)
                and (self.width, self.height) == (other.width, other.height)
                and self.rows == other.rows)

    def pel(self, x, y):
        return self.rows[y][x]

    def pel_up(self, x, y):
        """The pel at client coordinates with y upward."""
        return self.rows[self.height - 1 - y][x]

    def crop(self, left, top, width, height):
        rows = [row[left:left + width] for row in self.rows[top:top + height]]
        return Picture(width, height, rows)

    def colours(self):
        """How many pels of each colour."""
        seen = {}
        for row in self.rows:
            for p in row:
                seen[p] = seen.get(p, 0) + 1
        return seen

    def lit(self):
        """(x, y upward) of every pel that is not black."""
        return [(x, self.height - 1 - y) for y, row in enumerate(self.rows)
                for x, p in enumerate(row) if p != BLACK]

    def differences(self, other):
        """(x, y downward) of the pels that differ from those of a picture of the same size."""
        return [(x, y) for y in range(min(self.height, other.height))
                for x in range(min(self.width, other.width))
                if self.rows[y][x] != other.rows[y][x]]


# Stars move at most 10 pels per tick along each axis: four ticks after a
# click every star still has pels within 40 pels of the click point.
NEAR = 40


def lit_near(shot, x, y_up, radius=NEAR):
    """Non-black pels within radius (both axes) of the client pel, and their colours."""
    count, colours = 0, set()
    for yy in range(max(0, y_up - radius), min(shot.height, y_up + radius + 1)):
        for xx in range(max(0, x - radius), min(shot.width, x + radius + 1)):
            p = shot.pel_up(xx, yy)
            if p != BLACK:
                count += 1
                colours.add(p)
    return count, colours


def lit_beyond(shot, width, height):
    """Whether the shot has lit pels right of width and lit pels below height
    (rows from the top): a client drawn only width x height large has them
    on neither side, whichever corner it is drawn in."""
    right = below = False
    for y in range(shot.height):
        row = shot.rows[y]
        for x in range(shot.width):
            if row[x] != BLACK:
                right = right or x >= width
                below = below or y >= height
    return right and below


def figure_shape(shot):
    """(lit pels, share of lit pels that stand alone, pels with 3+ same-colour neighbours).

    Streaks are lines: runs of pels, each with at most two neighbours of its
    colour. Single-pel stars stand alone. Digits and markers have pels where
    strokes meet, with three or more neighbours of the same colour.
    """
    lit = alone = junctions = 0
    for y in range(shot.height):
        for x in range(shot.width):
            p = shot.pel(x, y)
            if p == BLACK:
                continue
            lit += 1
            same = other = 0
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    if (dx or dy) and 0 <= x + dx < shot.width and 0 <= y + dy < shot.height:
                        q = shot.pel(x + dx, y + dy)
                        if q == p:
                            same += 1
                        elif q != BLACK:
                            other += 1
            if same == 0 and other == 0:
                alone += 1
            if same >= 3:
                junctions += 1
    return lit, (alone / lit if lit else 0.0), junctions


def shows_streaks(shot, stars):
    """The client shows the streaks mode: lines, few lone pels, few junctions."""
    lit, alone, junctions = figure_shape(shot)
    return lit > 0 and alone < 0.5 and junctions < 3 * stars // 5 + 3


def shows_alternate(shot, stars, labels):
    """The client shows the alternate mode: labels (digits and a marker, many
    meeting strokes) or single pels, apart from the odd star that meets another."""
    lit, alone, junctions = figure_shape(shot)
    if labels:
        return junctions >= stars
    return 0 < lit <= stars and alone >= 0.7


def cluster_near(shot, x, y_up, stars):
    """The stars have all just left the client pel: at least one pel a star
    and three colours within NEAR of it."""
    count, colours = lit_near(shot, x, y_up)
    return count >= stars and len(colours) >= 3
