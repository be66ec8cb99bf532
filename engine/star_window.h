// SPDX-License-Identifier: MIT
// star_window.h: the client window procedure and its frame protocol.
//
// Every event that changes the field first sends UM_ERASE (the current frame
// drawn again in backgroundColor), then changes the field, then sends or
// posts UM_DRAW (the new frame, a random palette colour per star).
#pragma once

#include "engine/star_field.h"
#include "platform/pm.h"

namespace VARIANT_NS {

// What each program supplies to the window procedure. Fixed when the
// program is built; the hooks may be null. The star count is the program's
// STAR_COUNT, set by its build, which also gives the field's arrays their
// length: one number, so the two cannot disagree.
struct VariantProfile {
    static constexpr LONG starCount = STAR_COUNT;
    void (*paintAlternate)(HPS hps, const StarField& field, LONG k);
    void (*onCreate)(HPS hps);
    void (*onButton1Down)(HPS hps);
};

// Defined by the program's variant.
extern const VariantProfile variantProfile;

constexpr ULONG UM_ERASE = WM_USER + 1;
constexpr ULONG UM_DRAW = WM_USER + 2;

extern const LONG starPalette[8];

// The anchor block, stored by the shell right after WinInitialize.
extern HAB hab;
extern BOOL alternateMode;  // FALSE: streaks; TRUE: the variant's alternate figures
extern LONG backgroundColor;

MRESULT StarWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The window's presentation space from WM_CREATE to WM_CLOSE, else
// NULLHANDLE: for a client procedure that passes its messages on to
// StarWindowProc and sets attributes of its own (the screensaver entry's
// options).
HPS starWindowPs();

}  // namespace VARIANT_NS
