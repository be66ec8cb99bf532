// SPDX-License-Identifier: MIT
// timer_probe.cpp: the WM_TIMER times of a program on the Wayland display.
//
// Linked into a bench-only copy of each program with the linker's --wrap in
// front of WinDispatchMsg: it notes the monotonic time of every WM_TIMER
// dispatched and writes them to stdout at the end, one "timer NS" line
// each. One clock read a tick while running; the record is a ring of the
// last MAX_TICKS ticks, touched at start, so it adds a fixed 128 KB to the
// resident size.
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "platform/pm.h"

namespace {

constexpr size_t MAX_TICKS = 1 << 14;
int64_t tickTimes[MAX_TICKS];
size_t tickCount = 0;

int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

struct Report {
    Report() {
        for (int64_t& t : tickTimes) *static_cast<int64_t volatile*>(&t) = 0;
    }
    ~Report() {
        const size_t first = tickCount > MAX_TICKS ? tickCount - MAX_TICKS : 0;
        for (size_t i = first; i < tickCount; ++i) {
            char line[40];
            const int n = std::snprintf(line, sizeof line, "timer %lld\n",
                                        static_cast<long long>(tickTimes[i % MAX_TICKS]));
            if (write(STDOUT_FILENO, line, static_cast<size_t>(n)) != n) return;
        }
    }
} report;

}  // namespace

// WinDispatchMsg(HAB, QMSG*) as C++ mangles it.
extern "C" MRESULT __real__Z14WinDispatchMsgjP4QMSG(HAB hab, QMSG* qmsg);
extern "C" MRESULT __wrap__Z14WinDispatchMsgjP4QMSG(HAB hab, QMSG* qmsg) {
    if (qmsg != nullptr && (qmsg->msg & 0xFFFF) == WM_TIMER) {
        tickTimes[tickCount++ % MAX_TICKS] = monotonicNs();
    }
    return __real__Z14WinDispatchMsgjP4QMSG(hab, qmsg);
}
