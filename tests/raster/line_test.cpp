// SPDX-License-Identifier: MIT
// Lines: exact pels, the same pels from either end, exact clipping.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "canvas.h"
#include "platform/graphics/raster.h"

namespace {

using namespace raster_test;
using platform::Framebuffer;
using platform::raster::drawLine;

// A line with its pels written out by hand, so the expectation owes nothing to any line algorithm.
// The order of pels does not matter, as the test turns them into a set, but each must lie inside
// the 12 x 10 canvas that the test draws on.
struct KnownLine {
    const char* name;
    POINTL a, b;
    std::vector<Pel> pels;
};

class KnownLineTest : public ::testing::TestWithParam<KnownLine> {};

// Draws each known line from a to b and again from b to a, on a fresh canvas each time so that
// pels left by the first pass cannot hide a gap in the second. The returned box is checked against
// the listed pels, not against what was drawn.
TEST_P(KnownLineTest, CoversExactlyItsPelsFromEitherEnd) {
    const KnownLine& line = GetParam();
    const PelSet expected(line.pels.begin(), line.pels.end());
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "drawn from b to a" : "drawn from a to b");
        Framebuffer fb = makeCanvas(12, 10);
        const RECTL box =
            reversed ? drawLine(fb, line.b, line.a, INK) : drawLine(fb, line.a, line.b, INK);
        EXPECT_EQ(inkedPels(fb), expected) << picture(fb);
        expectBox(box, expected);
    }
}

// The last argument turns each name into part of the test's name, so names must be unique and made
// of letters, digits or underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Lines, KnownLineTest,
    ::testing::Values(
        KnownLine{"Point", {4, 4}, {4, 4}, {{4, 4}}},
        KnownLine{"Horizontal", {1, 2}, {6, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}}},
        KnownLine{"Vertical", {3, 1}, {3, 5}, {{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        KnownLine{"Diagonal", {1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        KnownLine{"AntiDiagonal", {1, 4}, {4, 1}, {{1, 4}, {2, 3}, {3, 2}, {4, 1}}},
        // Minor steps land where the exact line crosses half a pel.
        KnownLine{"Shallow", {0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        KnownLine{
            "ShallowFalling", {0, 5}, {5, 3}, {{0, 5}, {1, 5}, {2, 4}, {3, 4}, {4, 3}, {5, 3}}},
        KnownLine{"Steep", {2, 0}, {4, 5}, {{2, 0}, {2, 1}, {3, 2}, {3, 3}, {4, 4}, {4, 5}}},
        // 8 pels across, 1 up: the step comes at the midpoint.
        KnownLine{"NearlyFlat",
                  {0, 0},
                  {7, 1},
                  {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A line is one pel per step along its longer axis, from end to end, each pel
// touching the one before.
void expectConnectedLine(const PelSet& pels, POINTL a, POINTL b) {
    // Both ends count, hence the extra one: from 10,10 to 19,13 the distances are 9 and 3, which
    // makes 10 pels. A line that stepped along its shorter axis would fall short of that.
    const LONG dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    EXPECT_EQ(pels.size(), static_cast<size_t>(std::max(dx, dy) + 1));
    EXPECT_TRUE(pels.count({a.x, a.y}));
    EXPECT_TRUE(pels.count({b.x, b.y}));
    for (const auto& [x, y] : pels) {
        // The starting pel has none before it, and in a line of one pel it has no neighbour at
        // all.
        if (x == a.x && y == a.y) continue;
        bool touches = false;
        for (LONG ny = y - 1; ny <= y + 1; ++ny) {
            for (LONG nx = x - 1; nx <= x + 1; ++nx) {
                // Diagonal neighbours count as touching, since a step may move along both axes at
                // once.
                if ((nx != x || ny != y) && pels.count({nx, ny})) touches = true;
            }
        }
        EXPECT_TRUE(touches) << "pel " << x << "," << y << " stands alone";
    }
}

// Direction matters where the exact line passes halfway between two pels. Towards 18,14 the line
// is at y 10.5 in column 11: rounding away from the centre gives 11, rounding away from the far
// end gives 10. Both drawings agree only if the rounding starts from the same end whichever way
// the line is given.
TEST(LineTest, EveryOctantCoversTheSamePelsInBothDirections) {
    const POINTL centre{10, 10};
    // Ends around the centre: each octant, its borders (axes and diagonals),
    // and slopes that round at a half pel.
    const POINTL ends[] = {{19, 10}, {19, 13}, {19, 19}, {13, 19}, {10, 19}, {7, 19}, {1, 19},
                           {1, 13},  {1, 10},  {1, 7},   {1, 1},   {7, 1},   {10, 1}, {13, 1},
                           {19, 1},  {19, 7},  {18, 14}, {14, 18}, {2, 14},  {14, 2}, {16, 11}};
    for (const POINTL& end : ends) {
        SCOPED_TRACE(::testing::Message() << "to " << end.x << "," << end.y);
        Framebuffer forward = makeCanvas(21, 21), backward = makeCanvas(21, 21);
        drawLine(forward, centre, end, INK);
        drawLine(backward, end, centre, INK);
        EXPECT_EQ(forward.pels, backward.pels) << picture(forward) << "\n" << picture(backward);
        expectConnectedLine(inkedPels(forward), centre, end);
    }
}

// Draws the line into a canvas large enough to hold it whole, shifted by
// margin, and returns the part that the small canvas shows.
Framebuffer clippedByReference(LONG width, LONG height, LONG margin, POINTL a, POINTL b) {
    // Both ends must lie within margin of the small canvas, or the big canvas would clip the line
    // too and be no reference. Shifting by whole pels leaves the rounding unchanged.
    Framebuffer big = makeCanvas(width + 2 * margin, height + 2 * margin);
    drawLine(big, {a.x + margin, a.y + margin}, {b.x + margin, b.y + margin}, INK);
    Framebuffer view = makeCanvas(width, height);
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) view.indexRow(y)[x] = big.indexRow(y + margin)[x + margin];
    }
    return view;
}

TEST(LineTest, RandomLinesAreSymmetricAndClipExactly) {
    const uint32_t seed = testSeed();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // Ends reach up to MARGIN pels beyond each edge, just what the reference canvas holds: x runs
    // from -40 to 62, which becomes 0 to 102 on a canvas 103 wide.
    constexpr LONG W = 23, H = 17, MARGIN = 40;
    std::uniform_int_distribution<LONG> coordX(-MARGIN, W + MARGIN - 1);
    std::uniform_int_distribution<LONG> coordY(-MARGIN, H + MARGIN - 1);
    for (int n = 0; n < 3000; ++n) {
        // Braces evaluate their elements from left to right, so the order of the draws is fixed
        // and a seed repeats the same lines.
        const POINTL a{coordX(rng), coordY(rng)}, b{coordX(rng), coordY(rng)};
        SCOPED_TRACE(::testing::Message()
                     << "line " << a.x << "," << a.y << " to " << b.x << "," << b.y);
        Framebuffer forward = makeCanvas(W, H), backward = makeCanvas(W, H);
        const RECTL box = drawLine(forward, a, b, INK);
        drawLine(backward, b, a, INK);
        ASSERT_EQ(forward.pels, backward.pels) << picture(forward) << "\n" << picture(backward);
        ASSERT_EQ(forward.pels, clippedByReference(W, H, MARGIN, a, b).pels) << picture(forward);
        expectBox(box, inkedPels(forward));
    }
}

// The pels of a line, one per column of an x-major line, worked out directly
// from the rounding rule for the columns that the canvas shows.
PelSet xMajorReference(const Framebuffer& fb, POINTL a, POINTL b) {
    // Needs a.x and b.x to differ, as dx is a divisor, and dy no longer than dx. Starting from the
    // left end makes halves round away from it.
    if (a.x > b.x) std::swap(a, b);
    // Across the whole range dx is 2^32 - 1, too large for 32 bits.
    const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    const int64_t ady = dy < 0 ? -dy : dy, sy = dy < 0 ? -1 : 1;
    PelSet pels;
    for (LONG x = 0; x < fb.width; ++x) {
        const int64_t i = int64_t{x} - a.x;
        if (i < 0 || i > dx) continue;
        // Adding dx before dividing by 2 * dx rounds i * ady / dx to the nearest, halves up; the
        // sign is applied afterwards, so falling lines also round away from a. From -30000,12 to
        // 30000,2, column 0 has i = 30000 and (600000 + 60000) / 120000 = 5, so y is 7. Corner to
        // corner of the range, the product passes 64 bits from column 1 on.
        const unsigned __int128 num =
            static_cast<unsigned __int128>(2 * i) * static_cast<uint64_t>(ady) + dx;
        const int64_t y = a.y + sy * static_cast<int64_t>(num / static_cast<uint64_t>(2 * dx));
        if (y >= 0 && y < fb.height) pels.insert({x, static_cast<LONG>(y)});
    }
    return pels;
}

TEST(LineTest, LongLinesFarOutsideClipExactly) {
    struct Case {
        const char* name;
        POINTL a, b;
    };
    // As xMajorReference requires, no case is steeper than a diagonal; each starts left of column
    // 0 and ends right of column 39. The falling line between the range corners has y = -1 - x, so
    // it misses the canvas and must draw nothing.
    const Case cases[] = {
        {"across after a large resize", {-10, 3}, {65545, 9}},
        {"from far left to far right", {-30000, 12}, {30000, 2}},
        {"enters through the bottom", {-60000, -5000}, {65545, 6000}},
        {"passes above", {-60000, 30}, {65545, 40}},
        {"whole coordinate range", {INT32_MIN, -100}, {INT32_MAX, 100}},
        {"whole range, falling", {INT32_MIN, 1000}, {INT32_MAX, -1000}},
        {"corner to corner of the range", {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}},
        {"range corners, falling", {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}},
    };
    for (const Case& c : cases) {
        for (bool transposed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (transposed ? ", transposed" : ""));
            // Swapping x and y turns the same cases into lines that step along y. The canvas is
            // square so that the mirrored pels fit as well.
            const POINTL a = transposed ? POINTL{c.a.y, c.a.x} : c.a;
            const POINTL b = transposed ? POINTL{c.b.y, c.b.x} : c.b;
            Framebuffer fb = makeCanvas(40, 40);
            const RECTL box = drawLine(fb, a, b, INK);
            Framebuffer back = makeCanvas(40, 40);
            drawLine(back, b, a, INK);
            EXPECT_EQ(fb.pels, back.pels);

            // The transposed case is checked against the reference of the
            // untransposed line, mirrored.
            const Framebuffer plain = makeCanvas(40, 40);
            // Only the width and height of plain are used; nothing is drawn on it.
            PelSet expected;
            for (const auto& [x, y] : xMajorReference(plain, c.a, c.b)) {
                expected.insert(transposed ? Pel{y, x} : Pel{x, y});
            }
            EXPECT_EQ(inkedPels(fb), expected) << picture(fb);
            expectBox(box, expected);
        }
    }
}

// The line runs through 0,0, yet with no pels to cover the returned box must be empty.
TEST(LineTest, EmptyFramebufferTakesNothing) {
    Framebuffer fb = makeCanvas(0, 0);
    EXPECT_TRUE(emptyRect(drawLine(fb, {-5, -5}, {5, 5}, INK)));
}

}  // namespace
