// dirty_region.cpp: merging the changed rectangles of a frame.
#include "platform/dirty_region.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {
namespace {

// Rectangles this close (in pels) count as touching: presenting one
// slightly larger rectangle is cheaper than presenting two.
constexpr int64_t NEAR_GAP = 8;

bool isEmpty(const RECTL& r) {
    return r.xLeft >= r.xRight || r.yBottom >= r.yTop;
}

RECTL unionOf(const RECTL& a, const RECTL& b) {
    return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
                 std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

// 128 bits: a rectangle spanning the whole coordinate range has 2^64 pels.
// The product is taken unsigned: both sides are non-negative for the
// non-empty rectangles kept here.
__int128 area(const RECTL& r) {
    const auto width = static_cast<uint64_t>(int64_t{r.xRight} - r.xLeft);
    const auto height = static_cast<uint64_t>(int64_t{r.yTop} - r.yBottom);
    return static_cast<__int128>(static_cast<unsigned __int128>(width) * height);
}

bool near(const RECTL& a, const RECTL& b) {
    return int64_t{a.xLeft} <= int64_t{b.xRight} + NEAR_GAP &&
           int64_t{b.xLeft} <= int64_t{a.xRight} + NEAR_GAP &&
           int64_t{a.yBottom} <= int64_t{b.yTop} + NEAR_GAP &&
           int64_t{b.yBottom} <= int64_t{a.yTop} + NEAR_GAP;
}

// What merging two rectangles costs: the pels the union covers that neither
// of them does (negative when they overlap).
__int128 mergeCost(const RECTL& a, const RECTL& b) {
    return area(unionOf(a, b)) - area(a) - area(b);
}

// kept holds MAX_RECTS rectangles; returns the slot of the merged one.
size_t mergeClosestPair(std::array<RECTL, DirtyRegion::MAX_RECTS>& kept, const RECTL& rect) {
    constexpr size_t MAX_RECTS = DirtyRegion::MAX_RECTS;
    // The kept rectangles and the new one; the pair that is cheapest to merge
    // becomes one rectangle, which leaves MAX_RECTS.
    std::array<RECTL, MAX_RECTS + 1> all{};
    std::copy(kept.begin(), kept.end(), all.begin());
    all[MAX_RECTS] = rect;
    size_t bestA = 0, bestB = 1;
    __int128 best = mergeCost(all[0], all[1]);
    for (size_t a = 0; a < all.size(); ++a) {
        for (size_t b = a + 1; b < all.size(); ++b) {
            const __int128 cost = mergeCost(all[a], all[b]);
            if (cost < best) {
                best = cost;
                bestA = a;
                bestB = b;
            }
        }
    }
    all[bestA] = unionOf(all[bestA], all[bestB]);
    all[bestB] = all[MAX_RECTS];
    std::copy(all.begin(), all.begin() + MAX_RECTS, kept.begin());
    return bestA;
}

}  // namespace

void DirtyRegion::add(const RECTL& rect) {
    if (isEmpty(rect)) return;

    size_t target = count_;
    for (size_t i = 0; i < count_; ++i) {
        if (near(rects_[i], rect)) {
            target = i;
            break;
        }
    }
    if (target < count_) {
        rects_[target] = unionOf(rects_[target], rect);
    } else if (count_ < MAX_RECTS) {
        rects_[count_++] = rect;
        return;
    } else {
        target = mergeClosestPair(rects_, rect);
    }

    // The grown rectangle may now reach others: fold them in, so that the
    // kept rectangles stay apart from each other.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < count_; ++i) {
            if (i == target || !near(rects_[i], rects_[target])) continue;
            rects_[target] = unionOf(rects_[target], rects_[i]);
            rects_[i] = rects_[--count_];
            if (target == count_) target = i;
            merged = true;
            break;
        }
    }
}

RECTL DirtyRegion::bounds() const {
    if (count_ == 0) return RECTL{0, 0, 0, 0};
    RECTL box = rects_[0];
    for (size_t i = 1; i < count_; ++i) box = unionOf(box, rects_[i]);
    return box;
}

}  // namespace platform
