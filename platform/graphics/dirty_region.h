// SPDX-License-Identifier: MIT
// dirty_region.h: the changed parts of a framebuffer since the last present.
//
// Up to MAX_RECTS rectangles (fewer when asked): a new rectangle that
// overlaps or touches one already kept is merged into it, and when the list
// is full it joins the kept rectangle whose union with it adds the fewest
// pels. A frame of small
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

    // How many rectangles to keep, 1 to MAX_RECTS: 1 keeps only the bounds
    // of what changed, for a display that takes the whole framebuffer.
    void setCapacity(size_t capacity);
    void add(const RECTL& rect);  // empty rectangles are ignored
    void clear() { count_ = 0; }
    bool empty() const { return count_ == 0; }
    size_t count() const { return count_; }
    const RECTL* rects() const { return rects_.data(); }
    RECTL bounds() const;

private:
    static constexpr size_t NONE = MAX_RECTS;

    // The first kept rectangle, other than skip, that is near r; NONE if none.
    size_t firstNear(const RECTL& r, size_t skip = NONE) const;
    // The full list's choice of the kept rectangle that takes a new one.
    size_t cheapestFor(const RECTL& rect) const;
    // The slot's rectangle grows to take rect in, and then every kept one
    // that it comes near.
    void grow(size_t target, const RECTL& rect);

    std::array<RECTL, MAX_RECTS> rects_{};
    size_t count_ = 0;
    size_t capacity_ = MAX_RECTS;
};

}  // namespace platform
