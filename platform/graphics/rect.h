// SPDX-License-Identifier: MIT
// rect.h: a rectangle of pels, right and top exclusive.
//
// A rectangle holds the pels x with left <= x < right and y with
// bottom <= y < top (y upward), the same four numbers as RECTL, which it
// converts to and from: the figures, the changed areas, the invalid region
// and the displays speak RECTL at their edges. A rectangle with no pels is
// empty, whatever its numbers; every operation here that comes out empty
// gives {0, 0, 0, 0}. Nothing here adds to a coordinate, so no operation can
// overflow.
#pragma once

#include <algorithm>

#include "platform/pm.h"

namespace platform {

struct Rect {
    LONG left = 0;
    LONG bottom = 0;
    LONG right = 0;
    LONG top = 0;

    constexpr Rect() = default;
    constexpr Rect(LONG l, LONG b, LONG r, LONG t) : left(l), bottom(b), right(r), top(t) {}
    // Every RECTL is a rectangle, and every rectangle a RECTL.
    constexpr Rect(const RECTL& r) : Rect(r.xLeft, r.yBottom, r.xRight, r.yTop) {}
    constexpr operator RECTL() const { return RECTL{left, bottom, right, top}; }

    // The pels of an area width by height whose lower-left pel is (0, 0).
    static constexpr Rect ofSize(LONG width, LONG height) { return Rect{0, 0, width, height}; }

    constexpr bool empty() const { return left >= right || bottom >= top; }
    // Are all of inner's pels in this rectangle? Any rectangle holds an empty one.
    constexpr bool contains(const Rect& inner) const {
        return inner.empty() || (left <= inner.left && bottom <= inner.bottom &&
                                 inner.right <= right && inner.top <= top);
    }
    // The pels that lie in both.
    constexpr Rect intersected(const Rect& other) const {
        const Rect both{std::max(left, other.left), std::max(bottom, other.bottom),
                        std::min(right, other.right), std::min(top, other.top)};
        return both.empty() ? Rect{} : both;
    }
    // The smallest rectangle that holds the pels of both.
    constexpr Rect united(const Rect& other) const {
        if (other.empty()) return empty() ? Rect{} : *this;
        if (empty()) return other;
        return Rect{std::min(left, other.left), std::min(bottom, other.bottom),
                    std::max(right, other.right), std::max(top, other.top)};
    }
    // The pels that an area width by height from (0, 0) has.
    constexpr Rect clipped(LONG width, LONG height) const {
        return intersected(ofSize(width, height));
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
