// SPDX-License-Identifier: MIT
// The window procedure of the labels program: where the variant's hooks run
// in the frame protocol, and erasing labels and markers without a trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/star_window.h"
#include "star_window_harness.h"

namespace VARIANT_NS {
namespace {

using Lines = std::vector<std::string>;
using LabelsWindowTest = StarWindowHarness;

// The marker is set once the drawing mode is, and before the timer starts.
TEST_F(LabelsWindowTest, CreationHookRunsAfterTheDrawingModeAndBeforeTheTimer) {
    TraceCapture trace;
    ULONG flags = FCF_TITLEBAR;
    HWND secondClient = NULLHANDLE;
    HWND second = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Quorvel", "Quorvel", 0, NULLHANDLE,
                                     0, &secondClient);
    Lines expected = {"GpiCreatePS 500 400", "GpiSetDrawingMode 1", "GpiSetMarker 10",
                      "WinStartTimer 0 50"};
    EXPECT_EQ(outermostCalls(trace.lines()), expected);
    WinDestroyWindow(second);
}

// The old frame is erased with the marker that drew it; the posted draw
// comes with the new one.
TEST_F(LabelsWindowTest, ButtonOneHookRunsAfterTheEraseAndBeforeThePostedDraw) {
    const char* expectedMarkers[] = {"GpiSetMarker 1", "GpiSetMarker 10", "GpiSetMarker 1"};
    for (const char* marker : expectedMarkers) {
        SCOPED_TRACE(marker);
        TraceCapture trace;
        send(WM_BUTTON1DOWN, MPFROM2SHORT(100, 100));
        Lines expected = {"WinSendMsg WM_USER+1 0 0", marker, "WinPostMsg WM_USER+2 0 0"};
        EXPECT_EQ(outermostCalls(trace.lines()), expected);
        dispatchNext(UM_DRAW);
    }
}

TEST_F(LabelsWindowTest, EraseAfterDrawLeavesNoLabelOrMarkerBehind) {
    send(WM_BUTTON2DOWN);
    dispatchNext(UM_DRAW);
    ASSERT_TRUE(alternateMode);
    for (int step = 0; step < 20; ++step) {
        SCOPED_TRACE(step);
        if (step % 10 == 5) {
            // A click switches the marker between its erase and its draw:
            // the old markers are gone before the new ones appear.
            send(WM_BUTTON1DOWN, MPFROM2SHORT(200 + step, 150));
            EXPECT_EQ(litPels(), 0);
            dispatchNext(UM_DRAW);
        } else {
            send(WM_TIMER);
        }
        ASSERT_GT(litPels(), 0);
        send(UM_ERASE);
        EXPECT_EQ(litPels(), 0);
        send(UM_DRAW);
    }
}

}  // namespace
}  // namespace VARIANT_NS
