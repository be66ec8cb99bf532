// SPDX-License-Identifier: MIT
// star_field.h: the whole state of the animation.
//
// Star k is a streak from its tail points[2k] to its head points[2k + 1];
// speeds and signs hold its velocity along x (entry 2k) and y (entry 2k + 1).
// The arrays have a fixed length set when each program is built.
#pragma once

#include "platform/pm.h"

#ifndef STAR_COUNT
#error "STAR_COUNT is set by the program's build"
#endif

namespace VARIANT_NS {

constexpr LONG POINT_COUNT = 2 * STAR_COUNT;

struct StarField {
    SIZEL clientSize;
    POINTL origin;
    POINTL points[POINT_COUNT];
    LONG speeds[POINT_COUNT];
    LONG signs[POINT_COUNT];
};

// The one field of the process.
extern StarField starField;

void initField();
void advanceField();
void recenterField(LONG x, LONG y);
void resizeField(LONG cx, LONG cy);
void respawnStar(LONG k);

}  // namespace VARIANT_NS
