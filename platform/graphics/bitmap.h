// SPDX-License-Identifier: MIT
// bitmap.h: the small 1-bit pictures the raster draws, glyphs and markers.
//
// A bitmap is up to eight pels wide and MAX_ROWS high: one byte a row, top
// row first, bit 0 of a row its rightmost pel. Beside its rows it carries
// what is worked out once, when the program is built: the rows that hold set
// pels, the columns they take and how many there are, so that drawing one
// whole skips its empty rows and notes all its pels in one run.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace platform {

struct Bitmap {
    static constexpr size_t MAX_ROWS = 16;
    static constexpr size_t MAX_PELS = 8 * MAX_ROWS;

    const uint8_t* rows = nullptr;
    // The first and last rows with a set pel; none when firstRow > lastRow.
    uint8_t firstRow = 1;
    uint8_t lastRow = 0;
    uint8_t columns = 0;  // the bits set in any row
    uint8_t pels = 0;     // the set bits of all rows
};

constexpr Bitmap bitmapOf(const uint8_t* rows, size_t height) {
    Bitmap b{};
    b.rows = rows;
    bool any = false;
    for (size_t r = 0; r < height && r < Bitmap::MAX_ROWS; ++r) {
        if (rows[r] == 0) continue;
        if (!any) b.firstRow = static_cast<uint8_t>(r);
        any = true;
        b.lastRow = static_cast<uint8_t>(r);
        b.columns = static_cast<uint8_t>(b.columns | rows[r]);
        b.pels = static_cast<uint8_t>(b.pels + std::popcount(rows[r]));
    }
    return b;
}

}  // namespace platform
