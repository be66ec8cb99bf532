// font.cpp: the built-in font and the drawing of character strings.
#include "platform/graphics/font.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/graphics/raster.h"

namespace platform::font {
namespace {
#include "platform/graphics/font_data.inc"
}  // namespace

const uint8_t* glyphRows(unsigned char c) {
    if (c < 32 || c > 126) return BOX_GLYPH;
    return PRINTABLE_GLYPHS[c - 32];
}

}  // namespace platform::font

namespace platform::raster {

using font::ASCENT;
using font::CELL_HEIGHT;
using font::CELL_WIDTH;

RECTL drawString(Framebuffer& fb, POINTL start, const char* text, LONG count, uint32_t rgb) {
    RECTL box{0, 0, 0, 0};
    if (text == nullptr || count <= 0 || fb.width <= 0 || fb.height <= 0) return box;

    // 64-bit positions: a string may start near the end of the coordinate
    // range, where cell and row offsets would overflow 32 bits.
    const int64_t x0 = start.x;
    const int64_t topRowY = int64_t{start.y} + ASCENT - 1;

    // Only the characters whose cells meet the framebuffer are looked at, so
    // a long string far off to the side costs nothing.
    const int64_t firstNeeded = -x0 - (CELL_WIDTH - 1);
    const int64_t kFirst = firstNeeded <= 0 ? 0 : (firstNeeded + CELL_WIDTH - 1) / CELL_WIDTH;
    const int64_t lastSpan = int64_t{fb.width} - 1 - x0;
    if (lastSpan < 0) return box;
    const int64_t kLast = std::min<int64_t>(count - 1, lastSpan / CELL_WIDTH);

    // Glyph rows r whose y = topRowY - r lies inside the framebuffer.
    const int64_t rFirst = std::max<int64_t>(0, topRowY - (fb.height - 1));
    const int64_t rLast = std::min<int64_t>(CELL_HEIGHT - 1, topRowY);
    if (rFirst > rLast) return box;

    int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    for (int64_t k = kFirst; k <= kLast; ++k) {
        const uint8_t* rows = font::glyphRows(static_cast<unsigned char>(text[k]));
        const int64_t cellX = x0 + k * CELL_WIDTH;
        // The columns of this cell that lie inside the framebuffer, as a
        // mask in the glyph rows' bit order (bit 7 the leftmost column).
        unsigned visibleColumns = 0xFFu;
        if (cellX < 0) visibleColumns &= 0xFFu >> (-cellX);
        if (cellX + CELL_WIDTH > fb.width) {
            visibleColumns &= 0xFFu << (cellX + CELL_WIDTH - fb.width);
        }
        for (int64_t r = rFirst; r <= rLast; ++r) {
            unsigned bits = rows[r] & visibleColumns;
            if (bits == 0) continue;
            const LONG y = static_cast<LONG>(topRowY - r);
            uint32_t* row = fb.row(y);
            minX = std::min<int64_t>(minX, cellX + std::countl_zero(static_cast<uint8_t>(bits)));
            maxX = std::max<int64_t>(maxX, cellX + 7 - std::countr_zero(bits));
            minY = std::min<int64_t>(minY, y);
            maxY = std::max<int64_t>(maxY, y);
            for (; bits != 0; bits &= bits - 1) row[cellX + 7 - std::countr_zero(bits)] = rgb;
        }
    }
    if (minX > maxX) return box;
    return RECTL{static_cast<LONG>(minX), static_cast<LONG>(minY), static_cast<LONG>(maxX + 1),
                 static_cast<LONG>(maxY + 1)};
}

}  // namespace platform::raster
