// SPDX-License-Identifier: MIT
#include "shell/frame.h"

namespace VARIANT_NS {

namespace {

// Class name and frame title.
const char QUORVEL[] = "Quorvel";

}  // namespace

HWND createFrame(HAB hab, PFNWP clientProcedure, HWND* client) {
    // Comes first because the creation below finds the client's procedure by this class name.
    // CS_SIZEREDRAW has the whole client repainted when its size changes.
    WinRegisterClass(hab, QUORVEL, clientProcedure, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MAXBUTTON | FCF_TASKLIST;
    return WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, QUORVEL, QUORVEL, 0, NULLHANDLE, 0,
                              client);
}

void placeFrame(HWND frame) {
    // NULLHANDLE has no effect here, as SWP_ZORDER is not among the flags.
    WinSetWindowPos(frame, NULLHANDLE, 10, 10, 500, 400,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
}

}  // namespace VARIANT_NS
