// SPDX-License-Identifier: MIT
#include "tests/platform/core_fixture.h"

#include "platform/core/start_up.h"
#include "platform/display/display.h"

namespace quorvel_test {

// Gives each test a window manager on a fresh virtual display, and a window whose procedure logs
// what it receives. SetUp installs the display before WinInitialize and then makes the queue; the
// loop helpers retrieve messages and dispatch them to the procedure. The log and the handler are
// static, so they outlive a test and SetUp has to reset them.
std::vector<Received> CoreTest::received;
Handler CoreTest::handler;

MRESULT testWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Recorded before the handler runs, so a handler finds its own message in the log, ahead of
    // those it sends itself.
    CoreTest::received.push_back({hwnd, msg, mp1, mp2});
    MRESULT result = 0;
    if (CoreTest::handler && CoreTest::handler(hwnd, msg, mp1, mp2, result)) return result;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HWND createTitledWindow(HAB hab, const char* name, HWND* client) {
    WinRegisterClass(hab, name, testWindowProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR;
    const HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, name, name, 0, NULLHANDLE, 0, client);
    if (frame != NULLHANDLE) {
        WinSetWindowPos(frame, NULLHANDLE, 10, 10, 500, 400, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    }
    return frame;
}

void CoreTest::SetUp() {
    received.clear();
    handler = nullptr;
    auto owned = std::make_unique<platform::VirtualDisplay>();
    // Taken before the move, which leaves owned empty.
    display = owned.get();
    platform::installDisplay(std::move(owned));
    hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
}

void CoreTest::TearDown() {
    // Handlers capture the test's locals, which are gone by now.
    handler = nullptr;
    // A test that ends the run itself sets terminated. The window and queue results are ignored,
    // as a test may have made no window.
    if (!terminated) {
        WinDestroyWindow(frame);
        WinDestroyMsgQueue(hmq);
        EXPECT_EQ(WinTerminate(hab), TRUE);
    }
}

// A second call overwrites frame and client, so TearDown destroys only the latest frame.
HWND CoreTest::createWindow(ULONG classStyle, bool place) {
    WinRegisterClass(hab, "Test", testWindowProc, classStyle, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MAXBUTTON | FCF_TASKLIST;
    frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Test", "Test", 0, NULLHANDLE, 0,
                               &client);
    if (frame != NULLHANDLE && place) {
        WinSetWindowPos(frame, NULLHANDLE, 10, 10, 500, 400,
                        SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    }
    return frame;
}

int CoreTest::runLoop(int limit) {
    QMSG qmsg;
    int dispatched = 0;
    // The limit is tested first, so no message is retrieved and then lost once it is reached.
    while (dispatched < limit && WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
        ++dispatched;
    }
    return dispatched;
}

QMSG CoreTest::next(bool dispatch) {
    QMSG qmsg{};
    // On FALSE the message is returned but not dispatched, even when dispatch is true.
    if (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0) && dispatch) WinDispatchMsg(hab, &qmsg);
    return qmsg;
}

std::vector<Received> CoreTest::receivedOf(ULONG msg) const {
    std::vector<Received> out;
    for (const Received& r : received) {
        if (r.msg == msg) out.push_back(r);
    }
    return out;
}

}  // namespace quorvel_test
