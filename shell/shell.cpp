// SPDX-License-Identifier: MIT
// The entry of both programs: bring up the window system, register the
// "Quorvel" class, create and place the frame, run the loop, tear down.
#include "shell/shell.h"

#include "engine/star_window.h"
#include "platform/pm.h"
#include "shell/failure_line.h"
#include "shell/frame.h"

namespace VARIANT_NS {

namespace {

// Exit status when the program could not run: no frame window could be
// made, or the window system failed it. 1 is a normal run's.
constexpr int FAILED_STATUS = 2;

}  // namespace

int runShell() {
    return runShell(StarWindowProc);
}

int runShell(PFNWP clientProcedure) {
    // The window procedure reads hab inside WinCreateStdWindow (WM_CREATE),
    // so it is stored before anything else happens.
    hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND hwndClient = NULLHANDLE;
    HWND hwndFrame = createFrame(hab, clientProcedure, &hwndClient);

    bool failed = hwndFrame == NULLHANDLE;
    if (failed) {
        PCSZ reason = WinQueryErrorText();
        sayFailure("cannot open a window",
                   reason[0] != '\0' ? reason : "the window system refused");
    } else {
        placeFrame(hwndFrame);
        // Without a frame nothing could ever post WM_QUIT, so the loop is
        // entered only when the frame exists.
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
            WinDispatchMsg(hab, &qmsg);
        }
        // The loop also ends when the window system can no longer go on.
        PCSZ reason = WinQueryErrorText();
        failed = reason[0] != '\0';
        if (failed) sayFailure(nullptr, reason);
    }

    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    BOOL terminated = WinTerminate(hab);
    return failed ? FAILED_STATUS : static_cast<int>(terminated);
}

}  // namespace VARIANT_NS
