// SPDX-License-Identifier: MIT
// start_up.h: what a program's main hands the core before WinInitialize.
//
// The main picks the display its frame shows on (a program's from the
// display table, platform/display/choice/display_table.h; a tool's or a
// test's its own) and installs it here with the program's identity.
// WinInitialize takes the display installed, and fails, saying so through
// WinQueryErrorText, when there is none; WinTerminate destroys it. The core
// holds the one handle to the display in use.
#pragma once

#include <memory>

#include "platform/display/app_identity.h"
#include "platform/display/display.h"

namespace platform {

// Who a program is that shows no window on a desktop (the tools and tests
// on the virtual display), or does not say.
extern const AppIdentity UNNAMED_IDENTITY;

// Installs the display, and the identity it names the frame's window after,
// for the next WinInitialize; one installed before is destroyed.
void installDisplay(std::unique_ptr<Display> display,
                    const AppIdentity& identity = UNNAMED_IDENTITY);

// The display in use between WinInitialize and WinTerminate, else nullptr.
Display* currentDisplay();

}  // namespace platform
