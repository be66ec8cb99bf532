// The entry of both programs: bring up the window system, register the
// "Quorvel" class, create and place the frame, run the loop, tear down.
#include "shell/shell.h"

#include "engine/star_window.h"
#include "platform/pm.h"

namespace VARIANT_NS {

namespace {

// Exit status when no frame window could be made; 1 is a normal run's.
constexpr int NO_WINDOW_STATUS = 2;

// Class name and frame title.
const char QUORVEL[] = "Quorvel";

}  // namespace

int runShell() {
    // The window procedure reads hab inside WinCreateStdWindow (WM_CREATE),
    // so it is stored before anything else happens.
    hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, QUORVEL, StarWindowProc, CS_SIZEREDRAW, 0);

    ULONG frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MAXBUTTON | FCF_TASKLIST;
    HWND hwndClient = NULLHANDLE;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &frameFlags, QUORVEL, QUORVEL, 0,
                                        NULLHANDLE, 0, &hwndClient);

    bool haveFrame = hwndFrame != NULLHANDLE;
    if (haveFrame) {
        WinSetWindowPos(hwndFrame, NULLHANDLE, 10, 10, 500, 400,
                        SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
        // Without a frame nothing could ever post WM_QUIT, so the loop is
        // entered only when the frame exists.
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
            WinDispatchMsg(hab, &qmsg);
        }
    }

    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    BOOL terminated = WinTerminate(hab);
    return haveFrame ? static_cast<int>(terminated) : NO_WINDOW_STATUS;
}

}  // namespace VARIANT_NS
