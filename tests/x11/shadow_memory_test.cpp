// SPDX-License-Identifier: MIT
// The X11 display's shadow when its memory cannot be had: std::bad_alloc,
// which the core turns into the run's failure ("out of memory"), never a
// present skipped or a pel left as it was while the window should show
// another. The shadow's zeroed pages come from calloc, which the test
// allocator fails by size.
#include <gtest/gtest.h>

#include <new>

#include "platform/display/x11/changed_pels.h"
#include "tests/support/test_allocator.h"

namespace {

using namespace platform;
using namespace platform::x11;

constexpr LONG SIDE = 1000;
// A narrow shadow of SIDE x SIDE takes half a byte a pel, a wide one a byte.
constexpr size_t NARROW_FITS = 600'000;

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
    test_allocator::failAllocationsOfAtLeast(NARROW_FITS / 2);
    EXPECT_THROW(shadow.reset(SIDE, SIDE), std::bad_alloc);
    EXPECT_EQ(shadow.width(), 0);
    EXPECT_EQ(shadow.height(), 0);
}

// The palette's first sixteen colours fit the narrow shadow; the last widens it, and
// when that memory cannot be had, both ways of finding the changes throw and
// leave the shadow as it was: the run ends rather than showing a wrong pel.
TEST(ShadowMemory, AShadowThatCannotWidenThrowsAndStaysAsItWas) {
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
        // Black and the fifteen colours after it, shown; then the last.
        for (LONG x = 1; x < Shadow::NARROW_COLOURS; ++x)
            fb.indexRow(0)[x] = static_cast<uint8_t>(x);
        const Rect all = Rect::ofSize(SIDE, SIDE);
        findChangedPels(fb, &all, 1, shadow, 0, log);
        ASSERT_FALSE(shadow.wide());
        fb.indexRow(0)[20] = Shadow::NARROW_COLOURS;
        fb.written.reserve(16);
        fb.written.note(20, 0);
        log.clear();
        test_allocator::failAllocationsOfAtLeast(NARROW_FITS);
        if (byWrittenPels) {
            EXPECT_THROW(findWrittenPels(fb, shadow, 0, log), std::bad_alloc);
        } else {
            const Rect row{0, 0, SIDE, 1};
            EXPECT_THROW(findChangedPels(fb, &row, 1, shadow, 0, log), std::bad_alloc);
        }
        test_allocator::stopFailing();
        EXPECT_FALSE(shadow.wide());
        const LONG top = SIDE - 1;  // the framebuffer's row 0 is the shadow's last
        EXPECT_EQ(shadow.get(20, top), 0);
        for (LONG x = 1; x < Shadow::NARROW_COLOURS; ++x) {
            EXPECT_EQ(colours.pixel(shadow.get(x, top)), platform::PALETTE[x]) << "pel " << x;
        }
    }
}

}  // namespace
