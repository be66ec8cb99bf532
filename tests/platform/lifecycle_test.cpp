// SPDX-License-Identifier: MIT
// Start-up and teardown: anchor block, queue, frame creation and its
// failure, window destruction, and many runs in one process.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/introspection.h"
#include "platform/core/start_up.h"
#include "platform/display/display.h"
#include "tests/platform/core_fixture.h"

namespace quorvel_test {
namespace {

// What a display saw of the core, kept after the core has destroyed it.
struct DisplayLog {
    // Counts only the opens that succeeded, while closed counts each call of closeFrame.
    int opened = 0;
    int closed = 0;
    bool destroyed = false;
};

// Writes to a log outside itself, because WinTerminate destroys the display before the test reads
// the counts. The log must therefore outlive the display.
class LoggingDisplay : public platform::VirtualDisplay {
public:
    explicit LoggingDisplay(DisplayLog& log) : log_(log) {}
    ~LoggingDisplay() override { log_.destroyed = true; }
    bool openFrame(const char* title, ULONG flags, const platform::AppIdentity& identity,
                   std::string& reason) override {
        bool opened = VirtualDisplay::openFrame(title, flags, identity, reason);
        if (opened) ++log_.opened;
        return opened;
    }
    void closeFrame() override {
        ++log_.closed;
        VirtualDisplay::closeFrame();
    }

private:
    DisplayLog& log_;
};

class LifecycleTest : public CoreTest {};

// The fixture has already made an anchor block and a queue, so a second of either is refused while
// the first lives. A queue made after the old one was destroyed gets a different handle, so the
// old handle cannot reach the new queue.
TEST_F(LifecycleTest, OneAnchorBlockAndOneQueueAtATime) {
    EXPECT_EQ(WinInitialize(0), NULLHANDLE);
    EXPECT_EQ(WinCreateMsgQueue(hab, 0), NULLHANDLE);
    EXPECT_EQ(WinDestroyMsgQueue(hmq), TRUE);
    EXPECT_EQ(WinDestroyMsgQueue(hmq), FALSE);
    HMQ again = WinCreateMsgQueue(hab, 0);
    EXPECT_NE(again, NULLHANDLE);
    EXPECT_NE(again, hmq);
    hmq = again;
}

TEST_F(LifecycleTest, CurrentDisplayIsTheInstalledOneUntilTerminate) {
    EXPECT_EQ(platform::currentDisplay(), display);
    WinDestroyMsgQueue(hmq);
    EXPECT_EQ(WinTerminate(hab), TRUE);
    terminated = true;
    EXPECT_EQ(platform::currentDisplay(), nullptr);
    EXPECT_EQ(WinTerminate(hab), FALSE);
}

// Runs without the fixture, since that starts with a display installed. The failed WinInitialize
// must leave nothing behind that stops the later one, and the later one must clear the error text.
TEST(LifecycleNoDisplayTest, WithoutAnInstalledDisplayWinInitializeFailsAndSaysWhy) {
    EXPECT_EQ(WinInitialize(0), NULLHANDLE);
    EXPECT_STREQ(WinQueryErrorText(), "no display was installed before WinInitialize");
    EXPECT_EQ(platform::currentDisplay(), nullptr);
    // Once one is installed, the same process starts.
    platform::installDisplay(std::make_unique<platform::VirtualDisplay>());
    HAB hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    EXPECT_STREQ(WinQueryErrorText(), "");
    EXPECT_EQ(WinTerminate(hab), TRUE);
}

TEST_F(LifecycleTest, WindowsNeedAQueueAndARegisteredClass) {
    WinDestroyMsgQueue(hmq);
    EXPECT_EQ(createWindow(), NULLHANDLE);
    hmq = WinCreateMsgQueue(hab, 0);
    // A value no failure should leave behind: the check below then shows that the failed call
    // itself wrote NULLHANDLE.
    HWND clientOut = 99;
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, nullptr, "Unknown", "x", 0, NULLHANDLE,
                                 0, &clientOut),
              NULLHANDLE);
    EXPECT_EQ(clientOut, NULLHANDLE);
    EXPECT_FALSE(display->frameOpen());
    EXPECT_TRUE(received.empty());
}

TEST_F(LifecycleTest, CreationSendsCreateInsideTheCallAndWritesTheClientBack) {
    HWND clientDuringCreate = NULLHANDLE;
    handler = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT& result) {
        if (msg != WM_CREATE) return false;
        clientDuringCreate = hwnd;
        // The window exists already: its device context can be opened.
        EXPECT_NE(WinOpenWindowDC(hwnd), NULLHANDLE);
        result = 0;
        return true;
    };
    // The second argument leaves out the placement, so WM_CREATE is the only message received and
    // the frame stays hidden.
    createWindow(CS_SIZEREDRAW, false);
    ASSERT_NE(frame, NULLHANDLE);
    EXPECT_EQ(client, clientDuringCreate);
    EXPECT_NE(client, frame);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg, ULONG{WM_CREATE});
    EXPECT_TRUE(display->frameOpen());
    EXPECT_FALSE(display->frameShown());  // not until it is placed
    EXPECT_EQ(platform::displayClientWindow(), client);
}

TEST_F(LifecycleTest, RefusedCreateCreatesNothing) {
    // A result of 1 for WM_CREATE refuses the window; the handler claims no other message, as it
    // returns false for the rest.
    handler = [](HWND, ULONG msg, MPARAM, MPARAM, MRESULT& result) {
        result = 1;
        return msg == WM_CREATE;
    };
    EXPECT_EQ(createWindow(), NULLHANDLE);
    EXPECT_EQ(client, NULLHANDLE);
    EXPECT_FALSE(display->frameOpen());
    EXPECT_EQ(platform::displayClientWindow(), NULLHANDLE);
    EXPECT_EQ(received.size(), 1u);  // WM_CREATE only; nothing was placed
}

// The platform gives the reason and says nothing itself: the program's
// shell writes the line.
TEST_F(LifecycleTest, FrameThatCannotOpenGivesTheReasonAndWritesNothing) {
    EXPECT_STREQ(WinQueryErrorText(), "");
    display->failOpenFrame("no display available");
    testing::internal::CaptureStderr();
    HWND created = createWindow();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(created, NULLHANDLE);
    EXPECT_EQ(client, NULLHANDLE);
    EXPECT_TRUE(received.empty());  // no WM_CREATE: nothing was created
    EXPECT_EQ(said, "");
    EXPECT_STREQ(WinQueryErrorText(), "no display available");
    // Kept across WinTerminate, and gone with the next run.
    WinDestroyMsgQueue(hmq);
    ASSERT_EQ(WinTerminate(hab), TRUE);
    terminated = true;
    EXPECT_STREQ(WinQueryErrorText(), "no display available");
    platform::installDisplay(std::make_unique<platform::VirtualDisplay>());
    // Assigned to the fixture's hab though terminated stays true: this second run is ended here by
    // the test itself.
    ASSERT_NE(hab = WinInitialize(0), NULLHANDLE);
    EXPECT_STREQ(WinQueryErrorText(), "");
    ASSERT_EQ(WinTerminate(hab), TRUE);
}

TEST_F(LifecycleTest, DestroyingTheFrameSendsDestroyAndTakesEverythingWithIt) {
    createWindow();
    HDC hdc = WinOpenWindowDC(client);
    WinStartTimer(hab, client, 0, 50);
    // Starts TRUE so that the FALSE expected below proves both that WM_DESTROY arrived and that
    // the nested call was refused.
    BOOL nestedDestroy = TRUE;
    handler = [&](HWND, ULONG msg, MPARAM, MPARAM, MRESULT&) {
        // A window being destroyed cannot be destroyed again from inside.
        if (msg == WM_DESTROY) nestedDestroy = WinDestroyWindow(frame);
        return false;
    };
    received.clear();
    EXPECT_EQ(WinDestroyWindow(frame), TRUE);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg, ULONG{WM_DESTROY});
    EXPECT_EQ(received[0].hwnd, client);
    EXPECT_EQ(nestedDestroy, FALSE);
    EXPECT_FALSE(display->frameOpen());
    EXPECT_FALSE(platform::timerRunning(client, 0));
    SIZEL page{500, 400};
    // The device context opened before the destruction is dead too, so no presentation space can
    // be tied to it.
    EXPECT_EQ(GpiCreatePS(hab, hdc, &page, PU_PELS | GPIA_ASSOC), NULLHANDLE);
    EXPECT_EQ(WinDestroyWindow(frame), FALSE);
    EXPECT_EQ(WinSendMsg(client, WM_USER, 0, 0), 0u);
    // Still the one WM_DESTROY: the send above returned 0 without reaching the window procedure.
    EXPECT_EQ(received.size(), 1u);
    frame = NULLHANDLE;
}

// Uses no fixture, so it installs the display and clears the static record and handler itself.
// Fifty whole runs check that no handle, window or message of one run leaks into the next.
TEST(LifecycleRunsTest, ManyRunsInOneProcessStartClean) {
    // NULLHANDLE in run 0, so the stale-handle checks start with null handles and use real old
    // ones from run 1 on.
    HWND previousClient = NULLHANDLE;
    HPS previousSpace = NULLHANDLE;
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        DisplayLog log;
        auto owned = std::make_unique<LoggingDisplay>(log);
        // Kept because the core takes ownership in the next line; it may be used only until
        // WinTerminate destroys the display.
        LoggingDisplay* display = owned.get();
        platform::installDisplay(std::move(owned));
        CoreTest::received.clear();
        CoreTest::handler = nullptr;

        HAB hab = WinInitialize(0);
        ASSERT_NE(hab, NULLHANDLE);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        // Handles of the run before reach nothing in this one.
        EXPECT_EQ(WinSendMsg(previousClient, WM_USER, 0, 0), 0u);
        EXPECT_EQ(GpiSetColor(previousSpace, CLR_RED), FALSE);
        EXPECT_TRUE(CoreTest::received.empty());

        HWND client = NULLHANDLE;
        HWND frame = createTitledWindow(hab, "Run", &client);
        ASSERT_NE(frame, NULLHANDLE);
        SIZEL page{500, 400};
        HPS hps = GpiCreatePS(hab, WinOpenWindowDC(client), &page, PU_PELS | GPIA_ASSOC);
        WinStartTimer(hab, client, 0, 50);
        // Ends the loop below despite the running timer: WM_CLOSE comes as input, ahead of paint
        // and timer messages, and the default procedure answers it with WM_QUIT.
        display->requestClose();
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
        // Every other run leaves its window, space and queue for WinTerminate.
        if (run % 2 == 0) {
            GpiDestroyPS(hps);
            WinDestroyWindow(frame);
            WinDestroyMsgQueue(hmq);
        }
        EXPECT_EQ(WinTerminate(hab), TRUE);
        EXPECT_EQ(log.opened, 1);
        // One close on both paths: in even runs WinDestroyWindow closes the frame and WinTerminate
        // must not close it again, in odd runs WinTerminate does it.
        EXPECT_EQ(log.closed, 1);
        EXPECT_TRUE(log.destroyed);
        EXPECT_EQ(platform::currentDisplay(), nullptr);
        // WinDestroyWindow sends WM_DESTROY; WinTerminate calls no procedure.
        long destroys = std::count_if(CoreTest::received.begin(), CoreTest::received.end(),
                                      [](const Received& r) { return r.msg == WM_DESTROY; });
        // Run 4 destroys its window itself and sees one WM_DESTROY; run 5 leaves it to
        // WinTerminate and sees none.
        EXPECT_EQ(destroys, run % 2 == 0 ? 1 : 0);
        previousClient = client;
        previousSpace = hps;
    }
}

}  // namespace
}  // namespace quorvel_test
