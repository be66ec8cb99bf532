// SPDX-License-Identifier: MIT
// timer_probe.cpp: what the benchmark needs to see inside a running program.
//
// Linked into a bench-only copy of each program on X11 and on Wayland, with
// the linker's --wrap in front of WinDispatchMsg and WinTerminate: it notes
// the monotonic time of every WM_TIMER that is dispatched, and, from a
// display's probe where there is one (bench/x11/x11_probe.cpp,
// hack_probe.cpp), the time of the first frame presented and the
// presentations with the requests and pels they sent, and writes it all to
// stdout at the end:
//     present NS                          (0 without a display's probe)
//     uploads PRESENTS REQUESTS PELS      (0 0 0 without one)
//     timer NS                            (one line per WM_TIMER)
// The cost while running is one clock read per tick; nothing is written
// until the end, so the program's own behaviour is unchanged. The record is
// a ring of the last MAX_TICKS ticks, all of it touched at start, so that it
// adds a fixed 128 KB to the resident size and no growth over a long run.
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "bench/probe.h"
#include "platform/pm.h"

namespace {

constexpr size_t MAX_TICKS = 1 << 14;  // over 13 minutes at 20 ticks a second
int64_t tickTimes[MAX_TICKS];
size_t tickCount = 0;  // all ticks; the last MAX_TICKS are kept
int64_t firstPresent = 0;
// What the presentations asked the X server to take.
int64_t presents = 0;
int64_t uploadedRects = 0;
int64_t uploadedPels = 0;

int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void writeAll(const char* text, size_t length) {
    while (length > 0) {
        const ssize_t n = write(STDOUT_FILENO, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

struct Report {
    bool written = false;

    Report() {
        for (int64_t& t : tickTimes) *static_cast<int64_t volatile*>(&t) = 0;
    }
    ~Report() { write(); }
    // At WinTerminate: a hack that a close signal ended ends by the signal,
    // with no destructors run after it.
    void write() {
        if (written) return;
        written = true;
        char line[64];
        int n = std::snprintf(line, sizeof line, "present %lld\n",
                              static_cast<long long>(firstPresent));
        writeAll(line, static_cast<size_t>(n));
        n = std::snprintf(line, sizeof line, "uploads %lld %lld %lld\n",
                          static_cast<long long>(presents), static_cast<long long>(uploadedRects),
                          static_cast<long long>(uploadedPels));
        writeAll(line, static_cast<size_t>(n));
        const size_t first = tickCount > MAX_TICKS ? tickCount - MAX_TICKS : 0;
        for (size_t i = first; i < tickCount; ++i) {
            n = std::snprintf(line, sizeof line, "timer %lld\n",
                              static_cast<long long>(tickTimes[i % MAX_TICKS]));
            writeAll(line, static_cast<size_t>(n));
        }
    }
} report;

}  // namespace

// The names are the linker's: WinDispatchMsg(HAB, QMSG*) as C++ mangles it.
extern "C" MRESULT __real__Z14WinDispatchMsgjP4QMSG(HAB hab, QMSG* qmsg);
extern "C" MRESULT __wrap__Z14WinDispatchMsgjP4QMSG(HAB hab, QMSG* qmsg) {
    if (qmsg != nullptr && (qmsg->msg & 0xFFFF) == WM_TIMER) {
        tickTimes[tickCount++ % MAX_TICKS] = monotonicNs();
    }
    return __real__Z14WinDispatchMsgjP4QMSG(hab, qmsg);
}

// WinTerminate(HAB).
extern "C" BOOL __real__Z12WinTerminatej(HAB hab);
extern "C" BOOL __wrap__Z12WinTerminatej(HAB hab) {
    const BOOL result = __real__Z12WinTerminatej(hab);
    report.write();
    return result;
}

void probeNotePresent(int64_t ns) {
    if (firstPresent == 0) firstPresent = ns != 0 ? ns : monotonicNs();
}

void probeNoteUploads(int64_t presentCount, int64_t rects, int64_t pels) {
    presents += presentCount;
    uploadedRects += rects;
    uploadedPels += pels;
}
