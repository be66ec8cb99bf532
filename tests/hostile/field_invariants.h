// SPDX-License-Identifier: MIT
// field_invariants.h: what must hold of the star field and the display mode
// after every message the window procedure handles, whatever the messages
// were.
//
// Every coordinate lies in -10 ... 65545 (a head at most one step of 10 pels
// beyond a client edge of at most 65535), every speed in 1 ... 10, every sign
// is +1 or -1, the client size and the origin lie in 0 ... 65535 on each
// axis, and the display mode is 0 or 1. Right after a resize the client size
// is the one the resize carried and the origin lies within it.
//
// The check allocates nothing, so that it can run inside a stretch in which
// allocations are counted.
#pragma once

#include <cstddef>
#include <cstdio>

#include "engine/star_field.h"
#include "engine/star_window.h"
#include "platform/pm.h"

namespace VARIANT_NS {

constexpr LONG MIN_COORDINATE = -10;
constexpr LONG MAX_COORDINATE = 65545;
constexpr LONG MAX_AXIS = 65535;

// True when the field is sound. Otherwise false, with the first fault found
// written to fault (one line).
inline bool fieldIsSound(const StarField& field, char* fault, size_t size) {
    auto within = [](LONG v, LONG low, LONG high) { return v >= low && v <= high; };
    if (!within(field.clientSize.cx, 0, MAX_AXIS) || !within(field.clientSize.cy, 0, MAX_AXIS)) {
        std::snprintf(fault, size, "client size %d x %d", static_cast<int>(field.clientSize.cx),
                      static_cast<int>(field.clientSize.cy));
        return false;
    }
    if (!within(field.origin.x, 0, MAX_AXIS) || !within(field.origin.y, 0, MAX_AXIS)) {
        std::snprintf(fault, size, "origin (%d, %d)", static_cast<int>(field.origin.x),
                      static_cast<int>(field.origin.y));
        return false;
    }
    for (LONG i = 0; i < POINT_COUNT; ++i) {
        const POINTL& p = field.points[i];
        if (!within(p.x, MIN_COORDINATE, MAX_COORDINATE) ||
            !within(p.y, MIN_COORDINATE, MAX_COORDINATE)) {
            std::snprintf(fault, size, "point %d at (%d, %d)", static_cast<int>(i),
                          static_cast<int>(p.x), static_cast<int>(p.y));
            return false;
        }
        if (!within(field.speeds[i], 1, 10)) {
            std::snprintf(fault, size, "speed %d is %d", static_cast<int>(i),
                          static_cast<int>(field.speeds[i]));
            return false;
        }
        if (field.signs[i] != 1 && field.signs[i] != -1) {
            std::snprintf(fault, size, "sign %d is %d", static_cast<int>(i),
                          static_cast<int>(field.signs[i]));
            return false;
        }
    }
    if (alternateMode != FALSE && alternateMode != TRUE) {
        std::snprintf(fault, size, "alternate mode %u", static_cast<unsigned>(alternateMode));
        return false;
    }
    return true;
}

// After WM_SIZE with this mp2: the field holds the size it carried, and the
// origin lies within that size.
inline bool resizedFieldIsSound(const StarField& field, MPARAM mp2, char* fault, size_t size) {
    LONG cx = SHORT1FROMMP(mp2);
    LONG cy = SHORT2FROMMP(mp2);
    if (field.clientSize.cx != cx || field.clientSize.cy != cy) {
        std::snprintf(fault, size, "resized to %d x %d but the field holds %d x %d",
                      static_cast<int>(cx), static_cast<int>(cy),
                      static_cast<int>(field.clientSize.cx), static_cast<int>(field.clientSize.cy));
        return false;
    }
    if (field.origin.x > cx || field.origin.y > cy) {
        std::snprintf(fault, size, "origin (%d, %d) outside the client %d x %d after a resize",
                      static_cast<int>(field.origin.x), static_cast<int>(field.origin.y),
                      static_cast<int>(cx), static_cast<int>(cy));
        return false;
    }
    return fieldIsSound(field, fault, size);
}

}  // namespace VARIANT_NS
