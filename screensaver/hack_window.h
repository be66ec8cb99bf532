// SPDX-License-Identifier: MIT
// hack_window.h: the client window procedure of the screensaver entry.
#pragma once

#include <stdint.h>

#include "platform/pm.h"
#include "screensaver/hack_command.h"

namespace VARIANT_NS {

// What the hack's window procedure takes from the command: the window's id,
// mixed into the seed so that hacks started in the same second on two
// heads differ (0, the root or the own frame, leaves the seed as the
// programs' is), and the options. Set before runShell.
void setHackCommand(const HackCommand& command);

// Whether the variant has markers, which -crosses switches.
bool hackHasMarkers();

// StarWindowProc with the hack's own hooks around it:
// - WM_CREATE: the seed with the window's id mixed in, and the options;
// - WM_SIZE, every one, in a window given or the root (the reshape of a
//   hack): the origin goes to the middle of the new size and every star
//   starts again there, with the velocity it had, so that the field flies
//   out of the middle of whatever size the window has, as a screensaver's
//   does (no press of the mouse reaches such a window). In the hack's own
//   frame the sizes and presses do what they do in the programs.
MRESULT HackWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace VARIANT_NS
