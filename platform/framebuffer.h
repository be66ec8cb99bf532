// framebuffer.h: the pels of a client window, owned by the window manager core.
//
// One 0x00RRGGBB word per pel, rows stored bottom row first, so that row y
// holds the pels of client row y (y upward, as everywhere inside the
// platform). Only the part of the client that lies on the desktop has pels:
// width and height may be smaller than the client's reported size.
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

    uint32_t* row(LONG y) { return pels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* row(LONG y) const { return pels.data() + static_cast<size_t>(y) * width; }
    uint32_t at(LONG x, LONG y) const { return row(y)[x]; }
    bool contains(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

}  // namespace platform
