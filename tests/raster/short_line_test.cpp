// SPDX-License-Identifier: MIT
// Short lines, the streaks of the animation: for every difference of ends up
// to SHORT_REACH pels along each axis, both ways round, inside and near the
// edges of a canvas, drawLine must cover exactly the pels of the rounding
// rule that fall inside, report their box, and leave the canvas clean when
// the line is drawn again in the background colour.
#include <gtest/gtest.h>

#include "canvas.h"
#include "platform/graphics/raster.h"

namespace {

using namespace raster_test;
using platform::Framebuffer;
using platform::raster::drawLine;

// The longest streak either program draws is well below this.
constexpr LONG SHORT_REACH = 16;
constexpr LONG SIDE = 2 * SHORT_REACH + 3;
constexpr POINTL CENTRE{SHORT_REACH + 1, SHORT_REACH + 1};

bool sameRect(const RECTL& a, const RECTL& b) {
    return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

// Draws the line from a to b, compares its pels and box with the rule's,
// and erases it again. On a difference, reports the line with the picture
// and returns false.
bool drawsAsTheRule(Framebuffer& fb, POINTL a, POINTL b) {
    const PelSet expected = ruleLineInside(a, b, fb.width, fb.height);
    const RECTL box = drawLine(fb, a, b, INK);
    const bool samePels = inkedPels(fb) == expected;
    const bool sameBox =
        expected.empty() ? emptyRect(box) : sameRect(box, raster_test::boxOf(expected));
    drawLine(fb, a, b, BACKGROUND);
    if (samePels && sameBox && allPels(fb, BACKGROUND)) return true;
    drawLine(fb, a, b, INK);
    ADD_FAILURE() << "line " << a.x << "," << a.y << " to " << b.x << "," << b.y << "\n"
                  << picture(fb);
    return false;
}

TEST(ShortLineTest, EveryShortDifferenceFollowsTheRuleFromEitherEnd) {
    Framebuffer fb = makeCanvas(SIDE, SIDE);
    for (LONG dy = -SHORT_REACH; dy <= SHORT_REACH; ++dy) {
        for (LONG dx = -SHORT_REACH; dx <= SHORT_REACH; ++dx) {
            const POINTL far{CENTRE.x + dx, CENTRE.y + dy};
            for (bool fromFar : {false, true}) {
                const POINTL a = fromFar ? far : CENTRE;
                const POINTL b = fromFar ? CENTRE : far;
                if (!drawsAsTheRule(fb, a, b)) return;
            }
        }
    }
}

// Rows lie otherwise apart in canvases of other widths: lines drawn into
// canvases of different widths in turn each land where the rule puts them.
TEST(ShortLineTest, CanvasesOfDifferentWidthsInTurnEachGetTheirOwnPels) {
    const LONG widths[] = {17, 40, 17, 23, 40};
    const POINTL a{8, 6};
    const POINTL ends[] = {{13, 9}, {3, 1}, {9, 11}, {8, 6}, {0, 7}, {16, 2}};
    for (const POINTL& b : ends) {
        for (LONG width : widths) {
            SCOPED_TRACE(::testing::Message()
                         << "width " << width << ", line to " << b.x << "," << b.y);
            Framebuffer fb = makeCanvas(width, 12);
            drawLine(fb, a, b, INK);
            ASSERT_EQ(inkedPels(fb), ruleLineInside(a, b, width, 12)) << picture(fb);
        }
    }
}

// Every short difference, both ways round, from first ends on, next to and
// beyond each edge and corner of a small canvas: only the rule's pels inside
// are set, and the box is theirs.
TEST(ShortLineTest, EveryShortLineNearTheEdgesIsClippedToTheRulesPelsInside) {
    constexpr LONG W = 7, H = 5;
    Framebuffer fb = makeCanvas(W, H);
    for (LONG ay = -3; ay <= H + 2; ++ay) {
        for (LONG ax = -3; ax <= W + 2; ++ax) {
            for (LONG dy = -SHORT_REACH; dy <= SHORT_REACH; ++dy) {
                for (LONG dx = -SHORT_REACH; dx <= SHORT_REACH; ++dx) {
                    if (!drawsAsTheRule(fb, POINTL{ax, ay}, POINTL{ax + dx, ay + dy})) return;
                }
            }
        }
    }
}

// Ends at the far edges of the coordinate range: nothing inside, nothing set.
TEST(ShortLineTest, AShortLineFarOutsideSetsNothing) {
    const struct {
        POINTL a, b;
    } cases[] = {{{INT32_MAX, INT32_MAX}, {INT32_MAX - 15, INT32_MAX - 3}},
                 {{INT32_MIN, 2}, {INT32_MIN + 15, 4}},
                 {{3, INT32_MIN + 4}, {1, INT32_MIN}}};
    for (const auto& c : cases) {
        Framebuffer drawn = makeCanvas(7, 5);
        EXPECT_TRUE(emptyRect(drawLine(drawn, c.a, c.b, INK)));
        EXPECT_TRUE(emptyRect(drawLine(drawn, c.b, c.a, INK)));
        EXPECT_TRUE(allPels(drawn, BACKGROUND));
    }
}

// A short line with an end just outside keeps its pels inside.
TEST(ShortLineTest, AShortLineWithAnEndOutsideIsClipped) {
    const struct {
        POINTL a, b;
    } cases[] = {{{-1, 2}, {3, 4}}, {{4, 4}, {4, 7}}, {{6, 1}, {8, 0}}, {{2, -2}, {0, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "line " << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y);
        Framebuffer drawn = makeCanvas(7, 5);
        const RECTL box = drawLine(drawn, c.a, c.b, INK);
        const PelSet expected = ruleLineInside(c.a, c.b, 7, 5);
        EXPECT_EQ(inkedPels(drawn), expected) << picture(drawn);
        EXPECT_TRUE(sameRect(box, raster_test::boxOf(expected)));
        EXPECT_FALSE(expected.empty());
    }
}

}  // namespace
