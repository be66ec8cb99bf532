// SPDX-License-Identifier: MIT
#include "platform/display/posix/ready_wait.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/display/display.h"
#include "platform/time/system_clock.h"

namespace platform {

namespace {

volatile sig_atomic_t closeSignalled = 0;
volatile sig_atomic_t firstCloseSignal = 0;
volatile sig_atomic_t ending = 0;  // the grace after a close signal has begun
volatile sig_atomic_t endsBySignal = 0;
bool caught = false;
pid_t caughtBy = 0;
timer_t graceTimer;
// A close signal's handler writes a byte here; the loop's wait watches the
// read end, so a signal between its look at the flag and its ppoll still
// ends it at once.
int wakePipe[2] = {-1, -1};

// The end of the grace: the process could not end by itself.
extern "C" void endAfterGrace(int sig, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code == SI_TIMER) {
        if (endsBySignal != 0 && firstCloseSignal != 0) endByCloseSignal(firstCloseSignal);
        _exit(1);
    }
    // Someone else's SIGALRM: what it would have done.
    signal(sig, SIG_DFL);
    raise(sig);
}

extern "C" void noteCloseSignal(int sig) {
    closeSignalled = 1;
    if (firstCloseSignal == 0) firstCloseSignal = sig;
    if (wakePipe[1] >= 0) {
        const int saved = errno;
        const char byte = 1;
        // Full (a storm of signals): a byte is there already, which is enough.
        [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
        errno = saved;
    }
    if (ending) return;
    ending = 1;
    const itimerspec grace{{0, 0}, {0, static_cast<long>(CLOSE_GRACE_NS)}};
    timer_settime(graceTimer, 0, &grace, nullptr);
}

// Catches sig unless the process was started with it ignored.
void catchUnlessIgnored(int sig) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = noteCloseSignal;
    action.sa_flags = SA_RESTART;  // a ppoll still ends; a read or write goes on
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

}  // namespace

void catchCloseSignals() {
    // A timer and a pipe are the process's own: a child made by fork makes
    // its own.
    if (caught && caughtBy == getpid()) return;
    if (caught) {
        close(wakePipe[0]);
        close(wakePipe[1]);
        wakePipe[0] = wakePipe[1] = -1;
    }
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
    // system could then keep the process. Without the pipe the loop's wait
    // still ends on the signal when it comes during the ppoll.
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    catchUnlessIgnored(SIGINT);
    catchUnlessIgnored(SIGTERM);
    caught = true;
    caughtBy = getpid();
}

void setCloseEnding(CloseEnding closeEnding) {
    endsBySignal = closeEnding == CloseEnding::BySignal ? 1 : 0;
}

bool closeSignalPending() {
    return closeSignalled != 0;
}

bool takeCloseSignal() {
    const bool pending = closeSignalled != 0;
    closeSignalled = 0;
    return pending;
}

int closeSignalThatCame() {
    return firstCloseSignal;
}

void endByCloseSignal(int sig) {
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    // Not reached: the default action of a close signal ends the process.
    _exit(128 + sig);
}

int waitReady(pollfd* fds, size_t count, int64_t deadlineNs, CloseSignals signals) {
    const bool wake = signals == CloseSignals::Wake && caught;
    // The loop's wait also watches the pipe a close signal writes to.
    pollfd watched[MAX_WAITED + 1];
    pollfd* polled = fds;
    size_t polledCount = count;
    if (wake && wakePipe[0] >= 0 && count <= MAX_WAITED) {
        std::copy(fds, fds + count, watched);
        watched[count] = pollfd{wakePipe[0], POLLIN, 0};
        polled = watched;
        polledCount = count + 1;
    }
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
        ready = ppoll(polled, polledCount, timeoutPtr, nullptr);
        if (ready > 0 && polled != fds) {
            for (size_t i = 0; i < count; ++i) fds[i].revents = polled[i].revents;
            if (polled[count].revents != 0) {
                // Emptied: the flag says the rest.
                char bytes[16];
                while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
                }
                --ready;
                if (ready == 0) continue;  // the flag ends the wait
            }
        }
        // Another signal's handler ran: the wait goes on to its end; a close
        // signal's ends it at the look at the flag.
        if (ready >= 0 || errno != EINTR) break;
    }
    return ready;
}

}  // namespace platform
