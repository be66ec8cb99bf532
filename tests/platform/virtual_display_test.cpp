// SPDX-License-Identifier: MIT
// The virtual display on its own: frame geometry, the part of a client on
// the desktop, waiting for input, and the clocks.
#include "platform/display/virtual/virtual_display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/core/start_up.h"
#include "platform/display/frame_decorations.h"
#include "tests/support/framebuffers.h"

namespace quorvel_test {
namespace {

using platform::FrameDecorations;
using platform::InputEvent;
using platform::NO_DEADLINE;
using platform::UNNAMED_IDENTITY;
using platform::VirtualDisplay;

// Drives a display through frame placement, resizing, input waits, clock steps and presents, and
// checks what it reports back. Each test or table row builds its own VirtualDisplay, so no frame,
// queue or clock carries over. Coordinates grow right and up from the bottom left, and a client is
// what its frame leaves after the decorations. Resizing and the button, expose and close calls
// queue events; waitInput collects them and may run the idle handler or move the clock. The last
// test presents in child processes, because a failed screen comparison ends the process.
TEST(VirtualDisplayTest, FrameDecorationsLeaveTheClient) {
    VirtualDisplay display;
    std::string reason;
    ASSERT_TRUE(display.openFrame("Quorvel", 0x82B, UNNAMED_IDENTITY, reason));
    // The border takes 4 pels a side and the title bar 20, so the client is 500 - 2 * 4 = 492 wide
    // and 400 - 2 * 4 - 20 = 372 high.
    SIZEL client = display.placeFrame(10, 10, 500, 400, true);
    EXPECT_EQ(client.cx, 492);
    EXPECT_EQ(client.cy, 372);
    EXPECT_TRUE(display.frameShown());
    RECTL frame = display.frameRect();
    EXPECT_EQ(frame.xLeft, 10);
    EXPECT_EQ(frame.yBottom, 10);
    EXPECT_EQ(frame.xRight, 510);
    EXPECT_EQ(frame.yTop, 410);
    // Smaller than its decorations: no client at all.
    client = display.placeFrame(10, 10, 5, 20, true);
    // 5 - 8 and 20 - 28 are both negative; the client size stops at zero instead of going below
    // it.
    EXPECT_EQ(client.cx, 0);
    EXPECT_EQ(client.cy, 0);
}

// The title bar is there only when the creation flags ask for it, as on
// the page and under a window manager; the border always is.
TEST(VirtualDisplayTest, TheTitleBarFollowsTheCreationFlags) {
    struct Case {
        const char* name;
        ULONG flags;
        SIZEL client;
        LONG frameTopAfterResize;  // a 300 x 200 client from (10, 10)
    };
    const Case cases[] = {
        {"title bar", FCF_TITLEBAR | FCF_SIZEBORDER, {492, 372}, 10 + 200 + 8 + 20},
        {"no title bar", FCF_SIZEBORDER | FCF_SYSMENU, {492, 392}, 10 + 200 + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualDisplay display;
        std::string reason;
        ASSERT_TRUE(display.openFrame("Quorvel", c.flags, UNNAMED_IDENTITY, reason));
        const SIZEL client = display.placeFrame(10, 10, 500, 400, true);
        EXPECT_EQ(client.cx, c.client.cx);
        EXPECT_EQ(client.cy, c.client.cy);
        // The reverse of placeFrame: the client size is given and the frame grows around it from a
        // fixed lower left corner. The top comes to 10 + 200 + 8 + 20 = 238 with a title bar and
        // 218 without.
        display.resizeClient(300, 200);
        EXPECT_EQ(display.frameRect().right, 10 + 300 + 8);
        EXPECT_EQ(display.frameRect().top, c.frameTopAfterResize);
        // The client's corner stays BORDER pels inside the frame's either way.
        EXPECT_EQ(display.visibleClientSize(SIZEL{2000, 2000}).cy,
                  VirtualDisplay::DESKTOP_CY - 10 - FrameDecorations::BORDER);
    }
}

TEST(VirtualDisplayTest, ExtremeFramesStayRepresentable) {
    VirtualDisplay display;
    // Position plus size would overflow a LONG here, so the edges have to saturate: the right one
    // at INT32_MAX, the top one at INT32_MIN. The negative height leaves no client rows.
    SIZEL client = display.placeFrame(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, true);
    EXPECT_EQ(display.frameRect().right, INT32_MAX);
    EXPECT_EQ(display.frameRect().top, INT32_MIN);
    EXPECT_EQ(client.cx, INT32_MAX - 2 * FrameDecorations::BORDER);
    EXPECT_EQ(client.cy, 0);
    display.resizeClient(INT32_MAX, INT32_MAX);
    EXPECT_EQ(display.frameRect().right, INT32_MAX);
    SIZEL visible = display.visibleClientSize(SIZEL{INT32_MAX, INT32_MAX});
    EXPECT_EQ(visible.cx, 0);  // the client starts right of the desktop
    // The second step would overflow the clock. It must also stay below NO_DEADLINE, or a time
    // reached could not be told from a wait without end.
    display.advanceClock(INT64_MAX);
    display.advanceClock(INT64_MAX);
    EXPECT_LT(display.monotonicNs(), NO_DEADLINE);
}

TEST(VirtualDisplayTest, OpenFrameFailsWhenTold) {
    VirtualDisplay display;
    // Has to come before openFrame, which then returns false, hands this text back through reason
    // and leaves no frame open.
    display.failOpenFrame("no screen");
    std::string reason;
    EXPECT_FALSE(display.openFrame("Quorvel", 0, UNNAMED_IDENTITY, reason));
    EXPECT_EQ(reason, "no screen");
    EXPECT_FALSE(display.frameOpen());
}

TEST(VirtualDisplayTest, VisiblePartOfTheClientIsWhatLiesOnTheDesktop) {
    struct Case {
        const char* name;
        LONG frameX, frameY;
        SIZEL client;
        SIZEL visible;
    };
    // The client's corner is the frame's plus 4. From 10 it starts at 14, leaving 1024 - 14 = 1010
    // and 768 - 14 = 754. From -500 it covers -496 to 1504, so the whole desktop shows. At 2000 no
    // column is left, yet the height is still counted by itself as 100.
    const Case cases[] = {
        {"inside", 10, 10, {492, 372}, {492, 372}},
        {"reaching past the right and top", 10, 10, {65535, 65535}, {1010, 754}},
        {"exactly up to the edge", -4, -4, {1024, 768}, {1024, 768}},
        {"frame below and left of the desktop", -500, -500, {2000, 2000}, {1024, 768}},
        {"frame beyond the desktop", 2000, 10, {100, 100}, {0, 100}},
        {"empty client", 10, 10, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualDisplay display;
        // Only the frame's corner matters to the result; the client size comes from the argument
        // to visibleClientSize, not from this 100 x 100 frame.
        display.placeFrame(c.frameX, c.frameY, 100, 100, true);
        SIZEL visible = display.visibleClientSize(c.client);
        EXPECT_EQ(visible.cx, c.visible.cx);
        EXPECT_EQ(visible.cy, c.visible.cy);
    }
}

TEST(VirtualDisplayTest, ResizeMovesTheFrameEdgesAndQueuesTheNewSize) {
    VirtualDisplay display;
    display.placeFrame(10, 10, 500, 400, true);
    display.resizeClient(300, 200);
    EXPECT_EQ(display.clientSize().cx, 300);
    EXPECT_EQ(display.frameRect().right, 10 + 300 + 2 * FrameDecorations::BORDER);
    EXPECT_EQ(display.frameRect().top,
              10 + 200 + 2 * FrameDecorations::BORDER + FrameDecorations::TITLE_BAR);
    std::vector<InputEvent> input;
    // The clock is still at 0, so a deadline of 0 makes this a poll. It finds exactly one event,
    // which shows that placeFrame queued none of its own.
    EXPECT_TRUE(display.waitInput(0, input));
    ASSERT_EQ(input.size(), 1u);
    EXPECT_EQ(input[0].kind, InputEvent::Kind::Resize);
    EXPECT_EQ(input[0].x, 300);
    EXPECT_EQ(input[0].y, 200);
}

TEST(VirtualDisplayTest, WaitingForInput) {
    struct Case {
        const char* name;
        bool queuedInput;
        int idleAnswer;  // -1: no idle handler
        int64_t deadline;
        // False means that nothing could ever end the wait: no input, no deadline and no idle
        // work. Reaching a deadline without any event still counts as true.
        bool expectResult;
        int64_t expectClock;
        int expectIdleCalls;
        size_t expectEvents;
    };
    const int64_t now = 1000;
    // The rows follow the order of decisions in a wait: queued input first, then a deadline
    // already reached, then the idle handler, and last the jump to the deadline. With now = 1000
    // and a deadline of 1050, a handler answering true ends the wait at 1000, while one answering
    // false lets the clock go on to 1050.
    const Case cases[] = {
        {"queued input comes at once", true, 1, NO_DEADLINE, true, now, 0, 1},
        {"a poll does not run the idle handler", false, 1, now, true, now, 0, 0},
        {"a past deadline is a poll", false, -1, now - 1, true, now, 0, 0},
        {"idle handler that has more", false, 1, now + 50, true, now, 1, 0},
        {"idle handler with nothing more", false, 0, now + 50, true, now + 50, 1, 0},
        {"no handler: the clock jumps", false, -1, now + 50, true, now + 50, 0, 0},
        {"no handler, no deadline: the end", false, -1, NO_DEADLINE, false, now, 0, 0},
        {"idle handler done, no deadline: the end", false, 0, NO_DEADLINE, false, now, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualDisplay display;
        display.advanceClock(now);
        int idleCalls = 0;
        if (c.idleAnswer >= 0) {
            display.setIdleHandler([&](VirtualDisplay&) {
                ++idleCalls;
                return c.idleAnswer == 1;
            });
        }
        // Queued before the wait, so the first row must return it without calling the handler that
        // is also set.
        if (c.queuedInput) display.pressButton1(1, 2);
        std::vector<InputEvent> input;
        EXPECT_EQ(display.waitInput(c.deadline, input), c.expectResult);
        EXPECT_EQ(display.monotonicNs(), c.expectClock);
        EXPECT_EQ(idleCalls, c.expectIdleCalls);
        EXPECT_EQ(input.size(), c.expectEvents);
    }
}

TEST(VirtualDisplayTest, InputInjectedByTheIdleHandlerComesBackInOrder) {
    VirtualDisplay display;
    display.setIdleHandler([](VirtualDisplay& d) {
        d.pressButton2(5, 6);
        d.expose(RECTL{1, 2, 3, 4});
        d.requestClose();
        return true;
    });
    std::vector<InputEvent> input;
    // The queue is empty at first, so the wait runs the handler and then returns what it queued in
    // the same call, although there is no deadline.
    ASSERT_TRUE(display.waitInput(NO_DEADLINE, input));
    ASSERT_EQ(input.size(), 3u);
    EXPECT_EQ(input[0].kind, InputEvent::Kind::Button2Down);
    EXPECT_EQ(input[0].x, 5);
    EXPECT_EQ(input[0].y, 6);
    EXPECT_EQ(input[1].kind, InputEvent::Kind::Expose);
    EXPECT_EQ(input[1].rect.right, 3);
    EXPECT_EQ(input[2].kind, InputEvent::Kind::Close);
}

TEST(VirtualDisplayTest, CalendarMovesWithTheMonotonicClock) {
    struct Case {
        const char* name;
        int64_t seconds;
        int32_t hundredths;
        int64_t advanceNs;
        int64_t expectSeconds;
        int32_t expectHundredths;
    };
    // Hundredths are cut, not rounded: 1000.50 s plus 1.234 s is 1001.734 s, read as 1001 and 73.
    // They count forward from the second even before 1970, so -1 and 99 means -0.01 s, and 10 ms
    // more gives 0 and 0.
    const Case cases[] = {
        {"as set", 1000, 50, 0, 1000, 50},
        {"less than a hundredth later", 1000, 50, 9'999'999, 1000, 50},
        {"carries into the seconds", 1000, 50, 1'234'000'000, 1001, 73},
        {"before 1970", -1, 99, 10'000'000, 0, 0},
        {"before 1970 stays before", -2, 0, 10'000'000, -2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualDisplay display;
        // Were these 777 ns counted, the second row would reach 10'000'776 ns, past a full
        // hundredth, and read 51 instead of 50.
        display.advanceClock(777);  // the calendar counts from when it was set
        display.setCalendar(c.seconds, c.hundredths);
        display.advanceClock(c.advanceNs);
        int64_t seconds = 0;
        int32_t hundredths = 0;
        display.utcNow(seconds, hundredths);
        EXPECT_EQ(seconds, c.expectSeconds);
        EXPECT_EQ(hundredths, c.expectHundredths);
    }
}

TEST(VirtualDisplayTest, ClocksStartAtZeroAndMoveOnlyWhenTold) {
    VirtualDisplay display;
    // Starting from -1 shows that utcNow writes both outputs, zeros included.
    int64_t seconds = -1;
    int32_t hundredths = -1;
    display.utcNow(seconds, hundredths);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(hundredths, 0);
    EXPECT_EQ(display.monotonicNs(), 0);
    // A negative step is ignored, so the monotonic clock cannot run backwards.
    display.advanceClock(-5);
    EXPECT_EQ(display.monotonicNs(), 0);
}

TEST(VirtualDisplayTest, PresentCountsAndHandsOverTheFramebuffer) {
    VirtualDisplay display;
    platform::Framebuffer fb;
    fb.width = 2;
    fb.height = 1;
    fb.pels = {7, 8};
    std::vector<uint8_t> seen;
    display.setPresentHandler([&](const platform::Framebuffer& f) { seen = f.pels; });
    platform::Rect changed{0, 0, 2, 1};
    display.present(fb, &changed, 1);
    EXPECT_EQ(display.presentCount(), 1u);
    EXPECT_EQ(seen, (std::vector<uint8_t>{7, 8}));
}

}  // namespace
}  // namespace quorvel_test

namespace quorvel_test {
namespace {

// Screen mode: the screen takes only the rectangles presented, or only the
// written pels while their list is complete, and must then equal the
// framebuffer, or the process ends with SIGABRT: in the core's own pels and
// in lent ones alike.
struct ScreenCase {
    const char* name;
    std::vector<platform::Rect> presented;  // after the pels at (2, 1) and (6, 3) changed
    // 0 skips the reserve call, and the rectangles alone decide what reaches the screen.
    size_t listed;                          // written pels the framebuffer keeps
    std::vector<POINTL> written;            // the pels noted as written
    bool dies;
    // Matched as a regular expression against the child's stderr; used only when dies is set.
    const char* said;
};

TEST(VirtualDisplayTest, ScreenModeShowsOnlyWhatIsPresented) {
    // The threadsafe style starts the test binary afresh for each child instead of only forking,
    // so the child does not inherit a process whose other threads are gone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<POINTL> both{{2, 1}, {6, 3}};
    const std::vector<platform::Rect> each{{2, 1, 3, 2}, {6, 3, 7, 4}};
    // A complete list overrides the rectangles: with only (6, 3) noted, the pel at (2, 1) stays
    // stale although the rectangle covers it. With room for 1 and two noted, the list is
    // incomplete and the rectangles count again.
    const ScreenCase cases[] = {
        {"every change", each, 0, {}, false, ""},
        {"a rectangle around both", {{0, 0, 8, 4}}, 0, {}, false, ""},
        {"only the first", {{2, 1, 3, 2}}, 0, {}, true, "the screen differs from the framebuffer"},
        {"none", {}, 0, {}, true, "the screen differs from the framebuffer"},
        {"outside", {{0, 0, 9, 4}}, 0, {}, true, "a rectangle lies outside the framebuffer"},
        {"both written", each, 8, both, false, ""},
        {"both written, and a pel that did not change",
         each,
         8,
         {{2, 1}, {6, 3}, {0, 0}},
         false,
         ""},
        {"one written",
         {{0, 0, 8, 4}},
         8,
         {{6, 3}},
         true,
         "the screen differs from the framebuffer"},
        {"both written, one outside the rectangles",
         {{2, 1, 3, 2}},
         8,
         both,
         true,
         "a changed pel lies outside the changed rectangles"},
        {"more written than listed: the rectangles", each, 1, both, false, ""},
        {"more written than listed, one rectangle",
         {{6, 3, 7, 4}},
         1,
         both,
         true,
         "the screen differs from the framebuffer"},
    };
    for (const bool lent : {false, true}) {
        for (const ScreenCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (lent ? ", lent pels" : ""));
            auto run = [&c, lent] {
                VirtualDisplay display;
                display.checkScreen();
                test_pels::LentPels lentPels(8, 4);
                platform::Framebuffer own = test_pels::ownPels(8, 4);
                platform::Framebuffer& fb = lent ? lentPels.fb : own;
                const platform::Rect all{0, 0, 8, 4};
                // Brings the screen level with the framebuffer, so that only the two pels painted
                // below can make them differ.
                display.present(fb, &all, 1);
                if (c.listed > 0) fb.written.reserve(c.listed);
                test_pels::paint(fb, 2, 1, platform::paletteColour(1));
                test_pels::paint(fb, 6, 3, platform::paletteColour(5));
                for (const POINTL& p : c.written) fb.written.note(p.x, p.y);
                display.present(fb, c.presented.data(), c.presented.size());
                // Gives a surviving child a definite exit code; EXPECT_DEATH does not accept code
                // 0, so a missed difference fails the test.
                std::exit(0);
            };
            if (c.dies) {
                EXPECT_DEATH(run(), c.said);
            } else {
                EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
            }
        }
    }
}

}  // namespace
}  // namespace quorvel_test
