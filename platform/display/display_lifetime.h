// SPDX-License-Identifier: MIT
// display_lifetime.h: how the window manager takes and gives back its display.
#pragma once

#include "platform/display/display.h"

namespace platform {

// Called by WinInitialize: the installed display, else the program's default
// one, becomes current. nullptr when there is none.
Display* acquireDisplay();
// Called by WinTerminate: the current display is destroyed.
void releaseDisplay();

}  // namespace platform
