// SPDX-License-Identifier: MIT
// The order in which WinGetMsg hands out messages, sending and posting.
#include <gtest/gtest.h>

#include "tests/platform/core_fixture.h"

namespace quorvel_test {
namespace {

constexpr ULONG UM_FIRST = WM_USER + 1;
constexpr ULONG UM_SECOND = WM_USER + 2;
constexpr ULONG UM_NESTED = WM_USER + 3;

class MessageOrderTest : public CoreTest {};

TEST_F(MessageOrderTest, PostedBeforeInputBeforePaintBeforeTimer) {
    createWindow();
    next();  // the placement's WM_PAINT
    WinStartTimer(hab, client, 7, 50);
    display->advanceClock(60'000'000);  // the timer is due
    display->expose(RECTL{0, 0, 10, 10});
    display->pressButton1(3, 4);
    display->requestClose();
    WinPostMsg(client, UM_FIRST, 11, 12);
    WinPostMsg(client, UM_SECOND, 21, 22);

    const ULONG expected[] = {UM_FIRST, UM_SECOND, WM_BUTTON1DOWN, WM_CLOSE, WM_PAINT, WM_TIMER};
    for (ULONG msg : expected) {
        QMSG qmsg = next(msg != WM_CLOSE);  // WM_CLOSE would post WM_QUIT
        EXPECT_EQ(qmsg.msg, msg);
        EXPECT_EQ(qmsg.hwnd, client);
    }
}

TEST_F(MessageOrderTest, ParametersOfPostedAndInputMessages) {
    createWindow();
    WinPostMsg(client, UM_FIRST, 0xFFFFFFFFu, 5);
    display->pressButton1(300, 65535);
    display->pressButton2(1, 2);
    QMSG posted = next(false);
    EXPECT_EQ(posted.mp1, 0xFFFFFFFFu);
    EXPECT_EQ(posted.mp2, 5u);
    QMSG button1 = next(false);
    EXPECT_EQ(button1.msg, ULONG{WM_BUTTON1DOWN});
    EXPECT_EQ(button1.mp1, MPFROM2SHORT(300, 65535));
    QMSG button2 = next(false);
    EXPECT_EQ(button2.msg, ULONG{WM_BUTTON2DOWN});
    EXPECT_EQ(button2.mp1, MPFROM2SHORT(1, 2));
}

TEST_F(MessageOrderTest, InputArrivingWhilePostedMessagesWaitComesAfterThem) {
    createWindow();
    next();  // WM_PAINT
    WinPostMsg(client, UM_FIRST, 0, 0);
    display->pressButton1(1, 1);
    EXPECT_EQ(next(false).msg, UM_FIRST);
    // Posted while the button press is already queued: still ahead of it.
    WinPostMsg(client, UM_SECOND, 0, 0);
    EXPECT_EQ(next(false).msg, UM_SECOND);
    EXPECT_EQ(next(false).msg, ULONG{WM_BUTTON1DOWN});
}

TEST_F(MessageOrderTest, SentMessageRunsNestedInsideTheSender) {
    std::vector<std::string> events;
    handler = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT& result) {
        if (msg == UM_FIRST) {
            events.push_back("first begins");
            result = WinSendMsg(hwnd, UM_NESTED, 1, 2);
            events.push_back("first ends with " + std::to_string(result));
            return true;
        }
        if (msg == UM_NESTED) {
            events.push_back("nested");
            result = 42;
            return true;
        }
        return false;
    };
    createWindow();
    WinPostMsg(client, UM_FIRST, 0, 0);
    EXPECT_EQ(next().msg, UM_FIRST);
    EXPECT_EQ(events, (std::vector<std::string>{"first begins", "nested", "first ends with 42"}));
}

TEST_F(MessageOrderTest, PostedMessageWaitsUntilTheHandlerReturns) {
    std::vector<ULONG> order;
    handler = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT&) {
        order.push_back(msg);
        if (msg == UM_FIRST) {
            WinPostMsg(hwnd, UM_SECOND, 0, 0);
            order.push_back(0);  // the handler goes on before UM_SECOND runs
        }
        return msg == UM_FIRST || msg == UM_SECOND;
    };
    createWindow();
    next();  // WM_PAINT
    order.clear();
    WinPostMsg(client, UM_FIRST, 0, 0);
    next();
    next();
    EXPECT_EQ(order, (std::vector<ULONG>{UM_FIRST, 0, UM_SECOND}));
}

TEST_F(MessageOrderTest, QuitEndsTheLoopAndCloseByDefaultPostsQuit) {
    createWindow();
    display->requestClose();
    int dispatched = runLoop();
    // Input comes before the pending WM_PAINT: WM_CLOSE, which the default
    // procedure answers with WM_QUIT, is the only message dispatched.
    EXPECT_EQ(dispatched, 1);
    ASSERT_EQ(receivedOf(WM_CLOSE).size(), 1u);
    EXPECT_TRUE(receivedOf(WM_QUIT).empty());  // WM_QUIT is never dispatched by the loop
    QMSG after{};
    WinPostMsg(client, WM_QUIT, 0, 0);
    EXPECT_EQ(WinGetMsg(hab, &after, NULLHANDLE, 0, 0), FALSE);
    EXPECT_EQ(after.msg, ULONG{WM_QUIT});
}

TEST_F(MessageOrderTest, NothingMoreToComeEndsTheLoop) {
    createWindow();
    // No timer, no input, no idle handler: the virtual display can never
    // deliver anything again, and WinGetMsg answers as for WM_QUIT.
    EXPECT_EQ(runLoop(), 1);  // the WM_PAINT of the placement
    QMSG qmsg{};
    EXPECT_EQ(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0), FALSE);
}

TEST_F(MessageOrderTest, IdleHandlerRunsOnlyWhenTheQueueIsEmpty) {
    createWindow();
    int idleCalls = 0;
    size_t queuedAtIdle = 99;
    display->setIdleHandler([&](platform::VirtualDisplay& d) {
        ++idleCalls;
        if (idleCalls == 1) {
            queuedAtIdle = received.size();
            d.pressButton2(0, 0);
            return true;
        }
        return false;
    });
    WinPostMsg(client, UM_FIRST, 0, 0);
    runLoop();
    // UM_FIRST and WM_PAINT were handed out before the first idle call, the
    // button press after it; then the display had nothing left.
    EXPECT_EQ(idleCalls, 2);
    ASSERT_EQ(received.size(), 5u);  // WM_CREATE, WM_SIZE, UM_FIRST, WM_PAINT, WM_BUTTON2DOWN
    EXPECT_EQ(received[4].msg, ULONG{WM_BUTTON2DOWN});
    EXPECT_EQ(queuedAtIdle, 4u);
}

TEST_F(MessageOrderTest, PostingFailsForBadWindowsAndAFullQueue) {
    createWindow();
    EXPECT_EQ(WinPostMsg(NULLHANDLE, UM_FIRST, 0, 0), FALSE);
    EXPECT_EQ(WinPostMsg(hmq, UM_FIRST, 0, 0), FALSE);
    int accepted = 0;
    while (accepted < 10000 && WinPostMsg(client, UM_FIRST, 0, 0)) ++accepted;
    EXPECT_LT(accepted, 10000);
    EXPECT_GT(accepted, 0);
    // Every accepted message comes back, in order, none lost.
    for (int i = 0; i < accepted; ++i) ASSERT_EQ(next(false).msg, UM_FIRST) << i;
}

TEST_F(MessageOrderTest, DispatchToADestroyedWindowCallsNothing) {
    createWindow();
    QMSG qmsg{client, UM_FIRST, 0, 0, 0, {}, 0};
    WinDestroyWindow(frame);
    frame = NULLHANDLE;
    received.clear();
    EXPECT_EQ(WinDispatchMsg(hab, &qmsg), 0u);
    EXPECT_TRUE(received.empty());
}

TEST_F(MessageOrderTest, DefaultWindowProcedure) {
    createWindow();
    next();  // WM_PAINT
    EXPECT_EQ(WinDefWindowProc(client, UM_FIRST, 1, 2), 0u);
    EXPECT_EQ(WinDefWindowProc(client, WM_CLOSE, 0, 0), 0u);
    QMSG qmsg{};
    EXPECT_EQ(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0), FALSE);
    EXPECT_EQ(qmsg.msg, ULONG{WM_QUIT});
    EXPECT_EQ(qmsg.hwnd, client);
}

}  // namespace
}  // namespace quorvel_test
