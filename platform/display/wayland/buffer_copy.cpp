// SPDX-License-Identifier: MIT
#include "platform/display/wayland/buffer_copy.h"

#include <algorithm>

namespace platform::wayland {

void setOpaque(uint32_t* top, ptrdiff_t rowPels, LONG height, const RECTL& rect) {
    for (LONG y = rect.yBottom; y < rect.yTop; ++y) {
        uint32_t* row = top + (height - 1 - y) * rowPels;
        for (LONG x = rect.xLeft; x < rect.xRight; ++x) row[x] |= 0xFF000000u;
    }
}

void copyRect(const uint32_t* fromTop, uint32_t* toTop, ptrdiff_t rowPels, LONG height,
              const RECTL& rect) {
    const LONG width = rect.xRight - rect.xLeft;
    for (LONG y = rect.yBottom; y < rect.yTop; ++y) {
        const ptrdiff_t at = (height - 1 - y) * rowPels + rect.xLeft;
        std::copy_n(fromTop + at, width, toTop + at);
    }
}

}  // namespace platform::wayland
