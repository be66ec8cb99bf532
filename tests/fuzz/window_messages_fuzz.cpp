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

namespace {

using platform::VirtualDisplay;

constexpr int64_t NS_PER_MS = 1'000'000;
constexpr int64_t TIMER_PERIOD_NS = 50 * NS_PER_MS;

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

struct Session {
    Input input{nullptr, 0};
    HWND client = NULLHANDLE;
    bool finished = false;  // the input is used up and WM_QUIT is posted
};

Session session;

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

void post(ULONG msg, MPARAM mp1, MPARAM mp2) {
    WinPostMsg(session.client, msg, mp1, mp2);
}

// Runs whenever the program's queue has gone idle: carries out the next
// operation; at the end of the input, ends the loop.
bool onIdle(VirtualDisplay& display) {
    Input& in = session.input;
    if (session.finished) return false;
    // The window has started: from now on nothing may allocate.
    VARIANT_NS::allocationsChecked = true;
    if (in.done()) {
        session.finished = true;
        post(WM_QUIT, 0, 0);
        return true;
    }
    switch (in.byte() % OPERATION_COUNT) {
        case TIMER_PERIOD:
            display.advanceClock(TIMER_PERIOD_NS);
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
            post(msg, mp1, in.u32());
            break;
        }
        case POST_ANY: {
            ULONG msg = in.u32();
            MPARAM mp1 = in.u32();
            post(msg, mp1, in.u32());
            break;
        }
    }
    return true;
}

// The program's start-up, its loop (which goes on past a WM_QUIT that a
// close posted, as long as there is input) and its teardown.
void runSession() {
    auto owned = std::make_unique<VirtualDisplay>();
    owned->setCalendar(session.input.u32(), 0);
    owned->setIdleHandler(onIdle);
    platform::installDisplay(std::move(owned));

    HAB hab = WinInitialize(0);
    VARIANT_NS::hab = hab;
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Quorvel", VARIANT_NS::checkedStarWindowProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MAXBUTTON | FCF_TASKLIST;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Quorvel", "Quorvel", 0,
                                    NULLHANDLE, 0, &client);
    if (frame == NULLHANDLE) std::abort();
    session.client = client;
    WinSetWindowPos(frame, NULLHANDLE, 10, 10, 500, 400,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);

    // Each operation gives a handful of messages; many more means the loop
    // no longer ends.
    const size_t maxMessages = 64 * (session.input.size + 4);
    QMSG qmsg{};
    for (size_t messages = 0;; ++messages) {
        if (messages > maxMessages) fail("the loop does not end", qmsg.msg, qmsg.mp1, qmsg.mp2);
        if (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
            WinDispatchMsg(hab, &qmsg);
        } else if (session.finished) {
            break;
        }
    }

    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The seed is the calendar's second in UTC, whatever the zone.
    setenv("TZ", "UTC0", 1);
    VARIANT_NS::procedureFaultHandler = failAfter;
    VARIANT_NS::allocationsChecked = false;
    session = Session{};
    session.input = Input{data, size};
    runSession();
    return 0;
}
