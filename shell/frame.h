// SPDX-License-Identifier: MIT
// frame.h: the programs' frame window, made and placed as both programs'
// start-up does it; tests drive the same frame on the virtual display.
#pragma once

#include "platform/pm.h"

namespace VARIANT_NS {

// Registers the "Quorvel" class with the client procedure and creates the
// frame titled "Quorvel" with the programs' controls; the client's
// WM_CREATE runs inside. Returns the frame, or NULLHANDLE, and writes the
// client.
HWND createFrame(HAB hab, PFNWP clientProcedure, HWND* client);

// (10, 10) with an outer size of 500 x 400, shown and active: the client
// gets its first WM_SIZE.
void placeFrame(HWND frame);

}  // namespace VARIANT_NS
