// SPDX-License-Identifier: MIT
// font.h: the built-in 1-bit font of the presentation space.
//
// One fixed-pitch font: every character cell is CELL_WIDTH pels wide and
// CELL_HEIGHT pels high, ASCENT rows at and above the baseline and DESCENT
// rows below it. Printable ASCII (32 to 126) has its own glyph; every other
// byte shows the same dotted box, so that a stray byte is visible rather than
// silently lost. drawString (raster.h) writes only the glyphs' set pels:
// the background stays as it was.
#pragma once

#include <cstdint>

#include "platform/graphics/bitmap.h"
#include "platform/pm.h"

namespace platform::font {

constexpr LONG CELL_WIDTH = 8;
constexpr LONG CELL_HEIGHT = 13;
constexpr LONG ASCENT = 11;
constexpr LONG DESCENT = CELL_HEIGHT - ASCENT;
static_assert(CELL_WIDTH == 8 && CELL_HEIGHT <= LONG{Bitmap::MAX_ROWS});

// The character's glyph: its CELL_HEIGHT rows, top row first, bit 7 of a row
// the leftmost pel of the cell.
const Bitmap& glyphOf(unsigned char c);

}  // namespace platform::font
