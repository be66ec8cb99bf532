// Short lines take their steps from a table; every other line is walked.
// For every difference of ends the table covers, and one past it on each
// side, both ways round, drawLine must cover exactly the pels of the walk,
// the same box, and leave the canvas clean when the line is drawn again in
// the background colour.
#include <gtest/gtest.h>

#include "canvas.h"
#include "platform/graphics/raster.h"

namespace {

using namespace raster_test;
using platform::Framebuffer;
using platform::raster::drawLine;
using platform::raster::drawWalkedLine;
using platform::raster::SHORT_LINE_LIMIT;

// Room for every difference up to one past the table's reach, from a first
// end in the middle of the canvas.
constexpr LONG REACH = SHORT_LINE_LIMIT;
constexpr LONG SIDE = 2 * REACH + 3;
constexpr POINTL CENTRE{REACH + 1, REACH + 1};

bool sameRect(const RECTL& a, const RECTL& b) {
    return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

// Draws the line from a to b on both canvases, the short way and by the
// walk, compares their pels and boxes, and erases both again. On a
// difference, reports the line with both pictures and returns false.
bool drawsAsTheWalk(Framebuffer& drawn, Framebuffer& walked, POINTL a, POINTL b) {
    const RECTL walkedBox = drawWalkedLine(walked, a, b, INK);
    const RECTL box = drawLine(drawn, a, b, INK);
    const bool same = drawn.pels == walked.pels &&
                      (sameRect(box, walkedBox) || (emptyRect(box) && emptyRect(walkedBox)));
    drawLine(drawn, a, b, BACKGROUND);
    drawWalkedLine(walked, a, b, BACKGROUND);
    if (same && allPels(drawn, BACKGROUND)) return true;
    drawLine(drawn, a, b, INK);
    ADD_FAILURE() << "line " << a.x << "," << a.y << " to " << b.x << "," << b.y << "\ndrawn:\n"
                  << picture(drawn) << "walked:\n"
                  << picture(walked);
    return false;
}

TEST(ShortLineTest, EveryShortDifferenceCoversThePelsOfTheWalkFromEitherEnd) {
    Framebuffer walked = makeCanvas(SIDE, SIDE);
    Framebuffer drawn = makeCanvas(SIDE, SIDE);
    for (LONG dy = -REACH; dy <= REACH; ++dy) {
        for (LONG dx = -REACH; dx <= REACH; ++dx) {
            const POINTL far{CENTRE.x + dx, CENTRE.y + dy};
            for (bool fromFar : {false, true}) {
                const POINTL a = fromFar ? far : CENTRE;
                const POINTL b = fromFar ? CENTRE : far;
                if (!drawsAsTheWalk(drawn, walked, a, b)) return;
            }
        }
    }
}

// The steps in pels depend on the framebuffer's width: lines drawn into
// canvases of different widths in turn each land as the walk puts them.
TEST(ShortLineTest, CanvasesOfDifferentWidthsInTurnEachGetTheirOwnPels) {
    const LONG widths[] = {17, 40, 17, 23, 40};
    const POINTL a{8, 6};
    const POINTL ends[] = {{13, 9}, {3, 1}, {9, 11}, {8, 6}, {0, 7}, {16, 2}};
    for (const POINTL& b : ends) {
        for (LONG width : widths) {
            SCOPED_TRACE(::testing::Message()
                         << "width " << width << ", line to " << b.x << "," << b.y);
            Framebuffer walked = makeCanvas(width, 12);
            Framebuffer drawn = makeCanvas(width, 12);
            drawWalkedLine(walked, a, b, INK);
            drawLine(drawn, a, b, INK);
            ASSERT_EQ(inkedPels(drawn), inkedPels(walked)) << picture(drawn);
        }
    }
}

// Every short difference, both ways round, from first ends on, next to and
// beyond each edge and corner of a small canvas: a line with an end outside
// must never be taken for a short line inside, and its pels inside and its
// box must be those of the walk, which clips by working out the visible
// range.
TEST(ShortLineTest, EveryShortLineNearTheEdgesIsClippedAsTheWalkClipsIt) {
    constexpr LONG W = 7, H = 5;
    Framebuffer walked = makeCanvas(W, H);
    Framebuffer drawn = makeCanvas(W, H);
    for (LONG ay = -3; ay <= H + 2; ++ay) {
        for (LONG ax = -3; ax <= W + 2; ++ax) {
            for (LONG dy = -REACH; dy <= REACH; ++dy) {
                for (LONG dx = -REACH; dx <= REACH; ++dx) {
                    if (!drawsAsTheWalk(drawn, walked, POINTL{ax, ay}, POINTL{ax + dx, ay + dy})) {
                        return;
                    }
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

// A short line with an end just outside is clipped by the walk: only the
// pels inside, as the walk gives them.
TEST(ShortLineTest, AShortLineWithAnEndOutsideIsClipped) {
    const struct {
        POINTL a, b;
    } cases[] = {{{-1, 2}, {3, 4}}, {{4, 4}, {4, 7}}, {{6, 1}, {8, 0}}, {{2, -2}, {0, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "line " << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y);
        Framebuffer walked = makeCanvas(7, 5);
        Framebuffer drawn = makeCanvas(7, 5);
        const RECTL walkedBox = drawWalkedLine(walked, c.a, c.b, INK);
        const RECTL box = drawLine(drawn, c.a, c.b, INK);
        EXPECT_EQ(inkedPels(drawn), inkedPels(walked)) << picture(drawn);
        EXPECT_TRUE(sameRect(box, walkedBox));
        EXPECT_FALSE(inkedPels(drawn).empty());
    }
}

}  // namespace
