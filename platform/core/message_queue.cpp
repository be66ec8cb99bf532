// SPDX-License-Identifier: MIT
// The message loop: posted messages, input from the display, paint and timer
// messages in PM's order; sending, posting, dispatching and the default
// window procedure; timers.
#include <algorithm>

#include "platform/core/core_state.h"
#include "platform/trace/trace_record.h"

namespace platform::core {

namespace {

constexpr int64_t NS_PER_MS = 1'000'000;
// A deadline that is never in the future: asks the display for what has
// arrived without waiting.
constexpr int64_t POLL = 0;

QMSG makeMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    QMSG message{};
    message.hwnd = hwnd;
    message.msg = msg;
    message.mp1 = mp1;
    message.mp2 = mp2;
    message.time = state.lastTimeMs;
    return message;
}

void readClock(int64_t& nowNs) {
    nowNs = state.display->monotonicNs();
    state.lastTimeMs = static_cast<ULONG>(nowNs / NS_PER_MS);
}

// Turns what the display delivered into queued input, sizes and invalid
// regions. A resize sends WM_SIZE at once, as a placement does.
void takeArrivedInput(Queue& queue) {
    for (size_t i = 0; i < state.arrived.size(); ++i) {
        const InputEvent event = state.arrived[i];
        HWND client = state.displayClient;
        switch (event.kind) {
            case InputEvent::Kind::Button1Down:
                queue.input.push(
                    makeMessage(client, WM_BUTTON1DOWN, MPFROM2SHORT(event.x, event.y), 0));
                break;
            case InputEvent::Kind::Button2Down:
                queue.input.push(
                    makeMessage(client, WM_BUTTON2DOWN, MPFROM2SHORT(event.x, event.y), 0));
                break;
            case InputEvent::Kind::Close:
                queue.input.push(makeMessage(client, WM_CLOSE, 0, 0));
                break;
            case InputEvent::Kind::Resize:
                setClientSize(client, SIZEL{event.x, event.y});
                break;
            case InputEvent::Kind::Expose:
                if (Window* window = findClient(client)) invalidate(*window, event.rect);
                break;
        }
    }
    state.arrived.clear();
}

// Asks the display for input; false when none can ever come.
bool collectInput(int64_t deadlineNs) {
    state.arrived.clear();
    bool alive = state.display->waitInput(deadlineNs, state.arrived);
    if (!alive && !state.display->failure().empty()) failAndEnd(state.display->failure().c_str());
    // A sent WM_SIZE may destroy the queue; the caller looks it up again.
    if (Queue* queue = currentQueue()) takeArrivedInput(*queue);
    return alive;
}

bool anyInvalid() {
    bool found = false;
    state.windows.forEach([&](HWND, Window& window) { found = found || window.invalid; });
    return found;
}

bool timerDue(int64_t nowNs) {
    bool due = false;
    state.windows.forEach([&](HWND, Window& window) {
        for (const Timer& timer : window.timers)
            due = due || timer.pending || timer.deadlineNs <= nowNs;
    });
    return due;
}

bool takePaintMessage(QMSG& out) {
    bool found = false;
    state.windows.forEach([&](HWND hwnd, Window& window) {
        if (!found && window.isClient && window.invalid) {
            out = makeMessage(hwnd, WM_PAINT, 0, 0);
            found = true;
        }
    });
    return found;
}

// Marks the timers that have fallen due and hands out one WM_TIMER. A due
// timer moves its deadline on by one period, so no drift builds up; a timer
// that is more than a period late restarts from now instead of stacking up
// the periods it missed.
bool takeTimerMessage(int64_t nowNs, QMSG& out) {
    bool found = false;
    state.windows.forEach([&](HWND hwnd, Window& window) {
        for (Timer& timer : window.timers) {
            if (timer.deadlineNs <= nowNs) {
                timer.pending = true;
                timer.deadlineNs += timer.periodNs;
                if (timer.deadlineNs <= nowNs) timer.deadlineNs = nowNs + timer.periodNs;
            }
            if (!found && timer.pending) {
                timer.pending = false;
                out = makeMessage(hwnd, WM_TIMER, timer.id, 0);
                found = true;
            }
        }
    });
    return found;
}

int64_t nextDeadline() {
    int64_t deadline = NO_DEADLINE;
    state.windows.forEach([&](HWND, Window& window) {
        for (const Timer& timer : window.timers) deadline = std::min(deadline, timer.deadlineNs);
    });
    return deadline;
}

void presentChanges() {
    Window* client = findClient(state.displayClient);
    if (client == nullptr || client->dirty.empty()) return;
    if (state.display->presentsWrittenPelsAlone() && client->framebuffer.writtenComplete()) {
        // The list of the pels written tells what changed: no rectangles.
        state.display->present(client->framebuffer, nullptr, 0);
    } else {
        state.display->present(client->framebuffer, client->dirty.rects(), client->dirty.count());
    }
    client->dirty.clear();
    client->framebuffer.written.clear();
}

}  // namespace

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

// The window and message filters are not offered: every message of the
// thread is retrieved.
BOOL WinGetMsg(HAB hab, QMSG* pqmsg, HWND, ULONG, ULONG) {
    return failingOnOutOfMemory<BOOL>(FALSE, [&]() -> BOOL {
        if (!validAnchor(hab) || pqmsg == nullptr || currentQueue() == nullptr) return FALSE;
        // Whether the display has been asked since the last message was handed
        // out. Input must go ahead of WM_PAINT and WM_TIMER, so the display is
        // asked before one of them is handed out; when neither is due, the
        // blocking wait below asks it anyway, so a frame costs one wait.
        bool displayAsked = false;
        for (;;) {
            Queue* queue = currentQueue();
            if (queue == nullptr || state.mustEnd) return FALSE;
            if (!queue->posted.empty()) {
                *pqmsg = queue->posted.pop();
                return pqmsg->msg == WM_QUIT ? FALSE : TRUE;
            }
            if (!queue->input.empty()) {
                *pqmsg = queue->input.pop();
                return TRUE;
            }
            int64_t nowNs = 0;
            readClock(nowNs);
            if (anyInvalid() || timerDue(nowNs)) {
                if (!displayAsked) {
                    collectInput(POLL);
                    displayAsked = true;
                    continue;  // what arrived may go first
                }
                if (takePaintMessage(*pqmsg)) return TRUE;
                if (takeTimerMessage(nowNs, *pqmsg)) return TRUE;
            }

            // Nothing to hand out: show what changed, then sleep until input
            // arrives or the next timer falls due.
            presentChanges();
            if (!collectInput(nextDeadline())) {
                *pqmsg = makeMessage(NULLHANDLE, WM_QUIT, 0, 0);
                return FALSE;
            }
            displayAsked = true;
        }
    });
}

MRESULT WinDispatchMsg(HAB hab, QMSG* pqmsg) {
    if (!validAnchor(hab) || pqmsg == nullptr) return 0;
    return callWindowProcedure(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (tracing::recordingCalls()) tracing::recordMessage("WinSendMsg", msg, mp1, mp2);
    return callWindowProcedure(hwnd, msg, mp1, mp2);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (tracing::recordingCalls()) tracing::recordMessage("WinPostMsg", msg, mp1, mp2);
    Queue* queue = currentQueue();
    if (queue == nullptr || findWindow(hwnd) == nullptr) return FALSE;
    return queue->posted.push(makeMessage(hwnd, msg, mp1, mp2)) ? TRUE : FALSE;
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (tracing::recordingCalls()) tracing::recordMessage("WinDefWindowProc", msg, mp1, mp2);
    Window* window = findWindow(hwnd);
    if (window == nullptr) return 0;
    if (msg == WM_CLOSE) {
        if (Queue* queue = currentQueue()) queue->posted.push(makeMessage(hwnd, WM_QUIT, 0, 0));
    } else if (msg == WM_PAINT) {
        // A window that leaves its painting to the default is valid again;
        // it would otherwise get WM_PAINT for ever.
        takeInvalidRect(*window);
    }
    return 0;
}

ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
    return failingOnOutOfMemory<ULONG>(0, [&]() -> ULONG {
        if (tracing::recordingCalls()) {
            tracing::record("WinStartTimer %u %u", static_cast<unsigned>(idTimer),
                            static_cast<unsigned>(dtTimeout));
        }
        Window* window = findClient(hwnd);
        if (!validAnchor(hab) || window == nullptr) return 0;
        // A period of 0 would make the timer due on every look; 1 ms is the
        // shortest period offered.
        int64_t periodNs = std::max<int64_t>(dtTimeout, 1) * NS_PER_MS;
        int64_t deadlineNs = state.display->monotonicNs() + periodNs;
        for (Timer& timer : window->timers) {
            if (timer.id == idTimer) {
                timer = Timer{idTimer, periodNs, deadlineNs, false};
                return TRUE;
            }
        }
        window->timers.push_back(Timer{idTimer, periodNs, deadlineNs, false});
        return TRUE;
    });
}
