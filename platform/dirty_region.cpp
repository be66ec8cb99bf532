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

// The area, as a merge cost only: each side is capped at 2^30 so that the
// sums of areas cannot overflow; rectangles that large cost the same.
constexpr int64_t SIDE_CAP = int64_t{1} << 30;

int64_t area(const RECTL& r) {
    const int64_t width = std::min(int64_t{r.xRight} - r.xLeft, SIDE_CAP);
    const int64_t height = std::min(int64_t{r.yTop} - r.yBottom, SIDE_CAP);
    return width * height;
}

bool near(const RECTL& a, const RECTL& b) {
    return int64_t{a.xLeft} <= int64_t{b.xRight} + NEAR_GAP &&
           int64_t{b.xLeft} <= int64_t{a.xRight} + NEAR_GAP &&
           int64_t{a.yBottom} <= int64_t{b.yTop} + NEAR_GAP &&
           int64_t{b.yBottom} <= int64_t{a.yTop} + NEAR_GAP;
}

// What merging two rectangles costs: the pels the union covers that neither
// of them does.
int64_t mergeCost(const RECTL& a, const RECTL& b) {
    return area(unionOf(a, b)) - area(a) - area(b);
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
        // Full: the new rectangle joins the kept one that it is cheapest to
        // merge with. Weighing every kept pair as well would save a little
        // area now and then, at several times the cost of each add, and an
        // add runs for every figure drawn.
        target = 0;
        int64_t best = mergeCost(rects_[0], rect);
        for (size_t i = 1; i < count_; ++i) {
            const int64_t cost = mergeCost(rects_[i], rect);
            if (cost < best) {
                best = cost;
                target = i;
            }
        }
        rects_[target] = unionOf(rects_[target], rect);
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
