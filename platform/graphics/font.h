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

#include "platform/pm.h"

namespace platform::font {

constexpr LONG CELL_WIDTH = 8;
constexpr LONG CELL_HEIGHT = 13;
constexpr LONG ASCENT = 11;
constexpr LONG DESCENT = CELL_HEIGHT - ASCENT;

// The CELL_HEIGHT rows of the character's glyph, top row first; bit 7 of a
// row is the leftmost pel of the cell.
const uint8_t* glyphRows(unsigned char c);

}  // namespace platform::font
