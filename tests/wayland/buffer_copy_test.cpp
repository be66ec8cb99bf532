// SPDX-License-Identifier: MIT
// The flip between the framebuffer's rows (y upward) and a wl_shm buffer's
// (top row first), the X byte of shown pels, and the rectangles a buffer
// has missed, as rectangles or as written pels.
#include "platform/display/wayland/buffer_copy.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/display/wayland/swap_chain.h"

namespace {

using platform::WrittenPels;
using platform::wayland::copyPels;
using platform::wayland::copyRect;
using platform::wayland::copyScaledUp;
using platform::wayland::MissedPels;
using platform::wayland::MissedRects;
using platform::wayland::setOpaque;
using platform::wayland::setOpaquePels;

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

TEST(BufferCopyTest, CopyScaledUpDrawsEachPelAsABlockFlippedAndNothingElse) {
    // Framebuffer pel (x, y) is the block of buffer pixels from (x * s, y * s)
    // upward, made opaque; the rest of the buffer stays as it was.
    platform::Framebuffer fb;
    fb.width = W;
    fb.height = H;
    fb.pels.resize(W * H);
    for (size_t i = 0; i < fb.pels.size(); ++i) {
        fb.pels[i] = static_cast<uint8_t>(i % platform::PALETTE.size());
    }
    struct Case {
        int32_t scale;
        RECTL rect;
    };
    const Case cases[] = {
        {1, {0, 0, W, H}},     {2, {0, 0, W, H}},     {2, {1, 1, 4, 3}},
        {3, {0, H - 1, 1, H}}, {3, {W - 2, 0, W, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << c.scale << ", rect " << c.rect.xLeft << "," << c.rect.yBottom
                     << "," << c.rect.xRight << "," << c.rect.yTop);
        const LONG bw = W * c.scale;
        const LONG bh = H * c.scale;
        std::vector<uint32_t> buffer(static_cast<size_t>(bw * bh), 0x00ABCDEFu);
        copyScaledUp(fb, c.rect, c.scale, buffer.data(), bw, bh);
        for (LONG row = 0; row < bh; ++row) {
            for (LONG col = 0; col < bw; ++col) {
                const LONG x = col / c.scale;
                const LONG y = (bh - 1 - row) / c.scale;
                const bool inside = x >= c.rect.xLeft && x < c.rect.xRight && y >= c.rect.yBottom &&
                                    y < c.rect.yTop;
                const uint32_t expected = inside ? 0xFF000000u | fb.rgbAt(x, y) : 0x00ABCDEFu;
                ASSERT_EQ(buffer[static_cast<size_t>(row * bw + col)], expected)
                    << "buffer pixel " << col << "," << row;
            }
        }
    }
}

// The pels noted at the corners and inside, and only they, flipped.
TEST(BufferCopyTest, WrittenPelsAreMadeOpaqueAndCopiedOneByOne) {
    platform::Framebuffer fb;
    fb.width = W;
    fb.height = H;
    fb.pels.assign(W * H, 0);
    fb.written.reserve(8);
    const std::vector<POINTL> noted{{0, 0}, {W - 1, H - 1}, {2, 3}, {0, H - 1}};
    for (const POINTL& p : noted) fb.written.note(p.x, p.y);
    auto isNoted = [&](LONG x, LONG y) {
        for (const POINTL& p : noted) {
            if (p.x == x && p.y == y) return true;
        }
        return false;
    };
    std::vector<uint32_t> buffer(W * H, 0x123456);
    setOpaquePels(buffer.data(), W, H, fb.written.entries(), fb.written.size());
    std::vector<uint32_t> to(W * H, 0);
    copyPels(buffer.data(), to.data(), W, H, fb.written.entries(), fb.written.size());
    for (LONG y = 0; y < H; ++y) {
        for (LONG x = 0; x < W; ++x) {
            EXPECT_EQ(pel(buffer, x, y), isNoted(x, y) ? 0xFF123456u : 0x00123456u)
                << x << "," << y;
            EXPECT_EQ(pel(to, x, y), isNoted(x, y) ? 0xFF123456u : 0u) << x << "," << y;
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

// A buffer's missed pels: incomplete when new, then complete while the
// frames' lists fit and are known; a frame beyond the room, or one whose
// pels are not known, leaves them incomplete until the buffer is brought up
// to date.
TEST(MissedPelsTest, CompleteOnlyWhileEveryFramesPelsAreHeld) {
    platform::Framebuffer fb;
    fb.width = W;
    fb.height = H;
    fb.written.reserve(MissedPels::CAPACITY);
    for (LONG i = 0; i < 10; ++i) fb.written.note(i % W, i % H);
    MissedPels missed;
    missed.entries.reserve(MissedPels::CAPACITY);
    missed.add(&fb.written);
    EXPECT_FALSE(missed.complete);  // a new buffer has missed all
    missed.clear();
    missed.add(&fb.written);
    missed.add(&fb.written);
    EXPECT_TRUE(missed.complete);
    EXPECT_EQ(missed.entries.size(), 20U);
    missed.add(nullptr);
    EXPECT_FALSE(missed.complete);
    missed.clear();
    // Up to the capacity, and then one more frame.
    fb.written.clear();
    for (size_t i = 0; i < MissedPels::CAPACITY / 2; ++i) fb.written.note(1, 1);
    missed.add(&fb.written);
    missed.add(&fb.written);
    EXPECT_TRUE(missed.complete);
    EXPECT_EQ(missed.entries.size(), MissedPels::CAPACITY);
    fb.written.clear();
    fb.written.note(2, 2);
    missed.add(&fb.written);
    EXPECT_FALSE(missed.complete);
    EXPECT_LE(missed.entries.capacity(), MissedPels::CAPACITY);  // nothing allocated
    // Without the memory for any, none is ever complete.
    MissedPels none;
    none.clear();
    none.add(&fb.written);
    EXPECT_FALSE(none.complete);
}

}  // namespace
