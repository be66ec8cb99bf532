// SPDX-License-Identifier: MIT
// Every call given a null, stale or wrong-kind handle does nothing and fails.
#include <gtest/gtest.h>

#include "platform/core/introspection.h"
#include "tests/platform/core_fixture.h"

namespace quorvel_test {
namespace {

// Runs a table of platform calls against handles that are null, the desktop, all ones, dead, or
// live but of the wrong kind, and expects the listed failure value and no side effect. The fixture
// opens a full set of handles three times: one set dies with its run, one is released inside the
// current run, and the last stays live. Each row's kind selects the matching dead handle from the
// first two sets, and decides which live handles the call would accept and so must be left out.
// Whatever the bad calls might have drawn, posted or started is then looked for on the live
// window.
enum class Takes { Anchor, Queue, Frame, Client, DeviceContext, Space, PaintSpace };

struct Handles {
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    HDC hdc = NULLHANDLE;
    HPS hps = NULLHANDLE;
    HPS paint = NULLHANDLE;

    // The switch has a case for every enumerator and no default, so a compiler that warns about
    // unhandled enumerators can point at a kind added to Takes but not here.
    LHANDLE of(Takes kind) const {
        switch (kind) {
            case Takes::Anchor:
                return hab;
            case Takes::Queue:
                return hmq;
            case Takes::Frame:
                return frame;
            case Takes::Client:
                return client;
            case Takes::DeviceContext:
                return hdc;
            case Takes::Space:
                return hps;
            case Takes::PaintSpace:
                return paint;
        }
        return NULLHANDLE;
    }
};

// Every kind of handle, live in the run under test.
Handles live;

// The handle under test fills one argument of the call, and any other handle comes from live, so a
// failure can only be due to that one argument. The failure value is kept per row because the
// calls report failure differently: FALSE, NULLHANDLE, GPI_ERROR or 0.
struct Call {
    const char* name;
    Takes takes;
    std::function<ULONG(LHANDLE)> call;
    ULONG failure;
    // Drawing goes through a paint presentation space as well; only
    // GpiDestroyPS and WinEndPaint tell the two kinds apart.
    bool paintSpaceToo = false;
};

// Valid arguments shared by the rows, so that a bad handle is the only thing wrong with a call.
POINTL point{5, 5};
RECTL rect{0, 0, 50, 50};
SIZEL page{500, 400};
QMSG dispatched{};

// Built once, on first use. The lambdas read live when they run, not when the table is built, so
// the same table serves the fresh handles that SetUp makes for each test.
const std::vector<Call>& calls() {
    static const std::vector<Call> table = {
        {"WinTerminate", Takes::Anchor, [](LHANDLE h) { return WinTerminate(h); }, FALSE},
        {"WinDestroyMsgQueue", Takes::Queue, [](LHANDLE h) { return WinDestroyMsgQueue(h); },
         FALSE},
        {"WinRegisterClass", Takes::Anchor,
         [](LHANDLE h) { return WinRegisterClass(h, "Other", testWindowProc, 0, 0); }, FALSE},
        {"WinGetMsg", Takes::Anchor,
         [](LHANDLE h) {
             QMSG qmsg{};
             // If this went through with a bad anchor, it could take the WM_USER + 7 message that
             // the test has posted and looks for at the end.
             return WinGetMsg(h, &qmsg, NULLHANDLE, 0, 0);
         },
         FALSE},
        {"WinDispatchMsg", Takes::Anchor,
         [](LHANDLE h) {
             // Addressed to the live client, so a dispatch that ignored the bad anchor would reach
             // testWindowProc and show up in received.
             dispatched = QMSG{live.client, WM_USER, 0, 0, 0, {}, 0};
             return WinDispatchMsg(h, &dispatched);
         },
         0},
        {"WinCreateMsgQueue", Takes::Anchor, [](LHANDLE h) { return WinCreateMsgQueue(h, 0); },
         NULLHANDLE},
        {"WinSetWindowPos", Takes::Frame,
         [](LHANDLE h) { return WinSetWindowPos(h, NULLHANDLE, 0, 0, 100, 100, SWP_SIZE); }, FALSE},
        {"WinDestroyWindow", Takes::Frame, [](LHANDLE h) { return WinDestroyWindow(h); }, FALSE},
        {"WinSendMsg", Takes::Client, [](LHANDLE h) { return WinSendMsg(h, WM_USER, 0, 0); }, 0},
        {"WinPostMsg", Takes::Client, [](LHANDLE h) { return WinPostMsg(h, WM_USER, 0, 0); },
         FALSE},
        {"WinDefWindowProc", Takes::Client,
         [](LHANDLE h) { return WinDefWindowProc(h, WM_CLOSE, 0, 0); }, 0},
        {"WinOpenWindowDC", Takes::Client, [](LHANDLE h) { return WinOpenWindowDC(h); },
         NULLHANDLE},
        {"WinStartTimer (anchor)", Takes::Anchor,
         [](LHANDLE h) { return WinStartTimer(h, live.client, 5, 50); }, 0},
        {"WinStartTimer (window)", Takes::Client,
         [](LHANDLE h) { return WinStartTimer(live.hab, h, 5, 50); }, 0},
        {"WinBeginPaint", Takes::Client,
         [](LHANDLE h) { return WinBeginPaint(h, NULLHANDLE, &rect); }, NULLHANDLE},
        {"WinEndPaint", Takes::PaintSpace, [](LHANDLE h) { return WinEndPaint(h); }, FALSE},
        {"WinFillRect", Takes::Space, [](LHANDLE h) { return WinFillRect(h, &rect, CLR_WHITE); },
         FALSE, true},
        {"GpiCreatePS (anchor)", Takes::Anchor,
         [](LHANDLE h) { return GpiCreatePS(h, live.hdc, &page, PU_PELS | GPIA_ASSOC); },
         NULLHANDLE},
        {"GpiCreatePS (device context)", Takes::DeviceContext,
         [](LHANDLE h) { return GpiCreatePS(live.hab, h, &page, PU_PELS | GPIA_ASSOC); },
         NULLHANDLE},
        {"GpiDestroyPS", Takes::Space, [](LHANDLE h) { return GpiDestroyPS(h); }, FALSE},
        {"GpiSetDrawingMode", Takes::Space, [](LHANDLE h) { return GpiSetDrawingMode(h, DM_DRAW); },
         FALSE, true},
        {"GpiSetColor", Takes::Space, [](LHANDLE h) { return GpiSetColor(h, CLR_WHITE); }, FALSE,
         true},
        {"GpiMove", Takes::Space, [](LHANDLE h) { return GpiMove(h, &point); }, FALSE, true},
        {"GpiLine", Takes::Space, [](LHANDLE h) { return static_cast<ULONG>(GpiLine(h, &point)); },
         GPI_ERROR, true},
        {"GpiSetMarker", Takes::Space,
         [](LHANDLE h) { return GpiSetMarker(h, MARKSYM_SMALLCIRCLE); }, FALSE, true},
        {"GpiMarker", Takes::Space,
         [](LHANDLE h) { return static_cast<ULONG>(GpiMarker(h, &point)); }, GPI_ERROR, true},
        {"GpiCharStringAt", Takes::Space,
         [](LHANDLE h) { return static_cast<ULONG>(GpiCharStringAt(h, &point, 2, "12")); },
         GPI_ERROR, true},
        {"GpiSetPel", Takes::Space,
         [](LHANDLE h) { return static_cast<ULONG>(GpiSetPel(h, &point)); }, GPI_ERROR, true},
    };
    return table;
}

// Handles of every kind that are dead: from a run that has ended, or
// released in this run.
Handles fromEndedRun;
Handles releasedNow;

class BadHandleTest : public CoreTest {
protected:
    // CoreTest::SetUp runs twice here but CoreTest::TearDown only once, so the first run has to be
    // ended by hand before the second begins.
    void SetUp() override {
        // A whole run whose handles are all dead afterwards.
        CoreTest::SetUp();
        fromEndedRun = openEverything();
        // The spaces go before their window, the window before its queue and the queue before the
        // anchor. The device context gets no call of its own; the test counts it as dead once its
        // window is destroyed.
        WinEndPaint(fromEndedRun.paint);
        GpiDestroyPS(fromEndedRun.hps);
        WinDestroyWindow(fromEndedRun.frame);
        WinDestroyMsgQueue(hmq);
        ASSERT_EQ(WinTerminate(hab), TRUE);

        // Installs a new display and overwrites hab and hmq, so the first run's handles now
        // survive only in fromEndedRun.
        CoreTest::SetUp();
        releasedNow = openEverything();
        WinEndPaint(releasedNow.paint);
        GpiDestroyPS(releasedNow.hps);
        WinDestroyWindow(releasedNow.frame);
        WinDestroyMsgQueue(hmq);
        // Stored in the fixture's member so that openEverything puts the new queue into live and
        // CoreTest::TearDown destroys it; releasedNow.hmq keeps the dead one.
        hmq = WinCreateMsgQueue(hab, 0);
        // The anchor block cannot be released within a run.
        releasedNow.hab = fromEndedRun.hab;
        live = openEverything();
    }
    // Ends the paint and destroys the space while their window still exists, since
    // CoreTest::TearDown destroys the frame.
    void TearDown() override {
        WinEndPaint(live.paint);
        GpiDestroyPS(live.hps);
        CoreTest::TearDown();
    }

    // Takes the anchor and queue from the fixture as they are, and makes the rest. createWindow
    // also overwrites the members frame and client, so after SetUp they name the live window. The
    // caller must end the paint and destroy the space.
    Handles openEverything() {
        Handles h;
        h.hab = hab;
        h.hmq = hmq;
        h.frame = createWindow();
        h.client = client;
        h.hdc = WinOpenWindowDC(client);
        // GPIA_ASSOC ties the space to the device context, which therefore has to be opened first.
        h.hps = GpiCreatePS(hab, h.hdc, &page, PU_PELS | GPIA_ASSOC);
        h.paint = WinBeginPaint(client, NULLHANDLE, nullptr);
        EXPECT_NE(h.paint, NULLHANDLE);
        return h;
    }
};

TEST_F(BadHandleTest, CallsWithBadHandlesDoNothingAndFail) {
    // A copy, not a reference, so that anything drawn during the loop shows as a difference
    // afterwards.
    const std::vector<uint8_t> pelsBefore = platform::clientFramebuffer(live.client)->pels;
    WinPostMsg(live.client, WM_USER + 7, 0, 0);  // must still be there afterwards
    // Opening the windows in SetUp may have sent messages to the procedure, and these would fail
    // the first check that received is empty.
    received.clear();
    const Takes kinds[] = {Takes::Anchor,        Takes::Queue, Takes::Frame,     Takes::Client,
                           Takes::DeviceContext, Takes::Space, Takes::PaintSpace};
    for (const Call& call : calls()) {
        SCOPED_TRACE(call.name);
        std::vector<std::pair<std::string, LHANDLE>> bad = {
            {"null", NULLHANDLE},
            {"desktop", HWND_DESKTOP},
            {"all ones", 0xFFFFFFFFu},
            {"from an ended run", fromEndedRun.of(call.takes)},
            {"released in this run", releasedNow.of(call.takes)},
        };
        // Adds the live handles of other kinds to the five fixed entries. GpiDestroyPS takes only
        // Space, so it gets six more and is tried with 11 handles; GpiSetPel also accepts the
        // paint space, so it gets five more and is tried with 10.
        for (Takes other : kinds) {
            LHANDLE h = live.of(other);
            // Frames and clients are both windows; either is the right kind.
            bool window = call.takes == Takes::Frame || call.takes == Takes::Client;
            bool otherWindow = other == Takes::Frame || other == Takes::Client;
            bool paintToo = call.paintSpaceToo && other == Takes::PaintSpace;
            if (other != call.takes && !(window && otherWindow) && !paintToo) {
                // The number is the position in Takes, so "wrong kind 2" is a live frame.
                bad.push_back({"wrong kind " + std::to_string(static_cast<int>(other)), h});
            }
        }
        for (const auto& [what, handle] : bad) {
            SCOPED_TRACE(what);
            EXPECT_EQ(call.call(handle), call.failure);
            // Catches what reaches the procedure during the call, such as a sent or dispatched
            // message. A posted message would not show here, only in the WinGetMsg checks after
            // the loop.
            EXPECT_TRUE(received.empty());
        }
    }
    // Nothing was drawn, posted, started or destroyed.
    EXPECT_EQ(platform::clientFramebuffer(live.client)->pels, pelsBefore);
    // 5 is the timer identifier that both WinStartTimer rows ask for.
    EXPECT_FALSE(platform::timerRunning(live.client, 5));
    QMSG qmsg{};
    ASSERT_EQ(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0), TRUE);
    EXPECT_EQ(qmsg.msg, ULONG{WM_USER + 7});
    // Nothing else: no WM_QUIT was posted to the client, and the loop ends
    // only because the display has nothing more to give.
    EXPECT_EQ(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0), FALSE);
    // A WM_QUIT posted to the client would make WinGetMsg return FALSE too, so the return value
    // alone does not settle it; the null window does.
    EXPECT_EQ(qmsg.hwnd, NULLHANDLE);
    // The live handles still work.
    EXPECT_EQ(GpiSetPel(live.hps, &point), GPI_OK);
}

TEST_F(BadHandleTest, HandlesAreNeverNullOrDesktopAndDifferByKind) {
    const LHANDLE all[] = {live.hab, live.hmq, live.frame, live.client,
                           live.hdc, live.hps, live.paint};
    // HWND_DESKTOP is passed as a parent when windows are made, so a handle equal to it would be
    // ambiguous.
    for (LHANDLE h : all) {
        EXPECT_NE(h, NULLHANDLE);
        EXPECT_NE(h, HWND_DESKTOP);
    }
    // A handle of a new run is not the stale one of the ended run.
    EXPECT_NE(live.hab, fromEndedRun.hab);
    EXPECT_NE(live.client, fromEndedRun.client);
    // Compared within the same run: if a new space took over a released value, the "released in
    // this run" entry would name a live handle.
    EXPECT_NE(live.hps, releasedNow.hps);
}

// The handles are live this time, so the null pointer, or the count of -1, is what the call must
// refuse.
TEST_F(BadHandleTest, NullPointersAreRefused) {
    EXPECT_EQ(WinGetMsg(hab, nullptr, NULLHANDLE, 0, 0), FALSE);
    EXPECT_EQ(WinDispatchMsg(hab, nullptr), 0u);
    EXPECT_EQ(WinRegisterClass(hab, nullptr, testWindowProc, 0, 0), FALSE);
    EXPECT_EQ(WinRegisterClass(hab, "Null", nullptr, 0, 0), FALSE);
    EXPECT_EQ(GpiMove(live.hps, nullptr), FALSE);
    EXPECT_EQ(GpiLine(live.hps, nullptr), GPI_ERROR);
    EXPECT_EQ(GpiMarker(live.hps, nullptr), GPI_ERROR);
    EXPECT_EQ(GpiSetPel(live.hps, nullptr), GPI_ERROR);
    EXPECT_EQ(GpiCharStringAt(live.hps, &point, 3, nullptr), GPI_ERROR);
    EXPECT_EQ(GpiCharStringAt(live.hps, &point, -1, "1"), GPI_ERROR);
    EXPECT_EQ(WinFillRect(live.hps, nullptr, CLR_WHITE), FALSE);
    // Starts as a value that is not null, so the last check shows that the failed call itself
    // cleared it.
    HWND unused = 1234;
    EXPECT_EQ(
        WinCreateStdWindow(HWND_DESKTOP, 0, nullptr, "NoSuchClass", "x", 0, NULLHANDLE, 0, &unused),
        NULLHANDLE);
    EXPECT_EQ(unused, NULLHANDLE);
}

}  // namespace
}  // namespace quorvel_test
