// SPDX-License-Identifier: MIT
// The dirty region: every added pel stays covered by at most MAX_RECTS
// rectangles.
#include "platform/graphics/dirty_region.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "canvas.h"

namespace {

using platform::DirtyRegion;
using raster_test::emptyRect;

// Feeds rectangles to a DirtyRegion and compares its list and its bounds with what was added.
// Right and top edges are exclusive throughout, so a pel on xRight or yTop lies outside. The tests
// that add many rectangles record them in a vector as they go, and expectCoversAll walks that
// vector pel by pel through regionCovers and compares the kept rectangles pairwise with overlap.
// Each test builds its own regions, so no state passes between tests.
bool covers(const RECTL& outer, LONG x, LONG y) {
    return x >= outer.xLeft && x < outer.xRight && y >= outer.yBottom && y < outer.yTop;
}

bool regionCovers(const DirtyRegion& region, LONG x, LONG y) {
    for (size_t i = 0; i < region.count(); ++i) {
        if (covers(region.rects()[i], x, y)) return true;
    }
    return false;
}

// The comparisons are strict, so rectangles that share only an edge or a corner do not overlap:
// {10, 10, 20, 20} and {20, 10, 30, 20} fail at 20 < 20. Both arguments must be non-empty for the
// answer to mean a shared pel.
bool overlap(const RECTL& a, const RECTL& b) {
    return a.xLeft < b.xRight && b.xLeft < a.xRight && a.yBottom < b.yTop && b.yBottom < a.yTop;
}

// At most MAX_RECTS rectangles, none empty, no pel presented twice, and every
// pel that was added still covered.
void expectCoversAll(const DirtyRegion& region, const std::vector<RECTL>& added) {
    // A failed ASSERT leaves only this helper, not the test that called it, so a caller that loops
    // has to ask for HasFatalFailure itself.
    ASSERT_LE(region.count(), DirtyRegion::MAX_RECTS);
    for (size_t i = 0; i < region.count(); ++i) {
        EXPECT_FALSE(emptyRect(region.rects()[i]));
        for (size_t j = i + 1; j < region.count(); ++j) {
            EXPECT_FALSE(overlap(region.rects()[i], region.rects()[j]))
                << "rects " << i << ", " << j;
        }
    }
    // The cost grows with the area of the added rectangles, so this helper suits small ones only.
    for (const RECTL& r : added) {
        for (LONG y = r.yBottom; y < r.yTop; ++y) {
            for (LONG x = r.xLeft; x < r.xRight; ++x) {
                ASSERT_TRUE(regionCovers(region, x, y)) << "pel " << x << "," << y << " lost";
            }
        }
    }
}

void expectRect(const RECTL& r, const RECTL& expected) {
    EXPECT_EQ(r.xLeft, expected.xLeft);
    EXPECT_EQ(r.yBottom, expected.yBottom);
    EXPECT_EQ(r.xRight, expected.xRight);
    EXPECT_EQ(r.yTop, expected.yTop);
}

TEST(DirtyRegionTest, EmptyRectanglesAreIgnored) {
    DirtyRegion region;
    // In order: no area at all, no width, no height, inverted in x, inverted in y.
    const RECTL empties[] = {{0, 0, 0, 0}, {5, 5, 5, 9}, {5, 5, 9, 5}, {9, 5, 5, 9}, {5, 9, 9, 5}};
    for (const RECTL& r : empties) region.add(r);
    EXPECT_TRUE(region.empty());
    EXPECT_TRUE(emptyRect(region.bounds()));

    region.add({1, 2, 3, 4});
    // The same input against a list that holds something. Joining {9, 5, 5, 9} by plain minimum
    // and maximum would stretch {1, 2, 3, 4} to {1, 2, 5, 9}, so an empty rectangle must be
    // dropped before any merge.
    for (const RECTL& r : empties) region.add(r);
    ASSERT_EQ(region.count(), 1u);
    expectRect(region.rects()[0], {1, 2, 3, 4});
}

TEST(DirtyRegionTest, NearRectanglesMergeAndFarOnesStayApart) {
    DirtyRegion region;
    region.add({10, 10, 20, 20});
    region.add({300, 10, 310, 20});
    EXPECT_EQ(region.count(), 2u);
    region.add({18, 15, 25, 30});    // overlaps the first
    region.add({310, 20, 315, 25});  // touches the second at a corner
    ASSERT_EQ(region.count(), 2u);
    // The union of {10, 10, 20, 20} and {18, 15, 25, 30}. Checking by index also fixes the order
    // of the list: the left group stays first.
    expectRect(region.rects()[0], {10, 10, 25, 30});
    expectRect(region.rects()[1], {300, 10, 315, 25});
    expectRect(region.bounds(), {10, 10, 315, 30});

    // A rectangle that bridges both folds them into one.
    region.add({20, 12, 305, 14});
    // The bridge meets the first rectangle in x from 20 to 25 and the second from 300 to 305,
    // within the height of both, so one add has to merge twice.
    ASSERT_EQ(region.count(), 1u);
    expectRect(region.rects()[0], {10, 10, 315, 30});

    region.clear();
    EXPECT_TRUE(region.empty());
}

TEST(DirtyRegionTest, FullListMergesAndKeepsEveryPelCovered) {
    DirtyRegion region;
    std::vector<RECTL> added;
    // Far apart along a diagonal: each one needs its own rectangle until
    // the list is full.
    const LONG total = static_cast<LONG>(DirtyRegion::MAX_RECTS) + 4;
    for (LONG i = 0; i < total; ++i) {
        const RECTL r{i * 100, i * 100, i * 100 + 5, i * 100 + 5};
        region.add(r);
        added.push_back(r);
        // Neighbours lie 95 pels apart on both axes, so nothing merges early: the count rises by
        // one per add and then stays at MAX_RECTS.
        EXPECT_EQ(region.count(), std::min<size_t>(i + 1, DirtyRegion::MAX_RECTS));
        // Checked after each add, since a merge forced by a full list makes a large rectangle that
        // could run into others in the list.
        expectCoversAll(region, added);
    }
    const LONG far = (total - 1) * 100 + 5;
    expectRect(region.bounds(), {0, 0, far, far});
}

TEST(DirtyRegionTest, RandomFramesKeepEveryPelCovered) {
    const uint32_t seed = raster_test::testSeed();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // Sizes of -2, -1 and 0 make empty or inverted rectangles, so ignored input is mixed in with
    // the rest.
    std::uniform_int_distribution<LONG> position(0, 491), size(-2, 16);
    for (int frame = 0; frame < 200; ++frame) {
        DirtyRegion region;
        std::vector<RECTL> added;
        // Starts inside out, so the first real rectangle replaces all four sides.
        RECTL box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int n = 0; n < 100; ++n) {
            const LONG x = position(rng), y = position(rng) % 372;
            const RECTL r{x, y, x + size(rng), y + size(rng)};
            region.add(r);
            // Skipped only after the add: the region has to cope with the empty rectangle, while
            // the reference box must not be widened by it.
            if (emptyRect(r)) continue;
            added.push_back(r);
            box = {std::min(box.xLeft, r.xLeft), std::min(box.yBottom, r.yBottom),
                   std::max(box.xRight, r.xRight), std::max(box.yTop, r.yTop)};
        }
        expectCoversAll(region, added);
        // With nothing added, box is still inside out and there is nothing to compare.
        if (!added.empty()) expectRect(region.bounds(), box);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(DirtyRegionTest, RectanglesAcrossTheWholeCoordinateRange) {
    DirtyRegion region;
    for (LONG i = 0; i < 10; ++i) {
        // The width here is up to 2^32 - 1, which a signed 32-bit value cannot hold, so sizes or
        // areas worked out in LONG would overflow. The first of these already spans the range
        // expected of bounds().
        region.add({INT32_MIN + i, INT32_MIN, INT32_MAX - i, INT32_MAX});
        region.add({i * 1000, 0, i * 1000 + 1, 1});
    }
    EXPECT_LE(region.count(), DirtyRegion::MAX_RECTS);
    expectRect(region.bounds(), {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
}

}  // namespace

namespace {

// A region that keeps one rectangle keeps the bounds of everything added;
// lowering the capacity folds the kept rectangles into fewer that hold them.
TEST(DirtyRegionCapacityTest, OneRectangleKeepsTheBoundsAndFewerHoldWhatMoreHeld) {
    const RECTL added[] = {{10, 10, 20, 20}, {300, 5, 301, 6}, {-4, 100, 2, 120}, {50, 50, 60, 60}};
    platform::DirtyRegion one;
    one.setCapacity(1);
    for (const RECTL& r : added) one.add(r);
    ASSERT_EQ(one.count(), 1u);
    // No single input has these bounds: left and top come from the third rectangle, bottom and
    // right from the second.
    const RECTL bounds = one.rects()[0];
    EXPECT_EQ(bounds.xLeft, -4);
    EXPECT_EQ(bounds.yBottom, 5);
    EXPECT_EQ(bounds.xRight, 301);
    EXPECT_EQ(bounds.yTop, 120);

    platform::DirtyRegion many;
    for (const RECTL& r : added) many.add(r);
    // The four lie apart, so none merges before the capacity is lowered.
    ASSERT_EQ(many.count(), 4u);
    many.setCapacity(2);
    ASSERT_EQ(many.count(), 2u);
    for (const RECTL& r : added) {
        bool held = false;
        for (size_t i = 0; i < many.count(); ++i) {
            const RECTL& k = many.rects()[i];
            // One kept rectangle must hold the added one whole; being covered in pieces by two
            // does not count.
            held = held || (k.xLeft <= r.xLeft && k.yBottom <= r.yBottom && r.xRight <= k.xRight &&
                            r.yTop <= k.yTop);
        }
        EXPECT_TRUE(held);
    }
}

}  // namespace

namespace {

// Deferred, a region keeps the rectangles as they come and merges them when
// read: it reads back as the region that merged each at once, with fewer
// rectangles than it defers, with more (the rest merge as they come), with
// one kept rectangle, and across a clear and a change of capacity.
TEST(DirtyRegionDeferredTest, ReadsBackAsTheRegionThatMergedAtOnce) {
    std::mt19937 rng(raster_test::testSeed());
    std::uniform_int_distribution<LONG> position(0, 491), size(-2, 16);
    const struct {
        const char* name;
        size_t rects;
        size_t capacity;
    } cases[] = {
        {"a frame's worth", 100, DirtyRegion::MAX_RECTS},
        {"more than it defers", DirtyRegion::DEFERRED_RECTS + 40, DirtyRegion::MAX_RECTS},
        {"the bounds alone", 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DirtyRegion deferred, direct;
        deferred.setDeferred(true);
        deferred.setCapacity(c.capacity);
        direct.setCapacity(c.capacity);
        for (int round = 0; round < 3; ++round) {
            for (size_t n = 0; n < c.rects; ++n) {
                const LONG x = position(rng), y = position(rng) % 372;
                const RECTL r{x, y, x + size(rng), y + size(rng)};
                deferred.add(r);
                direct.add(r);
            }
            EXPECT_EQ(deferred.empty(), direct.empty());
            expectRect(deferred.bounds(), direct.bounds());
            ASSERT_EQ(deferred.count(), direct.count());
            for (size_t i = 0; i < direct.count(); ++i) {
                expectRect(deferred.rects()[i], direct.rects()[i]);
            }
            deferred.clear();
            direct.clear();
            EXPECT_TRUE(deferred.empty());
        }
        // Rectangles still deferred when the capacity changes are kept.
        deferred.add({10, 10, 20, 20});
        deferred.add({400, 300, 410, 310});
        deferred.setCapacity(1);
        ASSERT_EQ(deferred.count(), 1u);
        expectRect(deferred.rects()[0], {10, 10, 410, 310});
    }
}

}  // namespace
