// SPDX-License-Identifier: MIT
// Marker symbols: fixed patterns centred on the point, clipped.
#include <gtest/gtest.h>

#include "canvas.h"
#include "platform/graphics/raster.h"

namespace {

using namespace raster_test;
using platform::Framebuffer;
using platform::raster::drawMarker;
using platform::raster::isKnownMarker;

// Draws the two marker symbols with drawMarker and checks their form, their clipping and which
// symbol numbers draw anything. MarkerTest runs the same symmetry checks on each symbol, and the
// MarkerShapeTest cases then tell the ring from the cross. The expected pels of a clipped marker
// come from drawing it once in full and moving those pels to each centre. No test stores a pattern
// as a picture, so a changed pattern passes as long as it keeps to these rules.
struct MarkerCase {
    const char* name;
    LONG symbol;
    bool coversCentre;
};

class MarkerTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerTest, IsSmallAndSymmetricAboutItsCentre) {
    const MarkerCase& m = GetParam();
    const POINTL centre{10, 8};
    // The centre is the middle pel of the canvas, with at least 8 pels on each side, so the marker
    // is not cut.
    Framebuffer fb = makeCanvas(21, 17);
    const RECTL box = drawMarker(fb, centre, m.symbol, INK);
    const PelSet pels = inkedPels(fb);
    SCOPED_TRACE(picture(fb));
    expectBox(box, pels);

    // 5 to 7 pels across, centred: the box reaches as far on each side.
    const LONG across = box.xRight - box.xLeft;
    EXPECT_GE(across, 5);
    EXPECT_LE(across, 7);
    EXPECT_EQ(box.yTop - box.yBottom, across);
    // xRight is exclusive, so the last column is xRight - 1. A box 7 pels wide around x = 10 runs
    // from 7 to 14, and both sides give 3.
    EXPECT_EQ(centre.x - box.xLeft, box.xRight - 1 - centre.x);
    EXPECT_EQ(centre.y - box.yBottom, box.yTop - 1 - centre.y);

    // Mirroring in x, in y and on the diagonal together yields all eight symmetries of a square,
    // so no rotation needs a check of its own.
    for (const auto& [x, y] : pels) {
        const LONG dx = x - centre.x, dy = y - centre.y;
        EXPECT_TRUE(pels.count({centre.x - dx, centre.y + dy}))
            << "mirror in x of " << dx << "," << dy;
        EXPECT_TRUE(pels.count({centre.x + dx, centre.y - dy}))
            << "mirror in y of " << dx << "," << dy;
        EXPECT_TRUE(pels.count({centre.x + dy, centre.y + dx}))
            << "mirror on the diagonal of " << dx << "," << dy;
    }
    EXPECT_EQ(pels.count({centre.x, centre.y}) == 1, m.coversCentre);
}

INSTANTIATE_TEST_SUITE_P(Symbols, MarkerTest,
                         ::testing::Values(MarkerCase{"SmallCircle", MARKSYM_SMALLCIRCLE, false},
                                           MarkerCase{"Cross", MARKSYM_CROSS, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MarkerShapeTest, CircleIsARingAndCrossIsDiagonal) {
    const POINTL centre{5, 5};
    Framebuffer circle = makeCanvas(11, 11), cross = makeCanvas(11, 11);
    drawMarker(circle, centre, MARKSYM_SMALLCIRCLE, INK);
    drawMarker(cross, centre, MARKSYM_CROSS, INK);
    // The ring: every pel at about the same distance from the centre.
    for (const auto& [x, y] : inkedPels(circle)) {
        // Squared distances avoid roots. The limits admit offsets from {2, 0}, which gives 4, to
        // {3, 2}, which gives 13; they exclude {1, 1} with 2 and the box corner {3, 3} with 18.
        const LONG d2 = (x - 5) * (x - 5) + (y - 5) * (y - 5);
        EXPECT_GE(d2, 4) << picture(circle);
        EXPECT_LE(d2, 13) << picture(circle);
    }
    EXPECT_TRUE(inkedPels(circle).count({5, 8})) << "the ring reaches the top of the box";
    // The cross: only the two diagonals through the centre.
    for (const auto& [x, y] : inkedPels(cross)) {
        EXPECT_EQ(std::abs(x - 5), std::abs(y - 5)) << picture(cross);
    }
    // The arm reaches 3 pels from the centre. Without this check a single pel in the centre would
    // satisfy the loop above.
    EXPECT_TRUE(inkedPels(cross).count({8, 8}));
}

TEST(MarkerShapeTest, ClippedMarkerShowsThePartInside) {
    const LONG symbols[] = {MARKSYM_SMALLCIRCLE, MARKSYM_CROSS};
    for (LONG symbol : symbols) {
        Framebuffer whole = makeCanvas(30, 30);
        drawMarker(whole, {15, 15}, symbol, INK);
        // Centres on and around each edge and corner of a 10 x 10 canvas that
        // sits at (12, 12) of the whole one, so it sees the same marker cut.
        for (LONG cy = -4; cy <= 13; ++cy) {
            for (LONG cx = -4; cx <= 13; ++cx) {
                Framebuffer fb = makeCanvas(10, 10);
                const RECTL box = drawMarker(fb, {cx, cy}, symbol, INK);
                PelSet expected;
                for (const auto& [x, y] : inkedPels(whole)) {
                    // Moves the pel from the centre {15, 15} to {cx, cy}. With cx = -1 a pel at x
                    // = 18 lands on 2 and is kept; with cx = 8 it lands on 11 and is dropped.
                    const LONG px = x - 15 + cx, py = y - 15 + cy;
                    if (px >= 0 && px < 10 && py >= 0 && py < 10) expected.insert({px, py});
                }
                SCOPED_TRACE(::testing::Message()
                             << "symbol " << symbol << " at " << cx << "," << cy);
                ASSERT_EQ(inkedPels(fb), expected) << picture(fb);
                expectBox(box, expected);
            }
        }
    }
}

TEST(MarkerShapeTest, FarAwayCentresDrawNothing) {
    // Adding a pattern offset to INT32_MAX or INT32_MIN in LONG would overflow and might wrap back
    // onto the canvas. The last two centres miss the canvas by only a few pels.
    const POINTL centres[] = {{INT32_MIN, INT32_MIN},
                              {INT32_MAX, INT32_MAX},
                              {INT32_MAX, 5},
                              {5, INT32_MIN},
                              {-4, 5},
                              {14, 5}};
    for (const POINTL& c : centres) {
        Framebuffer fb = makeCanvas(10, 10);
        EXPECT_TRUE(emptyRect(drawMarker(fb, c, MARKSYM_CROSS, INK)));
        EXPECT_TRUE(allPels(fb, BACKGROUND));
    }
}

TEST(MarkerShapeTest, OnlyTheCircleAndTheCrossAreKnown) {
    const struct {
        LONG symbol;
        bool known;
    } cases[] = {{MARKSYM_CROSS, true},
                 {MARKSYM_SMALLCIRCLE, true},
                 {0, false},
                 {2, false},
                 {9, false},
                 {11, false},
                 {-1, false},
                 {INT32_MIN, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "symbol " << c.symbol);
        // isKnownMarker and drawMarker have to agree: a symbol reported as unknown must leave the
        // canvas untouched, and a known one must leave ink.
        EXPECT_EQ(isKnownMarker(c.symbol), c.known);
        Framebuffer fb = makeCanvas(9, 9);
        drawMarker(fb, {4, 4}, c.symbol, INK);
        EXPECT_EQ(!allPels(fb, BACKGROUND), c.known);
    }
}

}  // namespace
