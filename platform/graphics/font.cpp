// SPDX-License-Identifier: MIT
// font.cpp: the built-in font.
#include "platform/graphics/font.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::font {
namespace {
#include "platform/graphics/font_data.inc"

constexpr size_t PRINTABLE = std::size(PRINTABLE_GLYPHS);

// The printable characters' glyphs, then the box.
constexpr std::array<Bitmap, PRINTABLE + 1> GLYPHS = [] {
    std::array<Bitmap, PRINTABLE + 1> glyphs{};
    for (size_t i = 0; i < PRINTABLE; ++i) glyphs[i] = bitmapOf(PRINTABLE_GLYPHS[i], CELL_HEIGHT);
    glyphs[PRINTABLE] = bitmapOf(BOX_GLYPH, CELL_HEIGHT);
    return glyphs;
}();

}  // namespace

const Bitmap& glyphOf(unsigned char c) {
    if (c < 32 || c > 126) return GLYPHS[PRINTABLE];
    return GLYPHS[c - 32];
}

}  // namespace platform::font
