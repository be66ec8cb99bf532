// SPDX-License-Identifier: MIT
// Framebuffer rectangles into the canvas's RGBA rows, top row first.
#include "platform/display/web/canvas_pels.h"

#include <algorithm>
#include <bit>

namespace platform::web {

namespace {

static_assert(std::endian::native == std::endian::little,
              "canvas words are written as little-endian R, G, B, A bytes");

constexpr uint32_t OPAQUE = 0xFF000000u;

// 0x00RRGGBB to the word whose bytes are R, G, B, 0xFF.
inline uint32_t canvasWord(uint32_t rgb) {
    return OPAQUE | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

}  // namespace

void CanvasPels::resize(LONG width, LONG height) {
    width_ = std::max<LONG>(width, 0);
    height_ = std::max<LONG>(height, 0);
    pels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), OPAQUE);
}

uint32_t CanvasPels::rgbAt(LONG x, LONG row) const {
    const uint32_t word = pels_[static_cast<size_t>(row) * width_ + x];
    return ((word & 0xFFu) << 16) | (word & 0xFF00u) | ((word >> 16) & 0xFFu);
}

void CanvasPels::copy(const Framebuffer& fb, const RECTL* rects, size_t count,
                      std::vector<CanvasRect>& changed) {
    const LONG width = std::min(fb.width, width_);
    const LONG height = std::min(fb.height, height_);
    for (size_t i = 0; i < count; ++i) {
        const LONG left = std::max<LONG>(rects[i].xLeft, 0);
        const LONG right = std::min(rects[i].xRight, width);
        const LONG bottom = std::max<LONG>(rects[i].yBottom, 0);
        const LONG top = std::min(rects[i].yTop, height);
        if (left >= right || bottom >= top) continue;
        for (LONG y = bottom; y < top; ++y) {
            const uint32_t* from = fb.row(y);
            uint32_t* to = &pels_[static_cast<size_t>(height_ - 1 - y) * width_];
            for (LONG x = left; x < right; ++x) to[x] = canvasWord(from[x]);
        }
        changed.push_back(CanvasRect{left, height_ - top, right - left, top - bottom});
    }
}

}  // namespace platform::web
