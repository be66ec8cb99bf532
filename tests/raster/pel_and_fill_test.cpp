// SPDX-License-Identifier: MIT
// Single pels and filled rectangles, clipped to the framebuffer.
#include <gtest/gtest.h>

#include "canvas.h"
#include "platform/graphics/raster.h"

namespace {

using namespace raster_test;
using platform::Framebuffer;
using platform::raster::fillRect;
using platform::raster::setPel;

// Sets single pels with setPel and fills rectangles with fillRect, each on a fresh canvas, from
// tables of input and expected result. Both tests turn the expected result into a set of pels and
// hold the canvas and the returned box against that same set. Drawing that falls wholly outside
// therefore has to leave the canvas as it was and report a box to match.
TEST(SetPelTest, SetsOnePelInsideAndNothingOutside) {
    // On the 8 x 6 canvas {7, 5} is the last pel inside, while x = 8 and y = 6 are the first
    // values outside.
    const struct {
        POINTL p;
        bool inside;
    } cases[] = {{{0, 0}, true},  {{7, 0}, true},          {{0, 5}, true},
                 {{7, 5}, true},  {{3, 2}, true},          {{-1, 0}, false},
                 {{8, 0}, false}, {{0, -1}, false},        {{0, 6}, false},
                 {{8, 6}, false}, {{INT32_MIN, 0}, false}, {{0, INT32_MAX}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pel " << c.p.x << "," << c.p.y);
        Framebuffer fb = makeCanvas(8, 6);
        const RECTL box = setPel(fb, c.p, INK);
        const PelSet expected = c.inside ? PelSet{{c.p.x, c.p.y}} : PelSet{};
        EXPECT_EQ(inkedPels(fb), expected);
        expectBox(box, expected);
    }
}

TEST(FillRectTest, FillsTheClippedRectangleRightAndTopExclusive) {
    struct Case {
        const char* name;
        RECTL rect;
        RECTL filled;  // what the 10 x 8 canvas shows; empty for nothing
    };
    // The rectangle over the whole coordinate range has a width that does not fit in 32 signed
    // bits, so it must be clipped before any size is taken. The last two cases only touch the
    // canvas: an exclusive xRight of 0 stops short of column 0, and a yBottom of 8 starts above
    // the top row, 7.
    const Case cases[] = {
        {"inside", {2, 1, 5, 4}, {2, 1, 5, 4}},
        {"one pel", {3, 3, 4, 4}, {3, 3, 4, 4}},
        {"whole canvas", {0, 0, 10, 8}, {0, 0, 10, 8}},
        {"clipped left", {-3, 2, 2, 5}, {0, 2, 2, 5}},
        {"clipped right", {8, 2, 15, 5}, {8, 2, 10, 5}},
        {"clipped bottom", {2, -6, 5, 3}, {2, 0, 5, 3}},
        {"clipped top", {2, 6, 5, 100}, {2, 6, 5, 8}},
        {"larger than the canvas", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 10, 8}},
        {"empty width", {4, 2, 4, 6}, {0, 0, 0, 0}},
        {"empty height", {1, 5, 6, 5}, {0, 0, 0, 0}},
        {"inverted in x", {6, 2, 2, 5}, {0, 0, 0, 0}},
        {"inverted in y", {2, 5, 6, 2}, {0, 0, 0, 0}},
        {"left of the canvas", {-9, 0, 0, 8}, {0, 0, 0, 0}},
        {"above the canvas", {0, 8, 10, 20}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Framebuffer fb = makeCanvas(10, 8);
        const RECTL box = fillRect(fb, c.rect, INK);
        PelSet expected;
        // For {0, 0, 0, 0} the loops do not run, which leaves the expected set empty.
        for (LONG y = c.filled.yBottom; y < c.filled.yTop; ++y) {
            for (LONG x = c.filled.xLeft; x < c.filled.xRight; ++x) expected.insert({x, y});
        }
        EXPECT_EQ(inkedPels(fb), expected) << picture(fb);
        expectBox(box, expected);
    }
}

}  // namespace
