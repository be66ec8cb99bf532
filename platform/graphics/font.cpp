// SPDX-License-Identifier: MIT
// font.cpp: the built-in font.
#include "platform/graphics/font.h"

#include <cstdint>

namespace platform::font {
namespace {
#include "platform/graphics/font_data.inc"
}  // namespace

const uint8_t* glyphRows(unsigned char c) {
    if (c < 32 || c > 126) return BOX_GLYPH;
    return PRINTABLE_GLYPHS[c - 32];
}

}  // namespace platform::font
