// SPDX-License-Identifier: MIT
// The client window procedure: each message that changes the field erases
// the current frame, changes the field, then draws the new frame.
#include "engine/star_window.h"

#include "engine/random_source.h"
#include "engine/star_field.h"

namespace VARIANT_NS {

HAB hab;
BOOL alternateMode;
LONG backgroundColor = CLR_BLACK;

// Indexed by a draw mod 8; every entry shows on the black background.
const LONG starPalette[8] = {CLR_WHITE,  CLR_BLUE, CLR_RED,  CLR_GREEN,
                             CLR_YELLOW, CLR_CYAN, CLR_PINK, CLR_NEUTRAL};

namespace {

constexpr ULONG TIMER_ID = 0;
constexpr ULONG TIMER_PERIOD_MS = 50;

HDC windowDc;
// NULLHANDLE before WM_CREATE and after WM_CLOSE: a UM_DRAW posted just
// before the close can still arrive, and then draws nothing.
HPS windowPs;

// Streak mode draws a line from tail to head; the alternate mode is the
// variant's. The same figure for the same star in the erase and draw passes.
void paintStar(LONG k) {
    if (alternateMode) {
        variantProfile.paintAlternate(windowPs, starField, k);
    } else {
        GpiMove(windowPs, &starField.points[2 * k]);
        GpiLine(windowPs, &starField.points[2 * k + 1]);
    }
}

void eraseFrame() {
    if (windowPs == NULLHANDLE) {
        return;
    }
    GpiSetColor(windowPs, backgroundColor);
    for (LONG k = 0; k < variantProfile.starCount; ++k) {
        paintStar(k);
    }
}

void drawFrame() {
    if (windowPs == NULLHANDLE) {
        return;
    }
    for (LONG k = 0; k < variantProfile.starCount; ++k) {
        // One draw per star, before it is drawn, in either mode.
        GpiSetColor(windowPs, starPalette[nextRandom() % 8]);
        paintStar(k);
    }
}

MRESULT create(HWND hwnd) {
    alternateMode = FALSE;
    // The seed comes before initField makes the first draws.
    seedRandom(static_cast<ULONG>(calendarSeconds()));
    initField();
    windowDc = WinOpenWindowDC(hwnd);
    // The page has the field's provisional size; the real one comes with WM_SIZE.
    SIZEL page = starField.clientSize;
    windowPs = GpiCreatePS(hab, windowDc, &page, PU_PELS | GPIT_NORMAL | GPIA_ASSOC);
    GpiSetDrawingMode(windowPs, DM_DRAW);
    if (variantProfile.onCreate != nullptr) {
        variantProfile.onCreate(windowPs);
    }
    WinStartTimer(hab, hwnd, TIMER_ID, TIMER_PERIOD_MS);
    return 0;
}

MRESULT size(HWND hwnd, MPARAM mp2) {
    LONG cx = SHORT1FROMMP(mp2);
    LONG cy = SHORT2FROMMP(mp2);
    WinSendMsg(hwnd, UM_ERASE, 0, 0);
    resizeField(cx, cy);
    WinPostMsg(hwnd, UM_DRAW, 0, 0);
    return 0;
}

MRESULT paint(HWND hwnd) {
    RECTL update{};
    HPS paintPs = WinBeginPaint(hwnd, NULLHANDLE, &update);
    // The fill goes through the window's own presentation space; the paint
    // one only brackets the update.
    WinFillRect(windowPs, &update, backgroundColor);
    WinEndPaint(paintPs);
    // The stars may cross the update rectangle anywhere, so all are redrawn.
    WinSendMsg(hwnd, UM_ERASE, 0, 0);
    WinSendMsg(hwnd, UM_DRAW, 0, 0);
    return 0;
}

MRESULT timer(HWND hwnd) {
    WinSendMsg(hwnd, UM_ERASE, 0, 0);
    advanceField();
    WinSendMsg(hwnd, UM_DRAW, 0, 0);
    return 1;
}

MRESULT closeWindow(HWND hwnd) {
    // The window, its device context and its timer go when the shell
    // destroys the frame after the loop has ended.
    GpiDestroyPS(windowPs);
    windowPs = NULLHANDLE;
    WinPostMsg(hwnd, WM_QUIT, 0, 0);
    return 0;
}

MRESULT button1Down(HWND hwnd, MPARAM mp1) {
    LONG x = SHORT1FROMMP(mp1);
    LONG y = SHORT2FROMMP(mp1);
    WinSendMsg(hwnd, UM_ERASE, 0, 0);
    // After the erase, so the old frame goes with the attributes that drew it.
    if (variantProfile.onButton1Down != nullptr) {
        variantProfile.onButton1Down(windowPs);
    }
    recenterField(x, y);
    WinPostMsg(hwnd, UM_DRAW, 0, 0);
    return 0;
}

MRESULT button2Down(HWND hwnd) {
    // Erased in the mode it was drawn in, drawn in the new one.
    WinSendMsg(hwnd, UM_ERASE, 0, 0);
    alternateMode = alternateMode ? FALSE : TRUE;
    WinPostMsg(hwnd, UM_DRAW, 0, 0);
    return 0;
}

}  // namespace

HPS starWindowPs() {
    return windowPs;
}

MRESULT StarWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // A message is its identifier's low 16 bits.
    ULONG id = msg & 0xFFFF;
    switch (id) {
        case WM_CREATE:
            return create(hwnd);
        case WM_SIZE:
            return size(hwnd, mp2);
        case WM_PAINT:
            return paint(hwnd);
        case WM_TIMER:
            return timer(hwnd);
        case WM_CLOSE:
            return closeWindow(hwnd);
        case WM_BUTTON1DOWN:
            return button1Down(hwnd, mp1);
        case WM_BUTTON2DOWN:
            return button2Down(hwnd);
        case UM_ERASE:
            eraseFrame();
            return 0;
        case UM_DRAW:
            drawFrame();
            return 0;
        default:
            return WinDefWindowProc(hwnd, id, mp1, mp2);
    }
}

}  // namespace VARIANT_NS
