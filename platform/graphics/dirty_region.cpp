// dirty_region.cpp: merging the changed rectangles of a frame.
//
// An add runs for every figure drawn, some hundred times a frame, so the
// search over the kept rectangles tests four at a time, without a branch per
// rectangle, and only as many groups of four as are in use: which of them
// are near a rectangle comes out as a mask of slots. Most adds end there,
// with a rectangle that one kept already holds.
#include "platform/graphics/dirty_region.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

constexpr LONG NEAR_GAP = DirtyRegion::NEAR_GAP;

inline bool isEmpty(const RECTL& r) {
    return r.xLeft >= r.xRight || r.yBottom >= r.yTop;
}

inline RECTL unionOf(const RECTL& a, const RECTL& b) {
    return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
                 std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

inline bool contains(const RECTL& outer, const RECTL& inner) {
    return outer.xLeft <= inner.xLeft && outer.yBottom <= inner.yBottom &&
           inner.xRight <= outer.xRight && inner.yTop <= outer.yTop;
}

// The area, as a merge cost only: each side is capped at 2^30 so that the
// sums of areas cannot overflow; rectangles that large cost the same.
constexpr int64_t SIDE_CAP = int64_t{1} << 30;

inline int64_t area(const RECTL& r) {
    const int64_t width = std::min(int64_t{r.xRight} - r.xLeft, SIDE_CAP);
    const int64_t height = std::min(int64_t{r.yTop} - r.yBottom, SIDE_CAP);
    return width * height;
}

// v + gap, held at the ends of the 32-bit range.
inline LONG saturatingAdd(LONG v, LONG gap) {
    LONG sum = 0;
    if (__builtin_add_overflow(v, gap, &sum)) return gap > 0 ? INT32_MAX : INT32_MIN;
    return sum;
}

// Two rectangles a and b are near when a.xLeft - NEAR_GAP <= b.xRight,
// a.xRight + NEAR_GAP >= b.xLeft, and the same along y: the kept
// rectangles' edges are stored so widened, held inside 32 bits (which
// keeps each comparison exact, since no edge lies beyond them).
inline RECTL widened(const RECTL& r) {
    return RECTL{saturatingAdd(r.xLeft, -NEAR_GAP), saturatingAdd(r.yBottom, -NEAR_GAP),
                 saturatingAdd(r.xRight, NEAR_GAP), saturatingAdd(r.yTop, NEAR_GAP)};
}

// Four slots side by side, one 32-bit edge each.
typedef LONG Lanes __attribute__((vector_size(16)));
constexpr size_t LANES = sizeof(Lanes) / sizeof(LONG);
static_assert(DirtyRegion::MAX_RECTS % LANES == 0 && DirtyRegion::MAX_RECTS <= 64,
              "the masks test whole groups of four slots, in 64 bits");

inline Lanes lanesAt(const LONG* edges) {
    Lanes v;
    std::memcpy(&v, edges, sizeof v);
    return v;
}

// One bit per lane, set where the lane is all ones (a comparison's true).
inline uint64_t laneBits(Lanes v) {
#if defined(__SSE2__)
    return static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(v))));
#else
    const Lanes bits = v & Lanes{1, 2, 4, 8};
    return static_cast<uint64_t>(bits[0] | bits[1] | bits[2] | bits[3]);
#endif
}

}  // namespace

inline uint64_t DirtyRegion::slotsNear(const RECTL& r) const {
    uint64_t mask = 0;
    // Slots past count_ hold stale edges; their bits are dropped below.
    for (size_t first = 0; first < count_; first += LANES) {
        const Lanes apart =
            (lanesAt(&nearLefts_[first]) > r.xRight) | (lanesAt(&nearBottoms_[first]) > r.yTop) |
            (lanesAt(&nearRights_[first]) < r.xLeft) | (lanesAt(&nearTops_[first]) < r.yBottom);
        mask |= laneBits(~apart) << first;
    }
    return count_ < 64 ? mask & ((uint64_t{1} << count_) - 1) : mask;
}

void DirtyRegion::add(const RECTL& rect) {
    if (isEmpty(rect)) return;
    if (const uint64_t nearSlots = slotsNear(rect); nearSlots != 0) {
        // The first kept rectangle near the new one takes it in. No two kept
        // rectangles are near each other, so one that holds the new
        // rectangle is the only one near it: then nothing changes. A frame
        // erases each figure and draws the next one where it was or next to
        // it, so this is the common case, and it costs one search.
        const size_t target = static_cast<size_t>(std::countr_zero(nearSlots));
        if (!contains(rects_[target], rect)) grow(target, rect);
    } else if (count_ < MAX_RECTS) {
        keep(count_++, rect, area(rect));
    } else {
        grow(cheapestFor(rect), rect);
    }
}

size_t DirtyRegion::cheapestFor(const RECTL& rect) const {
    // The kept rectangle whose union with the new one adds the fewest pels
    // to its own (the new rectangle's own pels count the same for all).
    // Weighing every kept pair as well would save a little area now and
    // then, at several times the cost of each add.
    size_t target = 0;
    int64_t best = area(unionOf(rects_[0], rect)) - areas_[0];
    for (size_t i = 1; i < MAX_RECTS; ++i) {
        const int64_t cost = area(unionOf(rects_[i], rect)) - areas_[i];
        const bool cheaper = cost < best;
        best = cheaper ? cost : best;
        target = cheaper ? i : target;
    }
    return target;
}

// Out of line, so that the common add, which never grows anything, keeps
// few registers to save.
__attribute__((noinline)) void DirtyRegion::grow(size_t target, const RECTL& rect) {
    // The grown rectangle may now reach others: fold them in, first slot
    // first, until it is near none, so that the kept rectangles stay apart.
    RECTL grown = unionOf(rects_[target], rect);
    for (;;) {
        const uint64_t others = slotsNear(grown) & ~(uint64_t{1} << target);
        if (others == 0) break;
        const size_t i = static_cast<size_t>(std::countr_zero(others));
        grown = unionOf(grown, rects_[i]);
        // The last slot moves into the freed one.
        --count_;
        if (i != count_) keep(i, rects_[count_], areas_[count_]);
        if (target == count_) target = i;
    }
    keep(target, grown, area(grown));
}

void DirtyRegion::keep(size_t slot, const RECTL& rect, int64_t rectArea) {
    rects_[slot] = rect;
    areas_[slot] = rectArea;
    const RECTL reach = widened(rect);
    nearLefts_[slot] = reach.xLeft;
    nearBottoms_[slot] = reach.yBottom;
    nearRights_[slot] = reach.xRight;
    nearTops_[slot] = reach.yTop;
}

RECTL DirtyRegion::bounds() const {
    if (count_ == 0) return RECTL{0, 0, 0, 0};
    RECTL box = rects_[0];
    for (size_t i = 1; i < count_; ++i) box = unionOf(box, rects_[i]);
    return box;
}

}  // namespace platform
