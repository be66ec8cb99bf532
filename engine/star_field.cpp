// SPDX-License-Identifier: MIT
// The star field: birth, steps, rebirth, recentring and resizing of the stars.
#include "engine/star_field.h"

#include "engine/random_source.h"

namespace VARIANT_NS {

StarField starField;

namespace {

constexpr LONG PROVISIONAL_CX = 500;
constexpr LONG PROVISIONAL_CY = 400;

LONG drawSpeed() {
    return nextRandom() % 10 + 1;
}

LONG drawSign() {
    return (nextRandom() & 1) != 0 ? 1 : -1;
}

// A head on an edge, x = cx or y = cy included, counts as inside.
bool headOutside(const POINTL& head) {
    return head.x < 0 || head.y < 0 || head.x > starField.clientSize.cx ||
           head.y > starField.clientSize.cy;
}

}  // namespace

void initField() {
    // The real client size arrives with the first WM_SIZE.
    starField.clientSize = {PROVISIONAL_CX, PROVISIONAL_CY};
    starField.origin = {PROVISIONAL_CX / 2, PROVISIONAL_CY / 2};
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        starField.points[2 * k] = {0, 0};
        starField.points[2 * k + 1] = starField.origin;
        // Four draws per star in this order, x speed, y speed, x sign,
        // y sign: the traces and pictures recorded from a seed depend on it.
        starField.speeds[2 * k] = drawSpeed();
        starField.speeds[2 * k + 1] = drawSpeed();
        starField.signs[2 * k] = drawSign();
        starField.signs[2 * k + 1] = drawSign();
    }
}

void respawnStar(LONG k) {
    starField.points[2 * k] = starField.origin;
    starField.points[2 * k + 1] = starField.origin;
    // The y entry of each pair draws first, the other way round from
    // initField: the recorded traces depend on this order too.
    starField.speeds[2 * k + 1] = drawSpeed();
    starField.speeds[2 * k] = drawSpeed();
    starField.signs[2 * k + 1] = drawSign();
    starField.signs[2 * k] = drawSign();
}

void advanceField() {
    // Every tail is copied before any head moves or is tested.
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        starField.points[2 * k] = starField.points[2 * k + 1];
    }
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        POINTL& head = starField.points[2 * k + 1];
        // The test is on the head the last frame showed, so a head that has
        // just stepped beyond an edge is shown there once before its rebirth.
        if (headOutside(head)) {
            respawnStar(k);
        } else {
            head.x += starField.signs[2 * k] * starField.speeds[2 * k];
            head.y += starField.signs[2 * k + 1] * starField.speeds[2 * k + 1];
        }
    }
}

void recenterField(LONG x, LONG y) {
    starField.origin = {x, y};
    // Speeds and signs stay: every star leaves the new origin as it moved before.
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        starField.points[2 * k] = starField.points[2 * k + 1];
        starField.points[2 * k + 1] = starField.origin;
    }
}

void resizeField(LONG cx, LONG cy) {
    starField.clientSize = {cx, cy};
    // The test is on the origin, not on the head: when the origin lies beyond
    // the new edge, every head comes to the middle of that axis. Heads left
    // outside otherwise are reborn at the next step.
    bool pullX = starField.origin.x > cx;
    bool pullY = starField.origin.y > cy;
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        POINTL& head = starField.points[2 * k + 1];
        if (pullX) {
            head.x = cx / 2;
        }
        if (pullY) {
            head.y = cy / 2;
        }
    }
    if (pullX) {
        starField.origin.x = cx / 2;
    }
    if (pullY) {
        starField.origin.y = cy / 2;
    }
}

}  // namespace VARIANT_NS
