// SPDX-License-Identifier: MIT
// program_session.h: one "Quorvel" window on a virtual display, driven as a
// user would (window_driver.h). The procedure is the program's own, checked
// after every message (checked_procedure.h); the faults seen are kept for
// the test to look at.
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
#include "tests/support/window_driver.h"

namespace VARIANT_NS {

class ProgramSession : public ::testing::Test {
public:
    static constexpr int64_t TIMER_PERIOD_NS = WindowDriver::TIMER_PERIOD_NS;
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

        driver_ = std::make_unique<WindowDriver>();
        display = &driver_->display;
        display->setCalendar(START_UTC, 0);
        ASSERT_TRUE(driver_->start(checkedStarWindowProc));
        hmq = driver_->hmq;
        frame = driver_->frame;
        client = driver_->client;
        runUntilIdle();
        allocationsChecked = true;
    }

    void TearDown() override {
        driver_.reset();
        procedureFaultHandler = nullptr;
        allocationsChecked = false;
        current = nullptr;
        unsetenv("TZ");
    }

    void runUntilIdle() { driver_->runUntilIdle(); }

    // The user's actions and the clock.
    void tick(int periods = 1) { driver_->tick(periods); }
    void click1(LONG x, LONG y) { driver_->click1(x, y); }
    void click2(LONG x, LONG y) { driver_->click2(x, y); }
    void resize(LONG cx, LONG cy) { driver_->resize(cx, cy); }
    void expose(const RECTL& rect) { driver_->expose(rect); }
    void close() { driver_->close(); }
    void post(ULONG msg, MPARAM mp1, MPARAM mp2) { driver_->post(msg, mp1, mp2); }

    const platform::Framebuffer& pels() { return *platform::clientFramebuffer(client); }
    // Tests write a known colour over the client to see what a paint fills.
    platform::Framebuffer& writablePels() {
        return const_cast<platform::Framebuffer&>(*platform::clientFramebuffer(client));
    }

    // How many times the loop dispatched this identifier (low 16 bits).
    uint64_t dispatchedCount(ULONG msg) const { return driver_->dispatchedCount(msg); }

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
    std::unique_ptr<WindowDriver> driver_;
};

}  // namespace VARIANT_NS
