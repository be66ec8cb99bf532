// SPDX-License-Identifier: MIT
#include "platform/display/posix/ready_wait.h"

#include <errno.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/display/display.h"
#include "platform/time/system_clock.h"

namespace platform {

namespace {

volatile sig_atomic_t closeSignalled = 0;
volatile sig_atomic_t ending = 0;  // the grace after a close signal has begun
bool caught = false;
pid_t caughtBy = 0;
timer_t graceTimer;
sigset_t closeSet;
// The signal mask outside the displays, less the close signals.
sigset_t wakeMask;

// The end of the grace: the process could not end by itself.
extern "C" void endAfterGrace(int sig, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code == SI_TIMER) _exit(1);
    // Someone else's SIGALRM: what it would have done.
    signal(sig, SIG_DFL);
    raise(sig);
}

extern "C" void noteCloseSignal(int) {
    closeSignalled = 1;
    if (ending) return;
    ending = 1;
    const itimerspec grace{{0, 0}, {0, static_cast<long>(CLOSE_GRACE_NS)}};
    timer_settime(graceTimer, 0, &grace, nullptr);
}

}  // namespace

void catchCloseSignals() {
    // A timer is the process's own: a child made by fork makes its own.
    if (caught && caughtBy == getpid()) return;
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    if (timer_create(CLOCK_MONOTONIC, &event, &graceTimer) == 0) {
        struct sigaction grace {};
        grace.sa_sigaction = endAfterGrace;
        grace.sa_flags = SA_SIGINFO;
        sigemptyset(&grace.sa_mask);
        sigaction(SIGALRM, &grace, nullptr);
    }
    // Without the timer a close signal is still noted; only a hung window
    // system could then keep the process.
    struct sigaction action {};
    action.sa_handler = noteCloseSignal;
    action.sa_flags = SA_RESTART;  // a ppoll still ends; a read or write goes on
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigemptyset(&closeSet);
    sigaddset(&closeSet, SIGINT);
    sigaddset(&closeSet, SIGTERM);
    // The loop's wait lets through what the process lets through now.
    pthread_sigmask(SIG_BLOCK, nullptr, &wakeMask);
    sigdelset(&wakeMask, SIGINT);
    sigdelset(&wakeMask, SIGTERM);
    caught = true;
    caughtBy = getpid();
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
    // For the loop's wait the close signals are held from the look at the
    // flag to the ppoll, which lets them through: one that comes between
    // ends the ppoll at once instead of being missed.
    sigset_t outside;
    sigemptyset(&outside);
    if (wake) pthread_sigmask(SIG_BLOCK, &closeSet, &outside);
    int ready = 0;
    for (;;) {
        if (wake && closeSignalled != 0) {
            ready = 0;
            break;
        }
        timespec timeout{};
        const timespec* timeoutPtr = nullptr;
        if (deadlineNs != NO_DEADLINE) {
            const int64_t left = std::max<int64_t>(deadlineNs - systemMonotonicNs(), 0);
            timeout = timespec{static_cast<time_t>(left / 1'000'000'000),
                               static_cast<long>(left % 1'000'000'000)};
            timeoutPtr = &timeout;
        }
        ready = ppoll(fds, count, timeoutPtr, wake ? &wakeMask : nullptr);
        // Another signal's handler ran: the wait goes on to its end.
        if (ready >= 0 || errno != EINTR) break;
    }
    if (wake) {
        const int saved = errno;
        pthread_sigmask(SIG_SETMASK, &outside, nullptr);
        errno = saved;
    }
    return ready;
}

}  // namespace platform
