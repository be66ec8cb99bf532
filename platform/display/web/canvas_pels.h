// SPDX-License-Identifier: MIT
// canvas_pels.h: the page's canvas pels, made from the framebuffer's changed
// rectangles.
//
// This is the one place where the platform's y-upward rows meet the canvas's
// y-downward ones. The canvas keeps its pels top row first, four bytes R, G,
// B, A each (the layout of the browser's ImageData), opaque. The framebuffer's
// row 0 is the client's bottom row, which is the canvas's last row, so the
// framebuffer is anchored at the canvas's lower-left corner whatever the two
// sizes are (they differ for a moment after the user has sized the frame):
// each rectangle is cut to what both hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/rect.h"
#include "platform/pm.h"

namespace platform::web {

class CanvasPels {
public:
    // A canvas of this size, all black; sizes below zero count as zero.
    void resize(LONG width, LONG height);
    LONG width() const { return width_; }
    LONG height() const { return height_; }
    // Bytes R, G, B, A of each pel, rows top first.
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(pels_.data()); }
    // Pel x of row y (downward) as 0x00RRGGBB, for tests.
    uint32_t rgbAt(LONG x, LONG row) const;

    // Copies the given framebuffer rectangles (y upward, right and top
    // exclusive, inside the framebuffer) as far as they lie in the canvas,
    // and appends to changed the canvas rectangles that changed, their rows
    // counted from the top (Rect::flipped). Empty rectangles and those wholly
    // off the canvas give none.
    void copy(const Framebuffer& fb, const Rect* rects, size_t count, std::vector<Rect>& changed);

private:
    LONG width_ = 0;
    LONG height_ = 0;
    // One word per pel whose bytes in memory are R, G, B, A: 0xAABBGGRR on a
    // little-endian machine, which WebAssembly always is.
    std::vector<uint32_t> pels_;
};

}  // namespace platform::web
