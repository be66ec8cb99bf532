// dirty_region.h: the changed parts of a framebuffer since the last present.
//
// Up to MAX_RECTS rectangles: a new rectangle that overlaps or touches one
// already kept is merged into it, and when the list is full it joins the kept
// rectangle whose union with it adds the fewest pels. A frame of small
// figures spread over the client (fifty short streaks) keeps a rectangle for
// each cluster, so presenting uploads little more than the pels that changed:
// a real display pays per pel uploaded far more than per rectangle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/pm.h"

namespace platform {

class DirtyRegion {
public:
    static constexpr size_t MAX_RECTS = 64;
    // Rectangles this close (in pels) count as near and merge; 0: only those
    // that overlap or share an edge or a corner.
    static constexpr LONG NEAR_GAP = 0;

    void add(const RECTL& rect);  // empty rectangles are ignored
    void clear() { count_ = 0; }
    bool empty() const { return count_ == 0; }
    size_t count() const { return count_; }
    const RECTL* rects() const { return rects_.data(); }
    RECTL bounds() const;

private:
    // The full list's choice of the kept rectangle that takes a new one.
    size_t cheapestFor(const RECTL& rect) const;
    // The slot's rectangle grows to take rect in, and then every kept one
    // that it comes near.
    void grow(size_t target, const RECTL& rect);
    void keep(size_t slot, const RECTL& rect, int64_t rectArea);
    // The mask of kept slots whose rectangle is near r (bit i for slot i).
    uint64_t slotsNear(const RECTL& r) const;

    std::array<RECTL, MAX_RECTS> rects_{};
    std::array<int64_t, MAX_RECTS> areas_{};  // as merge costs count them
    // The edges of rects_ widened by the gap that counts as near, one array
    // each, so that slotsNear tests every slot at once.
    alignas(16) std::array<LONG, MAX_RECTS> nearLefts_{};
    alignas(16) std::array<LONG, MAX_RECTS> nearBottoms_{};
    alignas(16) std::array<LONG, MAX_RECTS> nearRights_{};
    alignas(16) std::array<LONG, MAX_RECTS> nearTops_{};
    size_t count_ = 0;
};

}  // namespace platform
