// SPDX-License-Identifier: MIT
// program_session.h: one "Quorvel" window on a virtual display, started as
// the shell starts it, and driven as a user would: each action is carried
// out once the queue has gone idle, and the queue then runs until it is idle
// again. The procedure is the program's own, checked after every message
// (checked_procedure.h); the faults seen are kept for the test to look at.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/star_field.h"
#include "engine/star_window.h"
#include "platform/core/introspection.h"
#include "platform/core/start_up.h"
#include "platform/display/frame_decorations.h"
#include "platform/display/virtual/virtual_display.h"
#include "platform/graphics/framebuffer.h"
#include "platform/pm.h"
#include "tests/hostile/checked_procedure.h"
#include "tests/support/quorvel_frame.h"

namespace VARIANT_NS {

class ProgramSession : public ::testing::Test {
public:
    static constexpr int64_t TIMER_PERIOD_NS = 50'000'000;
    static constexpr int64_t START_UTC = 1700000000;
    // The frame is placed at (10, 10): the client's corner lies one border
    // further in, and only the part up to the desktop's edges has pels.
    static constexpr LONG CLIENT_LEFT = 10 + platform::FrameDecorations::BORDER;
    static constexpr LONG CLIENT_BOTTOM = 10 + platform::FrameDecorations::BORDER;

protected:
    void SetUp() override {
        setenv("TZ", "UTC0", 1);
        current = this;
        procedureFaultHandler = noteFault;
        allocationsChecked = false;

        auto owned = std::make_unique<platform::VirtualDisplay>();
        display = owned.get();
        display->setCalendar(START_UTC, 0);
        display->setIdleHandler([this](platform::VirtualDisplay&) { return onIdle(); });
        platform::installDisplay(std::move(owned));

        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        frame = createQuorvelFrame(hab, checkedStarWindowProc, &client);
        ASSERT_NE(frame, NULLHANDLE);
        placeQuorvelFrame(frame);
        runUntilIdle();
        allocationsChecked = true;
    }

    void TearDown() override {
        WinDestroyWindow(frame);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        procedureFaultHandler = nullptr;
        allocationsChecked = false;
        current = nullptr;
        unsetenv("TZ");
    }

    // Runs the loop until the queue is idle. A WM_QUIT that a close posted
    // does not end it: messages after a close are handled too.
    void runUntilIdle() {
        idle = false;
        QMSG qmsg{};
        for (;;) {
            if (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
                ++dispatched[qmsg.msg & 0xFFFF];
                WinDispatchMsg(hab, &qmsg);
            } else if (idle) {
                return;
            }
        }
    }

    // The user's actions and the clock.
    void tick(int periods = 1) {
        for (int i = 0; i < periods; ++i) {
            display->advanceClock(TIMER_PERIOD_NS);
            runUntilIdle();
        }
    }
    void click1(LONG x, LONG y) {
        display->pressButton1(x, y);
        runUntilIdle();
    }
    void click2(LONG x, LONG y) {
        display->pressButton2(x, y);
        runUntilIdle();
    }
    void resize(LONG cx, LONG cy) {
        display->resizeClient(cx, cy);
        runUntilIdle();
    }
    void expose(const RECTL& rect) {
        display->expose(rect);
        runUntilIdle();
    }
    void close() {
        display->requestClose();
        runUntilIdle();
    }
    void post(ULONG msg, MPARAM mp1, MPARAM mp2) {
        WinPostMsg(client, msg, mp1, mp2);
        runUntilIdle();
    }

    const platform::Framebuffer& pels() { return *platform::clientFramebuffer(client); }
    // Tests write a known colour over the client to see what a paint fills.
    platform::Framebuffer& writablePels() {
        return const_cast<platform::Framebuffer&>(*platform::clientFramebuffer(client));
    }

    // How many times the loop dispatched this identifier (low 16 bits).
    uint64_t dispatchedCount(ULONG msg) const { return dispatched[msg & 0xFFFF]; }

    // The faults seen by the checked procedure, of each kind: their number
    // and the first.
    int faultCount = 0;
    std::string firstFault;
    int allocationFaultCount = 0;
    std::string firstAllocationFault;

    platform::VirtualDisplay* display = nullptr;
    HMQ hmq = NULLHANDLE;
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;

private:
    // Idle: the loop is ended with a WM_QUIT of its own.
    bool onIdle() {
        if (idle) return false;
        idle = true;
        WinPostMsg(client, WM_QUIT, 0, 0);
        return true;
    }

    static void noteFault(FaultKind kind, const char* fault, ULONG msg, MPARAM mp1, MPARAM mp2) {
        ProgramSession* session = current;
        if (session == nullptr) return;
        bool field = kind == FaultKind::Field;
        int& count = field ? session->faultCount : session->allocationFaultCount;
        if (count++ == 0) {
            char line[256];
            std::snprintf(line, sizeof line, "after message 0x%08x (mp1 0x%08x, mp2 0x%08x): %s",
                          static_cast<unsigned>(msg), static_cast<unsigned>(mp1),
                          static_cast<unsigned>(mp2), fault);
            (field ? session->firstFault : session->firstAllocationFault) = line;
        }
    }

    static inline ProgramSession* current = nullptr;
    bool idle = false;
    uint64_t dispatched[0x10000] = {};
};

}  // namespace VARIANT_NS
