// SPDX-License-Identifier: MIT
// dirty_region.cpp: merging the changed rectangles of a frame.
#include "platform/graphics/dirty_region.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/graphics/rect.h"

namespace platform {
namespace {

constexpr int64_t NEAR_GAP = DirtyRegion::NEAR_GAP;

// In 64 bits, so that the gap cannot overflow at the ends of the range.
bool near(const Rect& a, const Rect& b) {
    return int64_t{a.left} <= int64_t{b.right} + NEAR_GAP &&
           int64_t{b.left} <= int64_t{a.right} + NEAR_GAP &&
           int64_t{a.bottom} <= int64_t{b.top} + NEAR_GAP &&
           int64_t{b.bottom} <= int64_t{a.top} + NEAR_GAP;
}

// The area, as a merge cost only: each side is capped at 2^30 so that the
// sums of areas cannot overflow; rectangles that large cost the same.
constexpr int64_t SIDE_CAP = int64_t{1} << 30;

int64_t area(const Rect& r) {
    const int64_t width = std::min(int64_t{r.right} - r.left, SIDE_CAP);
    const int64_t height = std::min(int64_t{r.top} - r.bottom, SIDE_CAP);
    return width * height;
}

// The bands that hold the rows from low to high (both included); false when
// some of those rows lie beyond the bands.
bool bandsOf(int64_t low, int64_t high, size_t& first, size_t& last, LONG bandRows, size_t bands) {
    if (low < 0 || high >= int64_t{bandRows} * static_cast<int64_t>(bands)) return false;
    first = static_cast<size_t>(low / bandRows);
    last = static_cast<size_t>(high / bandRows);
    return true;
}

uint64_t slotBit(size_t slot) {
    return uint64_t{1} << slot;
}

}  // namespace

void DirtyRegion::clear() {
    pendingCount_ = 0;
    while (count_ > 0) vacate(--count_);
}

void DirtyRegion::setDeferred(bool deferred) {
    settle();
    deferred_ = deferred;
}

void DirtyRegion::settlePending() const {
    const size_t count = pendingCount_;
    pendingCount_ = 0;
    for (size_t i = 0; i < count; ++i) merge(pending_[i]);
}

void DirtyRegion::place(size_t slot, const Rect& rect) const {
    rects_[slot] = rect;
    // A rectangle is near another whose rows meet its own, its top and
    // bottom edges included: it reaches the bands of both edges' rows.
    size_t first = 0, last = 0;
    if (!bandsOf(rect.bottom, rect.top, first, last, BAND_ROWS, BANDS)) {
        unbanded_ |= slotBit(slot);
        return;
    }
    for (size_t band = first; band <= last; ++band) bands_[band] |= slotBit(slot);
}

void DirtyRegion::vacate(size_t slot) const {
    const Rect& rect = rects_[slot];
    size_t first = 0, last = 0;
    if (!bandsOf(rect.bottom, rect.top, first, last, BAND_ROWS, BANDS)) {
        unbanded_ &= ~slotBit(slot);
        return;
    }
    for (size_t band = first; band <= last; ++band) bands_[band] &= ~slotBit(slot);
}

uint64_t DirtyRegion::candidatesNear(const Rect& r) const {
    const uint64_t kept = count_ == MAX_RECTS ? ~uint64_t{0} : slotBit(count_) - 1;
    size_t first = 0, last = 0;
    if (!bandsOf(int64_t{r.bottom} - NEAR_GAP, int64_t{r.top} + NEAR_GAP, first, last, BAND_ROWS,
                 BANDS)) {
        return kept;
    }
    uint64_t candidates = unbanded_;
    for (size_t band = first; band <= last; ++band) candidates |= bands_[band];
    return candidates & kept;
}

void DirtyRegion::setCapacity(size_t capacity) {
    settle();
    capacity_ = std::clamp<size_t>(capacity, 1, MAX_RECTS);
    // Fold what no longer fits into what stays.
    while (count_ > capacity_) {
        --count_;
        const Rect last = rects_[count_];
        vacate(count_);
        grow(cheapestFor(last), last);
    }
}

size_t DirtyRegion::firstNear(const Rect& r, size_t skip) const {
    // The candidates in slot order, so that the first near one is found.
    uint64_t candidates = candidatesNear(r);
    if (skip != NONE) candidates &= ~slotBit(skip);
    for (; candidates != 0; candidates &= candidates - 1) {
        const auto i = static_cast<size_t>(std::countr_zero(candidates));
        if (near(rects_[i], r)) return i;
    }
    return NONE;
}

void DirtyRegion::merge(const Rect& rect) const {
    if (rect.empty()) return;
    // The first kept rectangle near the new one takes it in. No two kept
    // rectangles are near each other, so one that holds the new rectangle is
    // the only one near it: then nothing changes. A frame erases each figure
    // and draws the next one where it was or next to it, so this is the
    // common case.
    if (const size_t target = firstNear(rect); target != NONE) {
        if (!rects_[target].contains(rect)) grow(target, rect);
    } else if (count_ < capacity_) {
        place(count_++, rect);
    } else {
        grow(cheapestFor(rect), rect);
    }
}

size_t DirtyRegion::cheapestFor(const Rect& rect) const {
    // The kept rectangle whose union with the new one adds the fewest pels
    // to its own (the new rectangle's own pels count the same for all).
    size_t target = 0;
    int64_t best = area(rects_[0].united(rect)) - area(rects_[0]);
    for (size_t i = 1; i < count_; ++i) {
        const int64_t cost = area(rects_[i].united(rect)) - area(rects_[i]);
        if (cost < best) {
            best = cost;
            target = i;
        }
    }
    return target;
}

void DirtyRegion::grow(size_t target, const Rect& rect) const {
    // The grown rectangle may now reach others: fold them in, first slot
    // first, until it is near none, so that the kept rectangles stay apart.
    Rect grown = rects_[target].united(rect);
    vacate(target);
    for (size_t i = firstNear(grown, target); i != NONE; i = firstNear(grown, target)) {
        grown = grown.united(rects_[i]);
        vacate(i);
        // The last slot moves into the freed one.
        --count_;
        if (target == count_) {
            target = i;
        } else if (i != count_) {
            vacate(count_);
            place(i, rects_[count_]);
        }
    }
    place(target, grown);
}

Rect DirtyRegion::bounds() const {
    settle();
    Rect box;
    for (size_t i = 0; i < count_; ++i) box = box.united(rects_[i]);
    return box;
}

}  // namespace platform
