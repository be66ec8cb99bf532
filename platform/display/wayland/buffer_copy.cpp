// SPDX-License-Identifier: MIT
#include "platform/display/wayland/buffer_copy.h"

#include <algorithm>

namespace platform::wayland {

namespace {

// Writes and copies pels in shown buffers, which hold their top row first while callers pass y
// upward. Each function finds its rows through bufferRow, so the flip is made in one place.
// Nothing here clips or checks: rectangles and entries must already lie inside the buffer. OPAQUE
// is ORed in, so the colour bits stay as they are.
constexpr uint32_t OPAQUE = 0xFF000000u;

// Where framebuffer row y lies in a buffer of the given height, top row first.
template <typename Pel>
Pel* bufferRow(Pel* top, ptrdiff_t rowPels, LONG height, LONG y) {
    return top + rowFromTop(y, height) * rowPels;
}

}  // namespace

void setOpaque(uint32_t* top, ptrdiff_t rowPels, LONG height, const Rect& rect) {
    for (LONG y = rect.bottom; y < rect.top; ++y) {
        uint32_t* row = bufferRow(top, rowPels, height, y);
        for (LONG x = rect.left; x < rect.right; ++x) row[x] |= OPAQUE;
    }
}

void copyRect(const uint32_t* fromTop, uint32_t* toTop, ptrdiff_t rowPels, LONG height,
              const Rect& rect) {
    for (LONG y = rect.bottom; y < rect.top; ++y) {
        std::copy_n(bufferRow(fromTop, rowPels, height, y) + rect.left, rect.width(),
                    bufferRow(toTop, rowPels, height, y) + rect.left);
    }
}

// Fills the top row of each block pel by pel, then copies that row to the scale - 1 rows below it.
// With scale 2 and height 6, framebuffer row 0 covers upward rows 0 and 1: first is buffer row 4,
// and k = 1 fills row 5.
void copyScaledUp(const Framebuffer& fb, const Rect& rect, int32_t scale, uint32_t* top,
                  ptrdiff_t rowPels, LONG height) {
    const ptrdiff_t left = static_cast<ptrdiff_t>(rect.left) * scale;
    const ptrdiff_t width = static_cast<ptrdiff_t>(rect.width()) * scale;
    for (LONG y = rect.bottom; y < rect.top; ++y) {
        // Framebuffer row y is buffer rows y * scale to (y + 1) * scale - 1
        // upward: the block from the highest of them down.
        uint32_t* first = bufferRow(top, rowPels, height, (y + 1) * scale - 1);
        uint32_t* to = first + left;
        for (LONG x = rect.left; x < rect.right; ++x) {
            to = std::fill_n(to, scale, fb.rgbAt(x, y) | OPAQUE);
        }
        for (int32_t k = 1; k < scale; ++k)
            std::copy_n(first + left, width, first + k * rowPels + left);
    }
}

// An entry may occur twice, since setting the same bits again changes nothing.
void setOpaquePels(uint32_t* top, ptrdiff_t rowPels, LONG height, const uint32_t* entries,
                   size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const LONG x = WrittenPels::xOf(entries[i]);
        bufferRow(top, rowPels, height, WrittenPels::yOf(entries[i]))[x] |= OPAQUE;
    }
}

// The X byte is copied along with the colour, so a pel made opaque in the source needs no second
// pass.
void copyPels(const uint32_t* fromTop, uint32_t* toTop, ptrdiff_t rowPels, LONG height,
              const uint32_t* entries, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const LONG x = WrittenPels::xOf(entries[i]);
        const LONG y = WrittenPels::yOf(entries[i]);
        bufferRow(toTop, rowPels, height, y)[x] = bufferRow(fromTop, rowPels, height, y)[x];
    }
}

}  // namespace platform::wayland
