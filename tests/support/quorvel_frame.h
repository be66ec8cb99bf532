// SPDX-License-Identifier: MIT
// quorvel_frame.h: the programs' frame window, made and placed as the shell
// does it, for tests and benchmarks that drive the window procedure on the
// virtual display with a queue of their own.
#pragma once

#include "platform/pm.h"

// Registers the "Quorvel" class with the procedure and creates the frame
// with the programs' flags; the client's WM_CREATE runs inside. Returns the
// frame, or NULLHANDLE, and writes the client.
inline HWND createQuorvelFrame(HAB hab, PFNWP procedure, HWND* client) {
    WinRegisterClass(hab, "Quorvel", procedure, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MAXBUTTON | FCF_TASKLIST;
    return WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Quorvel", "Quorvel", 0, NULLHANDLE,
                              0, client);
}

// (10, 10) with an outer size of 500 x 400, shown and active: the client
// gets its first WM_SIZE.
inline void placeQuorvelFrame(HWND frame) {
    WinSetWindowPos(frame, NULLHANDLE, 10, 10, 500, 400,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
}
