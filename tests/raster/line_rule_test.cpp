// SPDX-License-Identifier: MIT
// Every line between two pels of a small canvas, in every octant and both
// directions, against the rounding rule worked out directly: along the
// longer axis one pel per step from the end with the lower coordinate, the
// other coordinate rounded to the nearest pel, halves away from that end.
#include <gtest/gtest.h>

#include <cstdint>

#include "canvas.h"
#include "platform/graphics/raster.h"

namespace {

using namespace raster_test;
using platform::Framebuffer;
using platform::raster::drawLine;

TEST(LineRuleTest, EveryLineInsideASmallCanvasFollowsTheRoundingRule) {
    constexpr LONG W = 11, H = 9;
    Framebuffer fb = makeCanvas(W, H);
    for (LONG ay = 0; ay < H; ++ay) {
        for (LONG ax = 0; ax < W; ++ax) {
            for (LONG by = 0; by < H; ++by) {
                for (LONG bx = 0; bx < W; ++bx) {
                    const POINTL a{ax, ay}, b{bx, by};
                    const PelSet expected = ruleLine(a, b);
                    const RECTL box = drawLine(fb, a, b, INK);
                    const PelSet drawn = inkedPels(fb);
                    // Erasing with the same line must leave nothing behind.
                    drawLine(fb, a, b, BACKGROUND);
                    if (drawn == expected && allPels(fb, BACKGROUND)) {
                        expectBox(box, drawn);
                        continue;
                    }
                    drawLine(fb, a, b, INK);
                    ADD_FAILURE() << "line " << ax << "," << ay << " to " << bx << "," << by << "\n"
                                  << picture(fb);
                    return;
                }
            }
        }
    }
}

// Lines that touch an edge of the canvas at one end or both, or run along
// it, next to the same lines with an end one pel outside, whose visible part
// must be the rule's pels that fall inside.
TEST(LineRuleTest, EndsOnAndJustBeyondTheEdgesKeepTheRule) {
    constexpr LONG W = 9, H = 7;
    const POINTL ends[] = {{0, 0},   {8, 0}, {0, 6},  {8, 6},  {4, 0},  {0, 3},
                           {8, 3},   {4, 6}, {-1, 3}, {9, 3},  {4, -1}, {4, 7},
                           {-1, -1}, {9, 7}, {-1, 7}, {9, -1}, {2, 5},  {6, 1}};
    for (const POINTL& a : ends) {
        for (const POINTL& b : ends) {
            SCOPED_TRACE(::testing::Message()
                         << "line " << a.x << "," << a.y << " to " << b.x << "," << b.y);
            const PelSet expected = ruleLineInside(a, b, W, H);
            Framebuffer fb = makeCanvas(W, H);
            const RECTL box = drawLine(fb, a, b, INK);
            ASSERT_EQ(inkedPels(fb), expected) << picture(fb);
            expectBox(box, expected);
        }
    }
}

}  // namespace
