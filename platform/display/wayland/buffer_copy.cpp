// SPDX-License-Identifier: MIT
#include "platform/display/wayland/buffer_copy.h"

#include <algorithm>

namespace platform::wayland {

// The rectangle's right and top edges are exclusive, so an empty one touches nothing. With height
// 10, framebuffer row 0 is buffer row 9. The OR leaves the colour bits alone, so setting a pel
// twice does no harm.
void setOpaque(uint32_t* top, ptrdiff_t rowPels, LONG height, const RECTL& rect) {
    for (LONG y = rect.yBottom; y < rect.yTop; ++y) {
        uint32_t* row = top + (height - 1 - y) * rowPels;
        for (LONG x = rect.xLeft; x < rect.xRight; ++x) row[x] |= 0xFF000000u;
    }
}

// One offset serves both buffers, so they must share rowPels and height. Pels are copied whole, X
// byte included.
void copyRect(const uint32_t* fromTop, uint32_t* toTop, ptrdiff_t rowPels, LONG height,
              const RECTL& rect) {
    const LONG width = rect.xRight - rect.xLeft;
    for (LONG y = rect.yBottom; y < rect.yTop; ++y) {
        const ptrdiff_t at = (height - 1 - y) * rowPels + rect.xLeft;
        std::copy_n(fromTop + at, width, toTop + at);
    }
}

// Builds one buffer row per framebuffer row, then repeats it. With scale 2 and height 20, row 0
// fills buffer rows 18 and 19, and row 9 fills rows 0 and 1.
void copyScaledUp(const Framebuffer& fb, const RECTL& rect, int32_t scale, uint32_t* top,
                  ptrdiff_t rowPels, LONG height) {
    const ptrdiff_t left = static_cast<ptrdiff_t>(rect.xLeft) * scale;
    const ptrdiff_t width = static_cast<ptrdiff_t>(rect.xRight - rect.xLeft) * scale;
    for (LONG y = rect.yBottom; y < rect.yTop; ++y) {
        // Framebuffer row y is the block of buffer rows from this one down.
        uint32_t* first = top + (height - (y + 1) * scale) * rowPels;
        const uint32_t* from = fb.row(y);
        uint32_t* to = first + left;
        for (LONG x = rect.xLeft; x < rect.xRight; ++x) {
            // fill_n returns the end of the block it wrote, which is where the next pel's block
            // starts.
            to = std::fill_n(to, scale, from[x] | 0xFF000000u);
        }
        // The first row is already widened and opaque, so the other scale - 1 rows are plain
        // copies; at scale 1 there are none.
        for (int32_t k = 1; k < scale; ++k)
            std::copy_n(first + left, width, first + k * rowPels + left);
    }
}

// Entries aren't checked against the buffer here, so each must lie inside it. A pel listed twice
// ends up the same.
void setOpaquePels(uint32_t* top, ptrdiff_t rowPels, LONG height, const uint32_t* entries,
                   size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const LONG x = WrittenPels::xOf(entries[i]);
        const LONG y = WrittenPels::yOf(entries[i]);
        top[(height - 1 - y) * rowPels + x] |= 0xFF000000u;
    }
}

// Touches only the listed pels; the rest of the target keeps what it held.
void copyPels(const uint32_t* fromTop, uint32_t* toTop, ptrdiff_t rowPels, LONG height,
              const uint32_t* entries, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const LONG x = WrittenPels::xOf(entries[i]);
        const LONG y = WrittenPels::yOf(entries[i]);
        const ptrdiff_t at = (height - 1 - y) * rowPels + x;
        toTop[at] = fromTop[at];
    }
}

}  // namespace platform::wayland
