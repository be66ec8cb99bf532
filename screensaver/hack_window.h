// SPDX-License-Identifier: MIT
// hack_window.h: the client window procedure of the screensaver entry.
#pragma once

#include "platform/pm.h"

namespace VARIANT_NS {

// StarWindowProc, except that after the first WM_SIZE it posts a press of
// button 1 at the middle of that size: the engine moves its origin, and
// pulls every star to it, only on such a press, and a screensaver's field
// flies out of the middle of the screen. The window system delivers no
// presses of its own into a window the hack was given.
MRESULT HackWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace VARIANT_NS
