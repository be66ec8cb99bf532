// SPDX-License-Identifier: MIT
// The flip between the framebuffer's rows (y upward) and a wl_shm buffer's
// (top row first), the X byte of shown pels, and the rectangles a buffer
// has missed.
#include "platform/display/wayland/buffer_copy.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/display/wayland/shm_buffers.h"

namespace {

using platform::wayland::copyRect;
using platform::wayland::MissedRects;
using platform::wayland::setOpaque;

constexpr LONG W = 6;
constexpr LONG H = 5;

// Buffer row r (top first) holds framebuffer row H - 1 - r.
uint32_t& pel(std::vector<uint32_t>& buffer, LONG x, LONG yUp) {
    return buffer[static_cast<size_t>((H - 1 - yUp) * W + x)];
}

TEST(BufferCopyTest, SetOpaqueMarksExactlyTheRectangleFlipped) {
    struct Case {
        const char* name;
        RECTL rect;
    };
    const Case cases[] = {
        {"bottom-left pel", {0, 0, 1, 1}},
        {"top row", {0, H - 1, W, H}},
        {"inner", {1, 1, 4, 3}},
        {"whole", {0, 0, W, H}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> buffer(W * H, 0x123456);
        setOpaque(buffer.data(), W, H, c.rect);
        for (LONG y = 0; y < H; ++y) {
            for (LONG x = 0; x < W; ++x) {
                const bool inside = x >= c.rect.xLeft && x < c.rect.xRight && y >= c.rect.yBottom &&
                                    y < c.rect.yTop;
                EXPECT_EQ(pel(buffer, x, y), inside ? 0xFF123456u : 0x00123456u) << x << "," << y;
            }
        }
    }
}

TEST(BufferCopyTest, CopyRectCopiesOnlyTheRectangle) {
    std::vector<uint32_t> from(W * H);
    for (size_t i = 0; i < from.size(); ++i) from[i] = 0xFF000000u | static_cast<uint32_t>(i);
    std::vector<uint32_t> to(W * H, 0);
    const RECTL rect{2, 1, 5, 4};
    copyRect(from.data(), to.data(), W, H, rect);
    for (LONG y = 0; y < H; ++y) {
        for (LONG x = 0; x < W; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 4;
            EXPECT_EQ(pel(to, x, y), inside ? pel(from, x, y) : 0u) << x << "," << y;
        }
    }
}

TEST(MissedRectsTest, ANewBufferHasMissedAllAndAFullListBecomesAll) {
    MissedRects missed;
    EXPECT_TRUE(missed.whole);
    missed.clear();
    EXPECT_FALSE(missed.whole);
    for (size_t i = 0; i < MissedRects::CAPACITY; ++i) missed.add(RECTL{0, 0, 1, 1});
    EXPECT_FALSE(missed.whole);
    EXPECT_EQ(missed.count, MissedRects::CAPACITY);
    missed.add(RECTL{1, 1, 2, 2});
    EXPECT_TRUE(missed.whole);
}

}  // namespace
