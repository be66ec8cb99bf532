// SPDX-License-Identifier: MIT
// rect.h: a rectangle of pels, right and top exclusive, and the one flip
// between rows counted upward and rows counted from the top.
//
// A rectangle holds the pels x with left <= x < right and y with
// bottom <= y < top (y upward), the same four numbers as RECTL, which it
// converts to and from: pm.h speaks RECTL, and the core turns it into a
// rectangle at its edge; inside, the figures, the changed areas, the invalid
// region and the displays speak Rect. A rectangle with no pels is empty,
// whatever its numbers; every operation here that comes out empty gives
// {0, 0, 0, 0}. Nothing here adds to a coordinate, so no operation can
// overflow, except the width, the height and the flip, which are for
// rectangles and rows inside an area.
//
// The window systems, the canvas and the pels in memory count rows downward
// from the top; the platform counts them upward. rowFromTop() turns one into
// the other (it is its own inverse), and flipped() does so for a rectangle,
// whose bottom then is its first row from the top and its top the row past
// its last: every display turns its rows through these two.
#pragma once

#include <algorithm>

#include "platform/pm.h"

namespace platform {

// Row y of an area height rows high, counted from the other end: from the
// top when y counts upward, upward when y counts from the top.
constexpr LONG rowFromTop(LONG y, LONG height) {
    return height - 1 - y;
}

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
    // Pels along x and along y (0 for an empty one), for a rectangle in an
    // area that has pels.
    constexpr LONG width() const { return empty() ? 0 : right - left; }
    constexpr LONG height() const { return empty() ? 0 : top - bottom; }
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

    // The same pels with the rows of an area areaHeight rows high counted
    // from the other end (rowFromTop): the bottom is the first row from the
    // top, the top the row past the last.
    constexpr Rect flipped(LONG areaHeight) const {
        if (empty()) return Rect{};
        return Rect{left, rowFromTop(top - 1, areaHeight), right,
                    rowFromTop(bottom, areaHeight) + 1};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
