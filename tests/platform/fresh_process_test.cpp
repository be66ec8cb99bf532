// SPDX-License-Identifier: MIT
// Bad handles in a process where no handle has been made yet: before
// WinInitialize, and between WinInitialize and the first window. Every
// drawing call must do nothing and fail, as it does later in a run. Each
// case runs in a process of its own, started afresh (the death test's
// "threadsafe" style runs the test binary again for it), since a handle
// made by an earlier test would hide the fault.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/start_up.h"
#include "platform/display/virtual/virtual_display.h"
#include "platform/pm.h"

namespace {

struct Call {
    const char* name;
    std::function<ULONG(HPS)> call;
    ULONG failure;
};

const POINTL POINT{5, 5};
const RECTL RECT{0, 0, 5, 5};

const std::vector<Call>& calls() {
    static const std::vector<Call> table = {
        {"GpiSetColor", [](HPS h) { return GpiSetColor(h, CLR_WHITE); }, FALSE},
        {"GpiMove", [](HPS h) { return GpiMove(h, &POINT); }, FALSE},
        {"GpiLine", [](HPS h) { return static_cast<ULONG>(GpiLine(h, &POINT)); }, GPI_ERROR},
        {"GpiSetDrawingMode", [](HPS h) { return GpiSetDrawingMode(h, DM_DRAW); }, FALSE},
        {"GpiSetMarker", [](HPS h) { return GpiSetMarker(h, MARKSYM_CROSS); }, FALSE},
        {"GpiMarker", [](HPS h) { return static_cast<ULONG>(GpiMarker(h, &POINT)); }, GPI_ERROR},
        {"GpiCharStringAt",
         [](HPS h) { return static_cast<ULONG>(GpiCharStringAt(h, &POINT, 1, "1")); }, GPI_ERROR},
        {"GpiSetPel", [](HPS h) { return static_cast<ULONG>(GpiSetPel(h, &POINT)); }, GPI_ERROR},
        {"WinFillRect", [](HPS h) { return WinFillRect(h, &RECT, CLR_BLACK); }, FALSE},
        {"GpiDestroyPS", [](HPS h) { return GpiDestroyPS(h); }, FALSE},
        {"WinEndPaint", [](HPS h) { return WinEndPaint(h); }, FALSE},
    };
    return table;
}

// Runs every call with each bad handle; exits 0 when all failed as they
// should, 1 otherwise. A fault ends the process with a signal.
void callEverythingWithBadHandles() {
    const HPS bad[] = {NULLHANDLE, HWND_DESKTOP, 0xFFFFFFFFu, 0x50000000u, 0x60000000u};
    bool allFailed = true;
    for (const Call& call : calls()) {
        for (HPS h : bad) allFailed = allFailed && call.call(h) == call.failure;
    }
    std::exit(allFailed ? 0 : 1);
}

class FreshProcessTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FreshProcessTest, BadHandlesBeforeWinInitializeDoNothing) {
    EXPECT_EXIT(callEverythingWithBadHandles(), ::testing::ExitedWithCode(0), "");
}

TEST_F(FreshProcessTest, BadHandlesBeforeTheFirstWindowDoNothing) {
    EXPECT_EXIT(
        {
            platform::installDisplay(std::make_unique<platform::VirtualDisplay>());
            HAB hab = WinInitialize(0);
            if (hab == NULLHANDLE || WinCreateMsgQueue(hab, 0) == NULLHANDLE) std::exit(2);
            callEverythingWithBadHandles();
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
