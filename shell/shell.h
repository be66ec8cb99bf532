// SPDX-License-Identifier: MIT
// shell.h: start-up, message loop and teardown of a Quorvel program.
#pragma once

#include "platform/pm.h"

namespace VARIANT_NS {

// Runs the program: returns the result of WinTerminate (1 after a normal
// run), or 2 with one line on standard error when no frame window could be
// made or the window system could not go on.
int runShell();

// The same with another client window procedure in the "Quorvel" class, one
// that passes the messages on to StarWindowProc (the screensaver entry's).
int runShell(PFNWP clientProcedure);

}  // namespace VARIANT_NS
