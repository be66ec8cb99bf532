// SPDX-License-Identifier: MIT
// Timers on the virtual clock: due times, coalescing of late periods, no drift.
#include <gtest/gtest.h>

#include "platform/core/introspection.h"
#include "tests/platform/core_fixture.h"

namespace quorvel_test {
namespace {

constexpr int64_t MS = 1'000'000;

class TimerTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        createWindow();
        next();  // the placement's WM_PAINT
        received.clear();
    }
    // The virtual times (ns) at which WM_TIMER messages are retrieved, for
    // count messages; the clock jumps to each deadline as nothing else waits.
    std::vector<int64_t> timerTimes(int count) {
        std::vector<int64_t> times;
        while (static_cast<int>(times.size()) < count) {
            QMSG qmsg = next();
            if (qmsg.msg != WM_TIMER) {
                ADD_FAILURE() << "unexpected message " << qmsg.msg;
                break;
            }
            times.push_back(display->monotonicNs());
        }
        return times;
    }
};

TEST_F(TimerTest, FallsDueEveryPeriodWithoutDrift) {
    ASSERT_EQ(WinStartTimer(hab, client, 0, 50), ULONG{TRUE});
    std::vector<int64_t> times = timerTimes(2000);
    ASSERT_EQ(times.size(), 2000u);
    for (size_t k = 0; k < times.size(); ++k) {
        ASSERT_EQ(times[k], static_cast<int64_t>(k + 1) * 50 * MS) << "period " << k;
    }
}

TEST_F(TimerTest, SlightlyLateLoopKeepsTheOriginalSchedule) {
    WinStartTimer(hab, client, 0, 50);
    // Each time the program is 30 ms late to look; the deadlines still move
    // on by exactly one period from the previous deadline.
    int64_t expectedDeadline = 50 * MS;
    for (int k = 0; k < 100; ++k) {
        display->advanceClock(expectedDeadline + 30 * MS - display->monotonicNs());
        QMSG qmsg = next();
        ASSERT_EQ(qmsg.msg, ULONG{WM_TIMER}) << k;
        EXPECT_EQ(qmsg.time, static_cast<ULONG>((expectedDeadline + 30 * MS) / MS));
        expectedDeadline += 50 * MS;
    }
    // The next WM_TIMER comes at the scheduled deadline, not 50 ms after the
    // late retrieval.
    std::vector<int64_t> times = timerTimes(1);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0], expectedDeadline);
}

TEST_F(TimerTest, LateLoopGetsOneTimerMessageNotOnePerMissedPeriod) {
    WinStartTimer(hab, client, 0, 50);
    display->advanceClock(1000 * MS);  // twenty periods missed
    WinPostMsg(client, WM_USER, 0, 0);
    EXPECT_EQ(next().msg, ULONG{WM_USER});
    EXPECT_EQ(next().msg, ULONG{WM_TIMER});
    // Nothing else is due: the next WM_TIMER needs a full period from now.
    std::vector<int64_t> times = timerTimes(1);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0], 1050 * MS);
    EXPECT_EQ(receivedOf(WM_TIMER).size(), 2u);
}

TEST_F(TimerTest, PendingTimerMessageDoesNotStackWhileOtherMessagesWait) {
    WinStartTimer(hab, client, 0, 50);
    int posted = 0;
    handler = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT&) {
        // Each posted message takes 50 ms and posts the next one: the queue is
        // never empty for ten periods.
        if (msg == WM_USER && ++posted < 10) {
            display->advanceClock(50 * MS);
            WinPostMsg(hwnd, WM_USER, 0, 0);
        }
        return msg == WM_USER;
    };
    WinPostMsg(client, WM_USER, 0, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(next().msg, ULONG{WM_USER});
    EXPECT_EQ(next().msg, ULONG{WM_TIMER});
    std::vector<int64_t> times = timerTimes(1);
    EXPECT_EQ(times, std::vector<int64_t>{500 * MS});
    EXPECT_EQ(receivedOf(WM_TIMER).size(), 2u);
}

TEST_F(TimerTest, TimerMessageCarriesItsIdentifier) {
    WinStartTimer(hab, client, 3, 30);
    WinStartTimer(hab, client, 9, 50);
    QMSG first = next();
    EXPECT_EQ(first.mp1, 3u);
    EXPECT_EQ(display->monotonicNs(), 30 * MS);
    QMSG second = next();
    EXPECT_EQ(second.mp1, 9u);
    EXPECT_EQ(display->monotonicNs(), 50 * MS);
    QMSG third = next();
    EXPECT_EQ(third.mp1, 3u);
    EXPECT_EQ(display->monotonicNs(), 60 * MS);
}

TEST_F(TimerTest, RestartingATimerSetsANewPeriod) {
    WinStartTimer(hab, client, 0, 50);
    display->advanceClock(20 * MS);
    WinStartTimer(hab, client, 0, 100);
    std::vector<int64_t> times = timerTimes(2);
    EXPECT_EQ(times, (std::vector<int64_t>{120 * MS, 220 * MS}));
}

TEST_F(TimerTest, TimersGoWithTheirWindow) {
    WinStartTimer(hab, client, 0, 50);
    EXPECT_TRUE(platform::timerRunning(client, 0));
    WinDestroyWindow(frame);
    EXPECT_FALSE(platform::timerRunning(client, 0));
    frame = NULLHANDLE;
    // No window, no timer: nothing can ever come.
    QMSG qmsg{};
    EXPECT_EQ(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0), FALSE);
    EXPECT_EQ(display->monotonicNs(), 0);
}

TEST_F(TimerTest, StartFailsForBadArguments) {
    EXPECT_EQ(WinStartTimer(NULLHANDLE, client, 0, 50), 0u);
    EXPECT_EQ(WinStartTimer(hab, NULLHANDLE, 0, 50), 0u);
    EXPECT_EQ(WinStartTimer(hab, frame, 0, 50), 0u);
    EXPECT_FALSE(platform::timerRunning(client, 0));
}

TEST_F(TimerTest, ZeroPeriodStillLetsTheClockMove) {
    WinStartTimer(hab, client, 0, 0);
    std::vector<int64_t> times = timerTimes(3);
    EXPECT_EQ(times, (std::vector<int64_t>{1 * MS, 2 * MS, 3 * MS}));
}

}  // namespace
}  // namespace quorvel_test
