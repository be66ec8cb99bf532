// dirty_region.h: the changed parts of a framebuffer since the last present.
//
// A handful of rectangles: a new rectangle that touches or lies near one
// already kept is merged into it, and when the list is full it joins the kept
// rectangle whose union with it adds the fewest pels, so presenting costs a
// few blits however many figures changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/pm.h"

namespace platform {

class DirtyRegion {
public:
    static constexpr size_t MAX_RECTS = 8;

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
    uint32_t slotsNear(const RECTL& r) const;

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
