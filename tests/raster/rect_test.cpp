// SPDX-License-Identifier: MIT
// The rectangle: right and top exclusive, empty whatever the numbers of an
// empty one, and every empty result {0, 0, 0, 0}.
#include "platform/graphics/rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace platform {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Rect's own namespace.
// The numbers come out in the order of the initialisers below.
void PrintTo(const Rect& r, std::ostream* out) {
    *out << "{" << r.left << ", " << r.bottom << ", " << r.right << ", " << r.top << "}";
}

}  // namespace platform

namespace {

using platform::Rect;

constexpr LONG MIN = INT32_MIN;
constexpr LONG MAX = INT32_MAX;

struct PairCase {
    const char* name;
    Rect a;
    Rect b;
    Rect expected;
};

TEST(Rect, IntersectedKeepsThePelsOfBoth) {
    // A right edge of 10 makes 9 the last column, so a neighbour starting at 10 shares no pel. The
    // larger left and the smaller right are then both 10, and the result must still be {0, 0, 0,
    // 0}, not {10, 0, 10, 10}.
    const PairCase cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}},
        {"one inside the other", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {"sharing the right edge only", {0, 0, 10, 10}, {10, 0, 20, 10}, {}},
        {"sharing the top edge only", {0, 0, 10, 10}, {0, 10, 10, 20}, {}},
        {"apart", {0, 0, 2, 2}, {5, 5, 7, 7}, {}},
        {"with an inverted one", {0, 0, 10, 10}, {8, 8, 2, 2}, {}},
        {"the whole range", {MIN, MIN, MAX, MAX}, {-5, -5, 5, 5}, {-5, -5, 5, 5}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.intersected(c.b), c.expected);
        EXPECT_EQ(c.b.intersected(c.a), c.expected);
    }
}

TEST(Rect, UnitedHoldsBothAndIgnoresAnEmptyOne) {
    // The result is the bounds, not a set union: {0, 0, 2, 2} and {5, 6, 7, 8} give {0, 0, 7, 8},
    // which also holds pels of neither.
    const PairCase cases[] = {
        {"apart", {0, 0, 2, 2}, {5, 6, 7, 8}, {0, 0, 7, 8}},
        {"one inside the other", {0, 0, 10, 10}, {2, 3, 4, 5}, {0, 0, 10, 10}},
        {"with a zero-width one", {1, 1, 2, 2}, {-9, -9, -9, 9}, {1, 1, 2, 2}},
        // Its numbers would stretch the bounds to -5 if they counted.
        {"with an inverted one", {1, 1, 2, 2}, {-5, -5, -10, -10}, {1, 1, 2, 2}},
        {"both empty", {3, 3, 3, 3}, {7, 7, 1, 1}, {}},
        {"at the ends of the range", {MIN, MIN, 0, 0}, {0, 0, MAX, MAX}, {MIN, MIN, MAX, MAX}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.united(c.b), c.expected);
        EXPECT_EQ(c.b.united(c.a), c.expected);
    }
}

TEST(Rect, ClippedKeepsThePelsOfTheArea) {
    struct Case {
        const char* name;
        Rect rect;
        LONG width, height;
        Rect expected;
    };
    const Case cases[] = {
        {"inside", {2, 3, 4, 5}, 10, 10, {2, 3, 4, 5}},
        {"over the lower-left corner", {-3, -4, 4, 5}, 10, 10, {0, 0, 4, 5}},
        {"over the upper-right corner", {8, 7, 20, 30}, 10, 10, {8, 7, 10, 10}},
        {"beyond the right edge", {10, 0, 12, 5}, 10, 10, {}},
        {"an area without pels", {0, 0, 5, 5}, 0, 10, {}},
        {"the whole range", {MIN, MIN, MAX, MAX}, 640, 480, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rect.clipped(c.width, c.height), c.expected);
    }
}

TEST(Rect, ContainsEveryPelOfTheInnerOne) {
    struct Case {
        const char* name;
        Rect outer;
        Rect inner;
        bool expected;
    };
    // Containment is about pels: an empty inner rectangle has none to miss, so it is inside
    // wherever its numbers lie, while an empty outer one cannot hold a single pel.
    const Case cases[] = {
        {"itself", {0, 0, 10, 10}, {0, 0, 10, 10}, true},
        {"one pel wider", {0, 0, 10, 10}, {0, 0, 11, 10}, false},
        {"one pel lower", {0, 0, 10, 10}, {0, -1, 10, 10}, false},
        {"an empty one far off", {0, 0, 10, 10}, {50, 50, 50, 60}, true},
        {"a pel, from an empty one", {5, 5, 5, 5}, {5, 5, 6, 6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.outer.contains(c.inner), c.expected);
    }
}

TEST(Rect, EmptyMeansNoPels) {
    EXPECT_TRUE(Rect{}.empty());
    EXPECT_TRUE((Rect{0, 0, 0, 5}.empty()));
    EXPECT_TRUE((Rect{0, 0, 5, 0}.empty()));
    EXPECT_TRUE((Rect{4, 4, 2, 9}.empty()));
    EXPECT_FALSE((Rect{0, 0, 1, 1}.empty()));
    // The width here is 2^32 - 1, which wraps to -1 in 32 bits, so emptiness has to come from
    // comparing the edges, not from the sign of a 32-bit difference.
    EXPECT_FALSE((Rect{MIN, MIN, MAX, MAX}.empty()));
}

TEST(Rect, FlippedHoldsTheSamePelsCountedFromTheTop) {
    struct Case {
        const char* name;
        Rect rect;
        LONG areaHeight;
        Rect expected;
    };
    // The new bottom is areaHeight - top and the new top is areaHeight - bottom. For {2, 3, 4, 6}
    // in 10 rows that is 10 - 6 = 4 and 10 - 3 = 7.
    const Case cases[] = {
        {"the bottom row", {0, 0, 5, 1}, 10, {0, 9, 5, 10}},
        {"the top row", {0, 9, 5, 10}, 10, {0, 0, 5, 1}},
        {"the whole area", {0, 0, 7, 10}, 10, {0, 0, 7, 10}},
        {"inside", {2, 3, 4, 6}, 10, {2, 4, 4, 7}},
        {"a one-row area", {3, 0, 4, 1}, 1, {3, 0, 4, 1}},
        {"empty", {2, 5, 2, 8}, 10, {}},
        {"inverted", {2, 8, 4, 5}, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect down = c.rect.flipped(c.areaHeight);
        EXPECT_EQ(down, c.expected);
        // Flipping twice restores a rectangle with pels; an empty one loses its numbers in the
        // first flip and stays {0, 0, 0, 0}.
        EXPECT_EQ(down.flipped(c.areaHeight), c.rect.empty() ? Rect{} : c.rect);
        // An empty rectangle flips to {0, 0, 0, 0}, so these two also require both sizes to be 0
        // when just one axis is empty: {2, 8, 4, 5} has width 0 although its right is 2 beyond its
        // left.
        EXPECT_EQ(down.width(), c.rect.width());
        EXPECT_EQ(down.height(), c.rect.height());
        // Pel by pel: row y upward is row rowFromTop(y) from the top.
        for (LONG y = -1; y <= c.areaHeight; ++y) {
            const LONG row = platform::rowFromTop(y, c.areaHeight);
            EXPECT_EQ(platform::rowFromTop(row, c.areaHeight), y);
            // Without the last condition {2, 5, 2, 8} would claim rows 5 to 7, though it has no
            // pels and its flipped form has no rows.
            const bool inRect = y >= c.rect.bottom && y < c.rect.top && !c.rect.empty();
            EXPECT_EQ(inRect, row >= down.bottom && row < down.top) << "row " << y;
        }
    }
}

TEST(Rect, WidthAndHeightCountPels) {
    EXPECT_EQ((Rect{2, 3, 7, 4}.width()), 5);
    EXPECT_EQ((Rect{2, 3, 7, 4}.height()), 1);
    EXPECT_EQ((Rect{7, 3, 2, 4}.width()), 0);  // inverted: no pels
    EXPECT_EQ((Rect{2, 4, 7, 3}.height()), 0);
}

TEST(Rect, CarriesTheNumbersOfRectl) {
    // Four different numbers, so that two edges swapped in either conversion show up.
    const RECTL rectl{1, 2, 3, 4};
    const Rect rect = rectl;
    EXPECT_EQ(rect, (Rect{1, 2, 3, 4}));
    const RECTL back = rect;
    EXPECT_EQ(back.xLeft, 1);
    EXPECT_EQ(back.yBottom, 2);
    EXPECT_EQ(back.xRight, 3);
    EXPECT_EQ(back.yTop, 4);
}

}  // namespace
