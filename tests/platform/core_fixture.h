// SPDX-License-Identifier: MIT
// core_fixture.h: a window manager on the virtual display, with a client
// window whose procedure records what it receives and runs what a test asks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/display/virtual/virtual_display.h"
#include "platform/pm.h"

namespace quorvel_test {

struct Received {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
};

// What the test procedure does with a message; return true when handled
// (result set), false to pass it to WinDefWindowProc.
using Handler = std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT&)>;

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Frame and client of class "Test" (style classStyle), placed at (10, 10)
    // with an outer size of 500 x 400 unless place is false.
    HWND createWindow(ULONG classStyle = CS_SIZEREDRAW, bool place = true);
    // Retrieves and dispatches until WinGetMsg returns FALSE or limit
    // messages have been dispatched; returns the number dispatched.
    int runLoop(int limit = 1000);
    // Lets the queue take what the display has delivered: WinGetMsg looks at
    // the display when no posted message waits. What it retrieves (a
    // WM_PAINT, say) is not dispatched.
    void takeDisplayInput() { next(false); }
    // Retrieves one message (and dispatches it when asked).
    QMSG next(bool dispatch = true);
    // The messages received with this identifier.
    std::vector<Received> receivedOf(ULONG msg) const;

    platform::VirtualDisplay* display = nullptr;  // owned by the core until WinTerminate
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    bool terminated = false;

public:
    // Shared with the window procedure, which is a plain function.
    static std::vector<Received> received;
    static Handler handler;
};

MRESULT testWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// For tests that install a display of their own: a frame with a title bar
// and its client, of class name (testWindowProc, CS_SIZEREDRAW), placed at
// (10, 10) with an outer size of 500 x 400 and shown. The frame, or
// NULLHANDLE if it cannot be made.
HWND createTitledWindow(HAB hab, const char* name, HWND* client);

}  // namespace quorvel_test
