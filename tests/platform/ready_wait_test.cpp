// SPDX-License-Identifier: MIT
// The displays' one wait: ready descriptors, the deadline and the close
// signals. Each test runs in a process of its own (the close signals are
// caught for the whole process).
#include "platform/display/posix/ready_wait.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/display/display.h"
#include "platform/display/system_clock.h"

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

bool heldBack(int signal) {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, signal) == 1;
}

TEST(ReadyWait, HoldsNothingBackUntilTheSignalsAreCaught) {
    EXPECT_FALSE(blocked(SIGINT));
    EXPECT_FALSE(blocked(SIGTERM));
    catchCloseSignals();
    EXPECT_TRUE(blocked(SIGINT));
    EXPECT_TRUE(blocked(SIGTERM));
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

TEST(ReadyWait, EitherCloseSignalEndsTheLoopsWaitOnly) {
    catchCloseSignals();
    for (int signal : {SIGINT, SIGTERM}) {
        // Sent outside any wait: held back, the process lives on.
        ASSERT_EQ(kill(getpid(), signal), 0);
        Pipe idle;
        pollfd fd{idle.fds[0], POLLIN, 0};
        // A wait that holds it back runs to its deadline and leaves it
        // for the loop.
        EXPECT_EQ(waitReady(&fd, 1, systemMonotonicNs() + 1'000'000, CloseSignals::Hold), 0);
        EXPECT_TRUE(heldBack(signal)) << signal;
        // The loop's wait, without a deadline, ends on it.
        EXPECT_EQ(waitReady(&fd, 1, NO_DEADLINE, CloseSignals::Wake), 0);
        EXPECT_TRUE(takeCloseSignal()) << signal;
        EXPECT_FALSE(closeSignalPending()) << signal;
    }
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
    // Pending, and let through only inside the loop's wait, where its
    // handler then runs; the data comes after that.
    sigset_t other;
    sigemptyset(&other);
    sigaddset(&other, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &other, nullptr), 0);
    ASSERT_EQ(raise(SIGUSR1), 0);
    Pipe data;
    std::thread sender([&] {
        while (!otherSignalRan) std::this_thread::yield();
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
