// dirty_region.h: the changed parts of a framebuffer since the last present.
//
// A handful of rectangles: a new rectangle that touches or lies near one
// already kept is merged into it, and when the list is full it joins the kept
// rectangle whose union with it adds the fewest pels, so presenting costs a
// few blits however many figures changed.
#pragma once

#include <array>
#include <cstddef>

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
    std::array<RECTL, MAX_RECTS> rects_{};
    size_t count_ = 0;
};

}  // namespace platform
