// SPDX-License-Identifier: MIT
// Any sequence of window messages to one program's client window on the
// virtual display: the star field stays sound after every message, nested
// ones included, nothing crashes, leaks or hangs, and once the window has
// started (created, sized and painted) the window procedure allocates nothing.
//
// The input is a seed for the calendar (four bytes) and then a list of
// operations, each a kind byte and its arguments: a timer period or a jump
// of the clock, the user sizing the window, pressing either button anywhere,
// uncovering any rectangle (inverted, huge or off the client) or closing the
// window, and messages posted to the client with any parameters: each
// handled identifier, with or without high bits set, and any identifier at
// all. Operations go on after a close. Each operation runs once the queue
// has gone idle, as the user's actions would.
//
// Built once per program (STAR_COUNT and VARIANT_NS), as the programs are.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/star_field.h"
#include "engine/star_window.h"
#include "platform/core/start_up.h"
#include "platform/display/virtual/virtual_display.h"
#include "platform/pm.h"
#include "tests/hostile/checked_procedure.h"
#include "tests/support/window_driver.h"

namespace {

using VARIANT_NS::WindowDriver;

constexpr int64_t NS_PER_MS = 1'000'000;

// The identifiers the window procedure handles.
const ULONG HANDLED[] = {WM_CREATE,          WM_SIZE,        WM_PAINT,       WM_TIMER,
                         WM_CLOSE,           WM_BUTTON1DOWN, WM_BUTTON2DOWN, VARIANT_NS::UM_ERASE,
                         VARIANT_NS::UM_DRAW};
constexpr size_t HANDLED_COUNT = sizeof HANDLED / sizeof HANDLED[0];

enum Operation : uint8_t {
    TIMER_PERIOD,  // the clock moves on one period: one WM_TIMER
    CLOCK_JUMP,    // the clock moves on 0 ... 65535 ms: at most one WM_TIMER
    USER_SIZE,     // the user sizes the client to cx x cy, 0 ... 65535 each
    USER_BUTTON1,  // button 1 at any x, y
    USER_BUTTON2,  // button 2 at any x, y
    USER_EXPOSE,   // any rectangle is uncovered
    USER_CLOSE,    // the user closes the window
    POST_HANDLED,  // a handled identifier, high bits as given, any mp1 and mp2
    POST_ANY,      // any identifier, any mp1 and mp2
    OPERATION_COUNT
};

// Reads the input; past its end every read gives 0.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool done() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
    uint32_t u32() { return static_cast<uint32_t>(u16()) | static_cast<uint32_t>(u16()) << 16; }
};

// Any fault ends the run, so that the fuzzer keeps the input.
[[noreturn]] void fail(const char* what, ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::fprintf(stderr, "after message 0x%08x (mp1 0x%08x, mp2 0x%08x): %s\n",
                 static_cast<unsigned>(msg), static_cast<unsigned>(mp1), static_cast<unsigned>(mp2),
                 what);
    std::abort();
}

void failAfter(VARIANT_NS::FaultKind, const char* what, ULONG msg, MPARAM mp1, MPARAM mp2) {
    fail(what, msg, mp1, mp2);
}

void post(WindowDriver& driver, ULONG msg, MPARAM mp1, MPARAM mp2) {
    WinPostMsg(driver.client, msg, mp1, mp2);
}

// Starts the next operation of the input once the program's queue has gone
// idle; the driver then runs the queue until it is idle again.
void startOperation(WindowDriver& driver, Input& in) {
    platform::VirtualDisplay& display = driver.display;
    switch (in.byte() % OPERATION_COUNT) {
        case TIMER_PERIOD:
            display.advanceClock(WindowDriver::TIMER_PERIOD_NS);
            break;
        case CLOCK_JUMP:
            display.advanceClock(in.u16() * NS_PER_MS);
            break;
        case USER_SIZE: {
            LONG cx = in.u16();
            display.resizeClient(cx, in.u16());
            break;
        }
        case USER_BUTTON1: {
            LONG x = static_cast<LONG>(in.u32());
            display.pressButton1(x, static_cast<LONG>(in.u32()));
            break;
        }
        case USER_BUTTON2: {
            LONG x = static_cast<LONG>(in.u32());
            display.pressButton2(x, static_cast<LONG>(in.u32()));
            break;
        }
        case USER_EXPOSE: {
            RECTL rect;
            rect.xLeft = static_cast<LONG>(in.u32());
            rect.yBottom = static_cast<LONG>(in.u32());
            rect.xRight = static_cast<LONG>(in.u32());
            rect.yTop = static_cast<LONG>(in.u32());
            display.expose(rect);
            break;
        }
        case USER_CLOSE:
            display.requestClose();
            break;
        case POST_HANDLED: {
            ULONG msg = HANDLED[in.byte() % HANDLED_COUNT] | static_cast<ULONG>(in.u16()) << 16;
            MPARAM mp1 = in.u32();
            post(driver, msg, mp1, in.u32());
            break;
        }
        case POST_ANY: {
            ULONG msg = in.u32();
            MPARAM mp1 = in.u32();
            post(driver, msg, mp1, in.u32());
            break;
        }
    }
}

// The program's start-up, its loop (which goes on past a WM_QUIT that a
// close posted, as long as there is input) and its teardown.
void runSession(Input in) {
    auto driver = std::make_unique<WindowDriver>();
    driver->display.setCalendar(in.u32(), 0);
    if (!driver->start(VARIANT_NS::checkedStarWindowProc)) std::abort();

    // Each operation gives a handful of messages; many more means the loop
    // no longer ends.
    const uint64_t maxMessages = 64 * (in.size + 4);
    bool ends = driver->runUntilIdle(maxMessages);
    // The window has started: from now on nothing may allocate.
    VARIANT_NS::allocationsChecked = true;
    while (ends && !in.done()) {
        startOperation(*driver, in);
        ends = driver->runUntilIdle(maxMessages);
    }
    if (!ends) fail("the loop does not end", 0, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The seed is the calendar's second in UTC, whatever the zone.
    setenv("TZ", "UTC0", 1);
    VARIANT_NS::procedureFaultHandler = failAfter;
    VARIANT_NS::allocationsChecked = false;
    runSession(Input{data, size});
    return 0;
}
