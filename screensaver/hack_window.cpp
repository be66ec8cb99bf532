// SPDX-License-Identifier: MIT
// The screensaver entry's client window procedure.
#include "screensaver/hack_window.h"

#include "engine/random_source.h"
#include "engine/star_field.h"
#include "engine/star_window.h"

namespace VARIANT_NS {

namespace {

uint32_t windowId;
bool reshapes;
bool startAlternate;
bool startWithCrosses;

// The seed of the programs, with the window's id spread over all 32 bits
// (a multiplication by an odd constant, so that two ids never meet).
ULONG hackSeed() {
    return static_cast<ULONG>(calendarSeconds()) ^ (windowId * 0x9E3779B9U);
}

// The origin to the middle and every star born again there. Called after
// the size's erase and before its posted draw, as every change of the
// field is.
void reshapeField(LONG cx, LONG cy) {
    starField.origin = POINTL{cx / 2, cy / 2};
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        starField.points[2 * k] = starField.origin;
        starField.points[2 * k + 1] = starField.origin;
    }
}

}  // namespace

void setHackCommand(const HackCommand& command) {
    windowId = command.target == HackWindow::Given ? command.window : 0;
    reshapes = command.target != HackWindow::OwnFrame;
    startAlternate = command.alternate;
    startWithCrosses = command.crosses;
}

bool hackHasMarkers() {
    return variantProfile.onButton1Down != nullptr;
}

MRESULT HackWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const MRESULT result = StarWindowProc(hwnd, msg, mp1, mp2);
    switch (msg & 0xFFFF) {
        case WM_CREATE:
            // Nothing has drawn from the stream since the engine seeded it
            // and laid out the field: the same again from the hack's seed.
            seedRandom(hackSeed());
            initField();
            if (startAlternate) alternateMode = TRUE;
            if (startWithCrosses && hackHasMarkers()) variantProfile.onButton1Down(starWindowPs());
            break;
        case WM_SIZE:
            if (reshapes) reshapeField(SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
            break;
        default:
            break;
    }
    return result;
}

}  // namespace VARIANT_NS
