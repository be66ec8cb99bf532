// SPDX-License-Identifier: MIT
// The X11 display's shadow when its memory cannot be had: std::bad_alloc,
// which the core turns into the run's failure ("out of memory"), never a
// present skipped or a pel left as it was while the window should show
// another; and once it is had, comparing needs no more. The shadow's zeroed
// pages come from calloc, which the test allocator fails by size.
#include <gtest/gtest.h>

#include <new>

#include "platform/display/x11/changed_pels.h"
#include "tests/support/test_allocator.h"

namespace {

using namespace platform;
using namespace platform::x11;

constexpr LONG SIDE = 1000;
// A shadow of SIDE x SIDE takes a byte a pel.
constexpr size_t SHADOW_BYTES = static_cast<size_t>(SIDE) * SIDE;

struct StopFailing {
    ~StopFailing() { test_allocator::stopFailing(); }
};

Framebuffer canvas() {
    Framebuffer fb;
    fb.width = SIDE;
    fb.height = SIDE;
    fb.pels.assign(static_cast<size_t>(SIDE) * SIDE, 0);
    return fb;
}

TEST(ShadowMemory, AShadowThatCannotBeHadThrowsAndHoldsNoPels) {
    if (!test_allocator::callocFails()) GTEST_SKIP() << "calloc is the sanitizer's here";
    StopFailing stop;
    Shadow shadow;
    shadow.reset(4, 4);
    test_allocator::failAllocationsOfAtLeast(SHADOW_BYTES / 2);
    EXPECT_THROW(shadow.reset(SIDE, SIDE), std::bad_alloc);
    EXPECT_EQ(shadow.width(), 0);
    EXPECT_EQ(shadow.height(), 0);
}

// Every colour of the palette, black and the last among them, is found and
// held by both ways of finding the changes while every allocation of any
// size fails: a frame never runs out of memory once the shadow is had.
TEST(ShadowMemory, FindingTheChangesNeedsNoMemory) {
    if (!test_allocator::callocFails()) GTEST_SKIP() << "calloc is the sanitizer's here";
    StopFailing stop;
    const PixelFormat format = PixelFormat::trueColor(0xFF0000, 0x00FF00, 0x0000FF, 32, false);
    for (const bool byWrittenPels : {false, true}) {
        SCOPED_TRACE(byWrittenPels ? "by the written pels" : "by the rectangles");
        ColourTable colours;
        colours.reset(format);
        Shadow shadow;
        shadow.reset(SIDE, SIDE);
        PointLog log;
        Framebuffer fb = canvas();
        fb.written.reserve(2 * PALETTE.size());
        for (LONG x = 0; x < static_cast<LONG>(PALETTE.size()); ++x) {
            fb.indexRow(0)[20 + x] = static_cast<uint8_t>(PALETTE.size() - 1 - x);
            fb.written.note(20 + x, 0);
        }
        test_allocator::failAllocationsOfAtLeast(1);
        const Rect row{0, 0, SIDE, 1};
        const size_t found = byWrittenPels ? findWrittenPels(fb, shadow, 0, log)
                                           : findChangedPels(fb, &row, 1, shadow, 0, log);
        test_allocator::stopFailing();
        EXPECT_EQ(found, PALETTE.size() - 1);  // all but black, which it showed
        const LONG top = SIDE - 1;             // the framebuffer's row 0 is the shadow's last
        for (LONG x = 0; x < static_cast<LONG>(PALETTE.size()); ++x) {
            EXPECT_EQ(colours.pixel(shadow.get(20 + x, top)), PALETTE[PALETTE.size() - 1 - x])
                << "pel " << x;
        }
    }
}

}  // namespace
