// SPDX-License-Identifier: MIT
// The calls a window procedure makes allocate nothing once the window
// exists: paint brackets, presentation spaces coming and going, timers
// restarted, messages posted, sent and retrieved, figures drawn. Storage that
// grows only now and then (a list that creeps forward as handles are reused)
// shows up over many rounds.
#include <gtest/gtest.h>

#include "tests/platform/core_fixture.h"
#include "tests/support/test_allocator.h"

namespace quorvel_test {
namespace {

class NoAllocationTest : public CoreTest {};

TEST_F(NoAllocationTest, CallsOfAWindowProcedureAllocateNothing) {
    createWindow();
    HDC hdc = WinOpenWindowDC(client);
    SIZEL page{500, 400};
    HPS hps = GpiCreatePS(hab, hdc, &page, PU_PELS | GPIA_ASSOC);
    WinStartTimer(hab, client, 0, 50);
    QMSG qmsg;
    next();                                     // the first WM_PAINT
    received.reserve(received.size() + 20000);  // the test's own record

    test_allocator::resetAllocationCount();
    test_allocator::beginCountingAllocations();
    for (int round = 0; round < 5000; ++round) {
        RECTL update;
        HPS paint = WinBeginPaint(client, NULLHANDLE, &update);
        WinFillRect(hps, &update, CLR_BLACK);
        WinEndPaint(paint);
        HPS extra = GpiCreatePS(hab, hdc, &page, PU_PELS | GPIA_ASSOC);
        GpiDestroyPS(extra);
        WinStartTimer(hab, client, 0, 50);
        POINTL a{round % 400, round % 300}, b{round % 400 + 9, round % 300 + 5};
        GpiSetColor(hps, round % 8 - 2);
        GpiMove(hps, &a);
        GpiLine(hps, &b);
        GpiMarker(hps, &b);
        GpiCharStringAt(hps, &a, 2, "15");
        GpiSetPel(hps, &a);
        WinSendMsg(client, WM_USER, 0, 0);
        WinPostMsg(client, WM_USER + 1, round, 0);
        WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0);
        WinDispatchMsg(hab, &qmsg);
    }
    test_allocator::endCountingAllocations();
    EXPECT_EQ(test_allocator::countedAllocations().allocations, 0u);
    GpiDestroyPS(hps);
}

}  // namespace
}  // namespace quorvel_test
