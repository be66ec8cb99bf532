// SPDX-License-Identifier: MIT
// framebuffers.h: framebuffers of either kind for the tests, the core's own
// pels (a palette index each) and lent ones (a 0x00RRGGBB word each, top row
// first, as the Wayland display lends them), and a way to change a pel of
// either behind the raster's back.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/palette.h"
#include "platform/pm.h"

namespace test_pels {

inline platform::Framebuffer ownPels(LONG width, LONG height, platform::Colour fill = {}) {
    platform::Framebuffer fb;
    fb.width = width;
    fb.height = height;
    fb.pels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill.index);
    return fb;
}

// Lent pels and the memory they lie in, kept together: it stays where it is.
struct LentPels {
    LentPels(LONG width, LONG height, platform::Colour fill = {})
        : words(static_cast<size_t>(width) * static_cast<size_t>(height), fill.rgb) {
        fb.width = width;
        fb.height = height;
        if (width > 0 && height > 0) {
            fb.lentOrigin = words.data() + static_cast<ptrdiff_t>(height - 1) * width;
            fb.lentStride = -width;
        }
    }
    LentPels(const LentPels&) = delete;
    LentPels& operator=(const LentPels&) = delete;

    std::vector<uint32_t> words;
    platform::Framebuffer fb;
};

// Writes a pel without noting it among the written pels.
inline void paint(platform::Framebuffer& fb, LONG x, LONG y, platform::Colour colour) {
    if (fb.lent()) {
        fb.lentRow(y)[x] = colour.rgb;
    } else {
        fb.indexRow(y)[x] = colour.index;
    }
}

}  // namespace test_pels
