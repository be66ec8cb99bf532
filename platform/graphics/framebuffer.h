// SPDX-License-Identifier: MIT
// framebuffer.h: the pels of a client window, owned by the window manager core.
//
// One 0x00RRGGBB word per pel; row y holds the pels of client row y (y
// upward, as everywhere inside the platform). The core's own pels are stored
// bottom row first; a display may lend pels that it shows as they are
// (Display::lendPels), in whatever row order it keeps. Only the part of the
// client that lies on the desktop has pels: width and height may be smaller
// than the client's reported size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pm.h"

namespace platform {

struct Framebuffer {
    LONG width = 0;   // pels that exist along x
    LONG height = 0;  // pels that exist along y
    std::vector<uint32_t> pels;
    // Pels lent by the display instead (pels then stays empty): row y at
    // lentOrigin + y * lentStride, and the stride may be negative (a display
    // whose rows run top row first).
    uint32_t* lentOrigin = nullptr;
    ptrdiff_t lentStride = 0;

    // Pels from one row to the next, y upward.
    ptrdiff_t stride() const { return lentOrigin != nullptr ? lentStride : width; }
    uint32_t* row(LONG y) {
        return (lentOrigin != nullptr ? lentOrigin : pels.data()) + y * stride();
    }
    const uint32_t* row(LONG y) const {
        return (lentOrigin != nullptr ? lentOrigin : pels.data()) + y * stride();
    }
    uint32_t at(LONG x, LONG y) const { return row(y)[x]; }
    bool contains(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

}  // namespace platform
