// SPDX-License-Identifier: MIT
// The dirty region's merge rule at its limits: the gap that still counts as
// near on each side, at the ends of the coordinate range, in each of the
// kept slots, and the invariant that no two kept rectangles are near.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "canvas.h"
#include "platform/graphics/dirty_region.h"

namespace {

using platform::DirtyRegion;

// The gap, in pels, that still merges two rectangles.
constexpr LONG NEAR_GAP = DirtyRegion::NEAR_GAP;

bool near(const RECTL& a, const RECTL& b) {
    return int64_t{a.xLeft} <= int64_t{b.xRight} + NEAR_GAP &&
           int64_t{b.xLeft} <= int64_t{a.xRight} + NEAR_GAP &&
           int64_t{a.yBottom} <= int64_t{b.yTop} + NEAR_GAP &&
           int64_t{b.yBottom} <= int64_t{a.yTop} + NEAR_GAP;
}

bool holds(const RECTL& outer, const RECTL& inner) {
    return outer.xLeft <= inner.xLeft && outer.yBottom <= inner.yBottom &&
           inner.xRight <= outer.xRight && inner.yTop <= outer.yTop;
}

bool same(const RECTL& a, const RECTL& b) {
    return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

// Every added rectangle held whole by one kept rectangle (the merges only
// grow rectangles), and no two kept rectangles near each other.
void expectApartAndHolding(const DirtyRegion& region, const std::vector<RECTL>& added) {
    ASSERT_LE(region.count(), DirtyRegion::MAX_RECTS);
    for (size_t i = 0; i < region.count(); ++i) {
        for (size_t j = i + 1; j < region.count(); ++j) {
            EXPECT_FALSE(near(region.rects()[i], region.rects()[j])) << "rects " << i << ", " << j;
        }
    }
    for (const RECTL& r : added) {
        bool held = false;
        for (size_t i = 0; i < region.count(); ++i) held = held || holds(region.rects()[i], r);
        EXPECT_TRUE(held) << r.xLeft << "," << r.yBottom << "," << r.xRight << "," << r.yTop;
    }
}

struct GapCase {
    const char* name;
    RECTL kept, added;
    bool merges;
};

TEST(DirtyRegionNearTest, RectanglesAtTheGapMergeAndOnePelFurtherStayApart) {
    constexpr LONG MAX = INT32_MAX, MIN = INT32_MIN, G = NEAR_GAP;
    const RECTL box{100, 100, 110, 110};
    const GapCase cases[] = {
        {"left, at the gap", box, {80, 100, 100 - G, 110}, true},
        {"left, a pel further", box, {80, 100, 99 - G, 110}, false},
        {"right, at the gap", box, {110 + G, 100, 130, 110}, true},
        {"right, a pel further", box, {111 + G, 100, 130, 110}, false},
        {"below, at the gap", box, {100, 80, 110, 100 - G}, true},
        {"below, a pel further", box, {100, 80, 110, 99 - G}, false},
        {"above, at the gap", box, {100, 110 + G, 110, 130}, true},
        {"above, a pel further", box, {100, 111 + G, 110, 130}, false},
        {"corner, at the gap both ways", box, {110 + G, 110 + G, 112 + G, 112 + G}, true},
        {"corner, a pel further one way", box, {110 + G, 111 + G, 112 + G, 112 + G}, false},
        {"near in x only", box, {104, 200, 106, 210}, false},
        {"at the top of the range, at the gap",
         {MAX - 5, 0, MAX, 5},
         {MAX - 20, 0, MAX - 5 - G, 5},
         true},
        {"at the top of the range, a pel further",
         {MAX - 5, 0, MAX, 5},
         {MAX - 20, 0, MAX - 6 - G, 5},
         false},
        {"at the bottom of the range, at the gap",
         {0, MIN, 5, MIN + 5},
         {0, MIN + 5 + G, 5, MIN + 20},
         true},
        {"at the bottom of the range, a pel further",
         {0, MIN, 5, MIN + 5},
         {0, MIN + 6 + G, 5, MIN + 20},
         false},
        {"the whole range and a pel", {MIN, MIN, MAX, MAX}, {MAX - 1, MAX - 1, MAX, MAX}, true},
        {"a pel at each end of the range",
         {MIN, MIN, MIN + 1, MIN + 1},
         {MAX - 1, MAX - 1, MAX, MAX},
         false},
    };
    for (const GapCase& c : cases) {
        for (bool addedFirst : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (addedFirst ? ", added first" : ""));
            DirtyRegion region;
            region.add(addedFirst ? c.added : c.kept);
            region.add(addedFirst ? c.kept : c.added);
            ASSERT_EQ(region.count(), c.merges ? 1u : 2u);
            if (c.merges) {
                const RECTL both{std::min(c.kept.xLeft, c.added.xLeft),
                                 std::min(c.kept.yBottom, c.added.yBottom),
                                 std::max(c.kept.xRight, c.added.xRight),
                                 std::max(c.kept.yTop, c.added.yTop)};
                EXPECT_TRUE(same(region.rects()[0], both));
            }
        }
    }
}

// Rectangles far apart fill every slot; a rectangle near one of them joins
// that one and leaves the others as they were.
TEST(DirtyRegionNearTest, EachSlotTakesInWhatComesNearIt) {
    for (size_t slot = 0; slot < DirtyRegion::MAX_RECTS; ++slot) {
        SCOPED_TRACE(::testing::Message() << "slot " << slot);
        DirtyRegion region;
        for (LONG i = 0; i < static_cast<LONG>(DirtyRegion::MAX_RECTS); ++i) {
            region.add({i * 100, 0, i * 100 + 10, 10});
        }
        ASSERT_EQ(region.count(), DirtyRegion::MAX_RECTS);
        std::vector<RECTL> before(region.rects(), region.rects() + region.count());

        const LONG x = static_cast<LONG>(slot) * 100;
        region.add({x + 4, 10 + NEAR_GAP, x + 6, 30});  // at the gap above it
        ASSERT_EQ(region.count(), DirtyRegion::MAX_RECTS);
        for (size_t i = 0; i < region.count(); ++i) {
            const RECTL expected = i == slot ? RECTL{x, 0, x + 10, 30} : before[i];
            EXPECT_TRUE(same(region.rects()[i], expected)) << "rect " << i;
        }
    }
}

// A rectangle that bridges two kept ones, in one group of four slots or
// across groups, up to the last slot, folds them into one; what is left
// stays apart and holds everything added.
TEST(DirtyRegionNearTest, BridgesFoldKeptRectanglesFromAnyGroup) {
    const std::pair<LONG, LONG> bridges[] = {{0, 1}, {1, 6},   {3, 4},   {6, 7},   {0, 7},
                                             {2, 5}, {31, 32}, {32, 33}, {59, 63}, {0, 63}};
    for (const auto& [from, to] : bridges) {
        SCOPED_TRACE(::testing::Message() << "from " << from << " to " << to);
        DirtyRegion region;
        std::vector<RECTL> added;
        for (LONG i = 0; i < static_cast<LONG>(DirtyRegion::MAX_RECTS); ++i) {
            added.push_back({i * 100, i * 100, i * 100 + 10, i * 100 + 10});
            region.add(added.back());
        }
        // A thin bar from the one's corner to the other's, far from the rest
        // only when the two are neighbours.
        added.push_back({from * 100 + 5, from * 100 + 5, to * 100 + 5, to * 100 + 5});
        region.add(added.back());
        expectApartAndHolding(region, added);
        EXPECT_LT(region.count(), DirtyRegion::MAX_RECTS);
    }
}

TEST(DirtyRegionNearTest, RandomAddsKeepRectanglesApartAcrossTheRange) {
    const uint32_t seed = raster_test::testSeed();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // Positions in a client, and near both ends of the coordinate range.
    std::uniform_int_distribution<LONG> place(0, 2), inClient(0, 600), offset(0, 400), size(1, 30);
    auto coordinate = [&]() -> LONG {
        switch (place(rng)) {
            case 0:
                return INT32_MIN + offset(rng);
            case 1:
                return INT32_MAX - 430 + offset(rng);
            default:
                return inClient(rng);
        }
    };
    for (int frame = 0; frame < 300; ++frame) {
        DirtyRegion region;
        std::vector<RECTL> added;
        // Twice as many as there are slots: the full list merges too.
        for (size_t n = 0; n < 2 * DirtyRegion::MAX_RECTS; ++n) {
            const LONG x = coordinate(), y = coordinate();
            added.push_back({x, y, x + size(rng), y + size(rng)});
            region.add(added.back());
        }
        expectApartAndHolding(region, added);
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace

namespace {

// The merge rule as a plain search of every kept rectangle in slot order,
// with no index: what the region's bands must find the same, slot for slot.
class EverySlotSearched {
public:
    explicit EverySlotSearched(size_t capacity) : capacity_(capacity) {}
    void add(const RECTL& rect) {
        if (rect.xLeft >= rect.xRight || rect.yBottom >= rect.yTop) return;
        if (const size_t target = firstNear(rect, NONE); target != NONE) {
            if (!holds(rects_[target], rect)) grow(target, rect);
        } else if (rects_.size() < capacity_) {
            rects_.push_back(rect);
        } else {
            size_t target = 0;
            for (size_t i = 1; i < rects_.size(); ++i) {
                if (growth(rects_[i], rect) < growth(rects_[target], rect)) target = i;
            }
            grow(target, rect);
        }
    }
    const std::vector<RECTL>& rects() const { return rects_; }

private:
    static constexpr size_t NONE = SIZE_MAX;
    static RECTL unite(const RECTL& a, const RECTL& b) {
        return {std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
                std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
    }
    static int64_t area(const RECTL& r) {
        const int64_t cap = int64_t{1} << 30;
        return std::min(int64_t{r.xRight} - r.xLeft, cap) *
               std::min(int64_t{r.yTop} - r.yBottom, cap);
    }
    static int64_t growth(const RECTL& kept, const RECTL& r) {
        return area(unite(kept, r)) - area(kept);
    }
    size_t firstNear(const RECTL& r, size_t skip) const {
        for (size_t i = 0; i < rects_.size(); ++i) {
            if (i != skip && near(rects_[i], r)) return i;
        }
        return NONE;
    }
    void grow(size_t target, const RECTL& rect) {
        RECTL grown = unite(rects_[target], rect);
        for (size_t i = firstNear(grown, target); i != NONE; i = firstNear(grown, target)) {
            grown = unite(grown, rects_[i]);
            rects_[i] = rects_.back();
            rects_.pop_back();
            if (target == rects_.size()) target = i;
        }
        rects_[target] = grown;
    }

    std::vector<RECTL> rects_;
    size_t capacity_;
};

// Small figures whose edges fall on a lattice of 8 pels, so that many touch,
// about the rows where bands meet, below the first band and past the last
// one, and tall ones across many bands; frame after frame in one region
// (cleared between frames), kept to each capacity.
TEST(DirtyRegionNearTest, TheBandsFindWhatASearchOfEverySlotFinds) {
    const uint32_t seed = raster_test::testSeed();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<LONG> row(-5, 262), column(0, 40), small(1, 3), kind(0, 9);
    for (const size_t capacity : {DirtyRegion::MAX_RECTS, size_t{7}, size_t{1}}) {
        SCOPED_TRACE(::testing::Message() << "capacity " << capacity);
        DirtyRegion region;
        region.setCapacity(capacity);
        for (int frame = 0; frame < 40; ++frame) {
            EverySlotSearched model(capacity);
            region.clear();
            for (int n = 0; n < 150; ++n) {
                const LONG x = 8 * column(rng), y = 8 * row(rng);
                const LONG height = 8 * (kind(rng) == 0 ? 20 * small(rng) : small(rng));
                const RECTL rect{x, y, x + 8 * small(rng), y + height};
                region.add(rect);
                model.add(rect);
                ASSERT_EQ(region.count(), model.rects().size()) << "add " << n;
                for (size_t i = 0; i < region.count(); ++i) {
                    ASSERT_TRUE(same(region.rects()[i], model.rects()[i]))
                        << "add " << n << ", slot " << i;
                }
            }
        }
    }
}

}  // namespace
