// SPDX-License-Identifier: MIT
#include "platform/display/posix/ready_wait.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <algorithm>

#include "platform/display/display.h"
#include "platform/display/system_clock.h"

namespace platform {

namespace {

volatile sig_atomic_t closeSignalled = 0;
bool caught = false;
// The signal mask outside the displays, which lets the close signals through.
sigset_t wakeMask;

extern "C" void noteCloseSignal(int) {
    closeSignalled = 1;
}

}  // namespace

void catchCloseSignals() {
    if (caught) return;
    struct sigaction action {};
    action.sa_handler = noteCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigset_t closeSet;
    sigemptyset(&closeSet);
    sigaddset(&closeSet, SIGINT);
    sigaddset(&closeSet, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &closeSet, &wakeMask);
    sigdelset(&wakeMask, SIGINT);
    sigdelset(&wakeMask, SIGTERM);
    caught = true;
}

bool closeSignalPending() {
    if (closeSignalled != 0) return true;
    if (!caught) return false;
    // One that came while held back has not run its handler yet.
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
}

bool takeCloseSignal() {
    const bool pending = closeSignalled != 0;
    closeSignalled = 0;
    return pending;
}

int waitReady(pollfd* fds, size_t count, int64_t deadlineNs, CloseSignals signals) {
    const bool wake = signals == CloseSignals::Wake && caught;
    for (;;) {
        if (wake && closeSignalled != 0) return 0;
        timespec timeout{};
        const timespec* timeoutPtr = nullptr;
        if (deadlineNs != NO_DEADLINE) {
            const int64_t left = std::max<int64_t>(deadlineNs - systemMonotonicNs(), 0);
            timeout = timespec{static_cast<time_t>(left / 1'000'000'000),
                               static_cast<long>(left % 1'000'000'000)};
            timeoutPtr = &timeout;
        }
        const int ready = ppoll(fds, count, timeoutPtr, wake ? &wakeMask : nullptr);
        // Another signal's handler ran: the wait goes on to its end.
        if (ready >= 0 || errno != EINTR) return ready;
    }
}

}  // namespace platform
