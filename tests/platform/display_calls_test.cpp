// SPDX-License-Identifier: MIT
// What the message loop asks of the display per animation frame: one wait
// and one present, no polling in between.
#include <gtest/gtest.h>

#include "platform/core/start_up.h"
#include "platform/display/display.h"
#include "platform/display/virtual/virtual_display.h"
#include "tests/platform/core_fixture.h"

namespace quorvel_test {
namespace {

struct DisplayCalls {
    int waits = 0;
    int presents = 0;
};

class CountingDisplay : public platform::VirtualDisplay {
public:
    explicit CountingDisplay(DisplayCalls& calls) : calls_(calls) {}
    bool waitInput(int64_t deadlineNs, std::vector<platform::InputEvent>& out) override {
        ++calls_.waits;
        return VirtualDisplay::waitInput(deadlineNs, out);
    }
    void present(const platform::Framebuffer& fb, const platform::Rect* rects,
                 size_t count) override {
        ++calls_.presents;
        VirtualDisplay::present(fb, rects, count);
    }

private:
    DisplayCalls& calls_;
};

HPS frameSpace = NULLHANDLE;

// An animation frame as the programs draw it: a handful of lines.
bool animate(HWND, ULONG msg, MPARAM, MPARAM, MRESULT& result) {
    if (msg != WM_TIMER) return false;
    for (LONG k = 0; k < 10; ++k) {
        POINTL a{10 * k, 5}, b{10 * k + 7, 20};
        GpiMove(frameSpace, &a);
        GpiLine(frameSpace, &b);
    }
    result = 1;
    return true;
}

TEST(DisplayCallsTest, OneWaitAndOnePresentPerTimerFrame) {
    DisplayCalls calls;
    platform::installDisplay(std::make_unique<CountingDisplay>(calls));
    CoreTest::received.clear();
    CoreTest::handler = animate;
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND client = NULLHANDLE;
    HWND frame = createTitledWindow(hab, "Calls", &client);
    ASSERT_NE(frame, NULLHANDLE);
    SIZEL page{500, 400};
    frameSpace = GpiCreatePS(hab, WinOpenWindowDC(client), &page, PU_PELS | GPIA_ASSOC);
    WinStartTimer(hab, client, 0, 50);

    QMSG qmsg;
    // Settle: the first paint and the first frame.
    for (int i = 0; i < 2; ++i) {
        WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0);
        WinDispatchMsg(hab, &qmsg);
    }
    calls = DisplayCalls{};
    const int frames = 100;
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0), TRUE);
        ASSERT_EQ(qmsg.msg, ULONG{WM_TIMER});
        WinDispatchMsg(hab, &qmsg);
    }
    EXPECT_EQ(calls.waits, frames);
    EXPECT_EQ(calls.presents, frames);

    CoreTest::handler = nullptr;
    GpiDestroyPS(frameSpace);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// A display that fails in present, as a window system that went away: it
// keeps the reason, and its next wait says nothing can come any more.
class FailingDisplay : public platform::VirtualDisplay {
public:
    void present(const platform::Framebuffer& fb, const platform::Rect* rects,
                 size_t count) override {
        VirtualDisplay::present(fb, rects, count);
        keepFailure("lost the window system");
        keepFailure("a later fault, which does not count");
    }
    bool waitInput(int64_t deadlineNs, std::vector<platform::InputEvent>& out) override {
        if (failed()) return false;
        return VirtualDisplay::waitInput(deadlineNs, out);
    }
};

TEST(DisplayCallsTest, AFailedDisplayEndsTheLoopWithItsFirstReason) {
    platform::installDisplay(std::make_unique<FailingDisplay>());
    CoreTest::received.clear();
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND client = NULLHANDLE;
    HWND frame = createTitledWindow(hab, "Fails", &client);
    ASSERT_NE(frame, NULLHANDLE);
    EXPECT_STREQ(WinQueryErrorText(), "");
    QMSG qmsg;
    // The first paint is presented; then the loop ends.
    int messages = 0;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
        ASSERT_LT(++messages, 100);
    }
    EXPECT_STREQ(WinQueryErrorText(), "lost the window system");
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

}  // namespace
}  // namespace quorvel_test
