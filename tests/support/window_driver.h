// SPDX-License-Identifier: MIT
// window_driver.h: one "Quorvel" window on a virtual display, started as
// the programs start it (the shell's own frame, created and placed by
// shell/frame.h), and driven as a user would: each action is carried out
// once the queue has gone idle, and the queue then runs until it is idle
// again. The tests of the window procedure, the hostile sessions and the
// window-message fuzz target all drive their window through it.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/star_window.h"
#include "platform/core/start_up.h"
#include "platform/display/virtual/virtual_display.h"
#include "platform/pm.h"
#include "shell/frame.h"

namespace VARIANT_NS {

class WindowDriver {
public:
    static constexpr int64_t TIMER_PERIOD_NS = 50'000'000;

    // The display is made here, so that it can be set up (calendar, lent
    // pels, a present handler) before start() installs it.
    WindowDriver() : owned_(std::make_unique<platform::VirtualDisplay>()), display(*owned_) {}
    ~WindowDriver() { stop(); }
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    // Installs the display and brings the window up as the shell does: the
    // client's WM_CREATE inside the frame's creation, its first WM_SIZE from
    // the placement; what they posted waits in the queue. False when no
    // frame could be made.
    bool start(PFNWP clientProcedure) {
        if (!create(clientProcedure)) return false;
        placeFrame(frame);
        return true;
    }

    // The first half of start(): the frame made, not yet placed.
    bool create(PFNWP clientProcedure) {
        display.setIdleHandler([this](platform::VirtualDisplay&) { return onIdle(); });
        platform::installDisplay(std::move(owned_));
        // The window procedure reads hab inside the frame's creation.
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        started_ = true;
        frame = createFrame(hab, clientProcedure, &client);
        return frame != NULLHANDLE;
    }

    // Destroys the frame and the queue and ends the window system, as the
    // shell's teardown does; WinTerminate's result.
    BOOL stop() {
        if (!started_) return FALSE;
        started_ = false;
        WinDestroyWindow(frame);
        WinDestroyMsgQueue(hmq);
        return WinTerminate(hab);
    }

    // Runs the loop until the queue is idle. A WM_QUIT that a close posted
    // does not end it: messages after a close are handled too. False once
    // more than maxMessages have been dispatched since start(): a loop that
    // no longer ends.
    bool runUntilIdle(uint64_t maxMessages = std::numeric_limits<uint64_t>::max()) {
        idle_ = false;
        running_ = true;
        QMSG qmsg{};
        for (;;) {
            if (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
                ++dispatched_[qmsg.msg & 0xFFFF];
                if (++dispatchedTotal_ > maxMessages) {
                    running_ = false;
                    return false;
                }
                WinDispatchMsg(hab, &qmsg);
            } else if (idle_) {
                running_ = false;
                return true;
            }
        }
    }

    // The user's actions and the clock, each run until the queue is idle.
    void tick(int periods = 1) {
        for (int i = 0; i < periods; ++i) {
            display.advanceClock(TIMER_PERIOD_NS);
            runUntilIdle();
        }
    }
    void click1(LONG x, LONG y) {
        display.pressButton1(x, y);
        runUntilIdle();
    }
    void click2(LONG x, LONG y) {
        display.pressButton2(x, y);
        runUntilIdle();
    }
    void resize(LONG cx, LONG cy) {
        display.resizeClient(cx, cy);
        runUntilIdle();
    }
    void expose(const RECTL& rect) {
        display.expose(rect);
        runUntilIdle();
    }
    void close() {
        display.requestClose();
        runUntilIdle();
    }
    void post(ULONG msg, MPARAM mp1, MPARAM mp2) {
        WinPostMsg(client, msg, mp1, mp2);
        runUntilIdle();
    }

    // How many times the loop dispatched this identifier (low 16 bits).
    uint64_t dispatchedCount(ULONG msg) const { return dispatched_[msg & 0xFFFF]; }

private:
    // Idle inside runUntilIdle: the loop is ended with a WM_QUIT of its own.
    // Elsewhere the display goes on as it would without a handler.
    bool onIdle() {
        if (!running_ || idle_) return false;
        idle_ = true;
        WinPostMsg(client, WM_QUIT, 0, 0);
        return true;
    }

    std::unique_ptr<platform::VirtualDisplay> owned_;
    bool started_ = false;
    bool running_ = false;
    bool idle_ = false;
    uint64_t dispatchedTotal_ = 0;
    uint64_t dispatched_[0x10000] = {};

public:
    platform::VirtualDisplay& display;
    HMQ hmq = NULLHANDLE;
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
};

}  // namespace VARIANT_NS
