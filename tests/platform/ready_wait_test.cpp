// SPDX-License-Identifier: MIT
// The displays' one wait: ready descriptors, the deadline and the close
// signals. Each test runs in a process of its own (the close signals are
// caught for the whole process).
#include "platform/display/posix/ready_wait.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <utility>

#include "platform/display/display.h"
#include "platform/time/system_clock.h"

namespace platform {
namespace {

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
};

bool blocked(int signal) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

bool handled(int signal) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler != SIG_DFL;
}

TEST(ReadyWait, CatchesNothingUntilAskedAndBlocksNothing) {
    EXPECT_FALSE(handled(SIGINT));
    EXPECT_FALSE(handled(SIGTERM));
    catchCloseSignals();
    // Caught, and never blocked: a call stuck inside a library's own wait
    // must see them.
    for (int signal : {SIGINT, SIGTERM}) {
        EXPECT_TRUE(handled(signal)) << signal;
        EXPECT_FALSE(blocked(signal)) << signal;
    }
}

TEST(ReadyWait, ReportsWhatIsReady) {
    Pipe idle;
    Pipe full;
    ASSERT_EQ(write(full.fds[1], "x", 1), 1);
    struct Case {
        const char* name;
        int fd;
        short events;
        int ready;
        short revents;
    };
    const Case cases[] = {
        {"readable", full.fds[0], POLLIN, 1, POLLIN},
        {"writable", idle.fds[1], POLLOUT, 1, POLLOUT},
        {"nothing to read", idle.fds[0], POLLIN, 0, 0},
    };
    for (const Case& c : cases) {
        pollfd fd{c.fd, c.events, 0};
        // A deadline already past only looks.
        EXPECT_EQ(waitReady(&fd, 1, systemMonotonicNs() - 1, CloseSignals::Wake), c.ready)
            << c.name;
        EXPECT_EQ(fd.revents, c.revents) << c.name;
    }
}

TEST(ReadyWait, EndsAtTheDeadline) {
    Pipe idle;
    pollfd fd{idle.fds[0], POLLIN, 0};
    const int64_t deadline = systemMonotonicNs() + 20'000'000;
    EXPECT_EQ(waitReady(&fd, 1, deadline, CloseSignals::Wake), 0);
    EXPECT_GE(systemMonotonicNs(), deadline);
}

// Run in a child process, as a close signal ends a process in the end:
// 0 when every check holds, else the number of the one that failed.
int closeSignalChecks(int signal) {
    catchCloseSignals();
    // Noted at once, wherever the process is.
    kill(getpid(), signal);
    if (!closeSignalPending()) return 3;
    Pipe idle;
    pollfd fd{idle.fds[0], POLLIN, 0};
    // A wait inside a call runs to its deadline and leaves it for the loop.
    const int64_t deadline = systemMonotonicNs() + 1'000'000;
    if (waitReady(&fd, 1, deadline, CloseSignals::Hold) != 0) return 4;
    if (systemMonotonicNs() < deadline) return 5;
    // The loop's wait, without a deadline, ends on it.
    if (waitReady(&fd, 1, NO_DEADLINE, CloseSignals::Wake) != 0) return 6;
    if (!takeCloseSignal() || closeSignalPending()) return 7;
    return 0;
}

TEST(ReadyWait, EitherCloseSignalEndsTheLoopsWaitOnly) {
    for (int signal : {SIGINT, SIGTERM}) {
        EXPECT_EXIT(_exit(closeSignalChecks(signal)), testing::ExitedWithCode(0), "") << signal;
    }
}

// Ways for a process to be stuck: in a wait inside a call without a
// deadline, in a library's own poll, in a read that is restarted.
void stuckInAWait() {
    Pipe idle;
    pollfd fd{idle.fds[0], POLLIN, 0};
    waitReady(&fd, 1, NO_DEADLINE, CloseSignals::Hold);
}
void stuckInPoll() {
    Pipe idle;
    pollfd fd{idle.fds[0], POLLIN, 0};
    while (poll(&fd, 1, -1) < 0) {
    }
}
void stuckInRead() {
    Pipe idle;
    char byte;
    static_cast<void>(read(idle.fds[0], &byte, 1));
}

void closedWhileStuck(void (*stuck)()) {
    catchCloseSignals();
    alarm(10);  // a test that would hang ends by SIGALRM instead
    kill(getpid(), SIGTERM);
    stuck();
    _exit(3);
}

// However the process is stuck after a close signal (a window system that
// hangs), it ends with status 1 soon after, as a close does.
TEST(ReadyWait, ACloseSignalEndsAStuckProcessWithStatus1) {
    const std::pair<const char*, void (*)()> cases[] = {
        {"a wait inside a call", stuckInAWait},
        {"a library's own poll", stuckInPoll},
        {"a restarted read", stuckInRead},
    };
    for (const auto& [name, stuck] : cases) {
        EXPECT_EXIT(closedWhileStuck(stuck), testing::ExitedWithCode(1), "") << name;
    }
}

void alarmed() {
    catchCloseSignals();
    raise(SIGALRM);
    _exit(3);
}

// A hack ends by the close signal itself, its default action: after its
// clean-up, and at the end of the grace when it is stuck.
void closedBySignal(int signal, bool stuck) {
    catchCloseSignals();
    setCloseEnding(CloseEnding::BySignal);
    alarm(10);
    kill(getpid(), signal);
    if (stuck) stuckInRead();
    if (closeSignalThatCame() != signal) _exit(3);
    endByCloseSignal(closeSignalThatCame());
}

TEST(ReadyWait, AHackEndsByTheCloseSignalItself) {
    for (int signal : {SIGINT, SIGTERM}) {
        for (bool stuck : {false, true}) {
            EXPECT_EXIT(closedBySignal(signal, stuck), testing::KilledBySignal(signal), "")
                << signal << (stuck ? " stuck" : "");
        }
    }
}

// A close signal the process was started with ignored stays ignored; the
// other is caught all the same.
void ignoredFromTheStart(int ignored) {
    signal(ignored, SIG_IGN);
    catchCloseSignals();
    if (!handled(ignored == SIGINT ? SIGTERM : SIGINT)) _exit(3);
    struct sigaction action {};
    sigaction(ignored, nullptr, &action);
    if (action.sa_handler != SIG_IGN) _exit(4);
    kill(getpid(), ignored);
    if (closeSignalPending() || closeSignalThatCame() != 0) _exit(5);
    _exit(0);
}

TEST(ReadyWait, ASignalIgnoredFromTheStartStaysIgnored) {
    for (int signal : {SIGINT, SIGTERM}) {
        EXPECT_EXIT(ignoredFromTheStart(signal), testing::ExitedWithCode(0), "") << signal;
    }
}

TEST(ReadyWait, SomeoneElsesAlarmStillEndsTheProcessAsItWould) {
    EXPECT_EXIT(alarmed(), testing::KilledBySignal(SIGALRM), "");
}

std::atomic<bool> otherSignalRan{false};

extern "C" void noteOtherSignal(int) {
    otherSignalRan = true;
}

TEST(ReadyWait, AnotherSignalDoesNotEndTheWait) {
    catchCloseSignals();
    struct sigaction action {};
    action.sa_handler = noteOtherSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, nullptr), 0);
    // Sent to the waiting thread, whose handler then runs; the data comes
    // after that.
    Pipe data;
    const pthread_t waiting = pthread_self();
    std::thread sender([&] {
        usleep(20'000);
        EXPECT_EQ(pthread_kill(waiting, SIGUSR1), 0);
        while (!otherSignalRan) std::this_thread::yield();
        usleep(20'000);
        EXPECT_EQ(write(data.fds[1], "x", 1), 1);
    });
    pollfd fd{data.fds[0], POLLIN, 0};
    EXPECT_EQ(waitReady(&fd, 1, NO_DEADLINE, CloseSignals::Wake), 1);
    EXPECT_EQ(fd.revents, POLLIN);
    sender.join();
    EXPECT_TRUE(otherSignalRan);
    EXPECT_FALSE(closeSignalPending());
}

}  // namespace
}  // namespace platform
