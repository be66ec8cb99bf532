// SPDX-License-Identifier: MIT
// The screensaver entry's client window procedure.
#include "screensaver/hack_window.h"

#include "engine/star_window.h"

namespace VARIANT_NS {

namespace {

bool centred;

}  // namespace

MRESULT HackWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MRESULT result = StarWindowProc(hwnd, msg, mp1, mp2);
    if ((msg & 0xFFFF) == WM_SIZE && !centred) {
        centred = true;
        LONG cx = SHORT1FROMMP(mp2);
        LONG cy = SHORT2FROMMP(mp2);
        // Posted: it comes after the UM_DRAW that the size posted, as a
        // press would.
        WinPostMsg(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(cx / 2, cy / 2), 0);
    }
    return result;
}

}  // namespace VARIANT_NS
