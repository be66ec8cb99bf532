// SPDX-License-Identifier: MIT
// Framebuffer rectangles into the canvas's RGBA rows, top row first.
#include "platform/display/web/canvas_pels.h"

#include <algorithm>
#include <bit>

#include "platform/graphics/rect.h"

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

void CanvasPels::copy(const Framebuffer& fb, const Rect* rects, size_t count,
                      std::vector<Rect>& changed) {
    for (size_t i = 0; i < count; ++i) {
        // The rectangles lie in the framebuffer; the canvas has a size of
        // its own while a new one is on its way to the core.
        const Rect r = rects[i].clipped(width_, height_);
        if (r.empty()) continue;
        for (LONG y = r.bottom; y < r.top; ++y) {
            uint32_t* to = &pels_[static_cast<size_t>(rowFromTop(y, height_)) * width_];
            for (LONG x = r.left; x < r.right; ++x) to[x] = canvasWord(fb.rgbAt(x, y));
        }
        changed.push_back(r.flipped(height_));
    }
}

}  // namespace platform::web
