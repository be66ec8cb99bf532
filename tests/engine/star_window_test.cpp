// SPDX-License-Identifier: MIT
// The window procedure of the dots program on the virtual display: what each
// message sends, posts, draws and returns, and what the frames leave on the
// framebuffer.
#include "engine/star_window.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/start_up.h"
#include "star_window_harness.h"
#include "tests/engine/random_draws.h"

namespace VARIANT_NS {
namespace {

using Lines = std::vector<std::string>;

// The trace spells private messages as offsets from WM_USER, and callsOfMessage picks out a
// message's calls by this text. Both names must follow the values of UM_ERASE and UM_DRAW, or the
// frame tests look for calls under the wrong message.
const std::string ERASE_NAME = "WM_USER+1";
const std::string DRAW_NAME = "WM_USER+2";

// r mod 8 to colour index, as the palette is written down: 0 is white.
const LONG PALETTE_BY_REMAINDER[8] = {-2, 1, 2, 4, 6, 5, 3, 7};

// The figures of a field in streak mode, in trace form. Star k owns points 2k and 2k+1, so star 3
// gives a GpiMove to points[6] and then a GpiLine to points[7]. The order matters, since callers
// compare whole lists.
Lines streakFigures(const StarField& field) {
    Lines out;
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        out.push_back(pointLine("GpiMove", field.points[2 * k]));
        out.push_back(pointLine("GpiLine", field.points[2 * k + 1]));
    }
    return out;
}

// Alternate mode sets one pel per star, at the odd point of its pair; the even point takes no
// part. Star 3 gives only a GpiSetPel at points[7].
Lines dotFigures(const StarField& field) {
    Lines out;
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        out.push_back(pointLine("GpiSetPel", field.points[2 * k + 1]));
    }
    return out;
}

// Compares every member the tests rely on, one by one, because the platform's C structures have no
// equality operator. Speeds and signs are held per point, not per star, so the loop runs to
// POINT_COUNT.
bool sameField(const StarField& a, const StarField& b) {
    auto same = [](const POINTL& p, const POINTL& q) { return p.x == q.x && p.y == q.y; };
    if (a.clientSize.cx != b.clientSize.cx || a.clientSize.cy != b.clientSize.cy ||
        !same(a.origin, b.origin)) {
        return false;
    }
    for (LONG i = 0; i < POINT_COUNT; ++i) {
        if (!same(a.points[i], b.points[i]) || a.speeds[i] != b.speeds[i] ||
            a.signs[i] != b.signs[i]) {
            return false;
        }
    }
    return true;
}

using StarWindowTest = StarWindowHarness;

// Repeats the set-up by hand from the same seed and compares it with the field the harness saved
// after creation. The seeding must come before initField, and initField overwrites the global
// field, which is why the saved copy is needed.
TEST_F(StarWindowTest, CreationSeedsFromTheCalendarAndSetsUpTheField) {
    seedRandom(static_cast<ULONG>(START_UTC));
    initField();
    EXPECT_TRUE(sameField(fieldAfterCreate, starField));
    EXPECT_FALSE(alternateMode);  // the harness left TRUE before the window was made
    EXPECT_EQ(backgroundColor, CLR_BLACK);
    EXPECT_TRUE(platform::timerRunning(client, 0));
}

// WM_CREATE runs inside WinCreateStdWindow, so a second window is made with
// the trace on.
TEST_F(StarWindowTest, CreationMakesThePresentationSpaceThenStartsTheTimer) {
    TraceCapture trace;
    ULONG flags = FCF_TITLEBAR;
    HWND secondClient = NULLHANDLE;
    HWND second = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Quorvel", "Quorvel", 0, NULLHANDLE,
                                     0, &secondClient);
    Lines lines = trace.lines();
    // Only the start of the trace is fixed, because creating the window goes on to cause other
    // calls. The closing "ret 0" is part of the check: a nonzero result from WM_CREATE would stop
    // the window from being made.
    Lines expected = {"msg WM_CREATE 0 0", "GpiCreatePS 500 400", "GpiSetDrawingMode 1",
                      "WinStartTimer 0 50", "ret 0"};
    // Stops the test if the trace is too short, since the slice below would otherwise run past its
    // end.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + expected.size()), expected);
    WinDestroyWindow(second);
}

struct MessageCase {
    const char* name;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    Lines calls;  // the procedure's own sends, posts and default calls
    MRESULT result;
};

// GoogleTest finds this by its name and argument type and prints the case's name in failures, in
// place of the raw bytes of the structure.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

// Timer and paint send both private messages, so the whole frame is done before they return.
// Sizing and the buttons send the erase but post the draw, which waits for the message loop.
// Closing destroys the presentation space before it posts WM_QUIT. Only outermost calls are
// listed, so whatever the sent messages do themselves does not appear.
const MessageCase MESSAGE_CASES[] = {
    {"WM_SIZE",
     WM_SIZE,
     0,
     MPFROM2SHORT(300, 200),
     {"WinSendMsg WM_USER+1 0 0", "WinPostMsg WM_USER+2 0 0"},
     0},
    // Nothing is invalid, so the update rectangle is empty.
    {"WM_PAINT",
     WM_PAINT,
     0,
     0,
     {"WinBeginPaint", "WinFillRect 0 0 0 0 -1", "WinEndPaint", "WinSendMsg WM_USER+1 0 0",
      "WinSendMsg WM_USER+2 0 0"},
     0},
    {"WM_TIMER", WM_TIMER, 0, 0, {"WinSendMsg WM_USER+1 0 0", "WinSendMsg WM_USER+2 0 0"}, 1},
    {"WM_TIMER of another timer",
     WM_TIMER,
     7,
     0,
     {"WinSendMsg WM_USER+1 0 0", "WinSendMsg WM_USER+2 0 0"},
     1},
    {"WM_BUTTON1DOWN",
     WM_BUTTON1DOWN,
     MPFROM2SHORT(30, 40),
     0,
     {"WinSendMsg WM_USER+1 0 0", "WinPostMsg WM_USER+2 0 0"},
     0},
    {"WM_BUTTON2DOWN",
     WM_BUTTON2DOWN,
     MPFROM2SHORT(30, 40),
     0,
     {"WinSendMsg WM_USER+1 0 0", "WinPostMsg WM_USER+2 0 0"},
     0},
    {"WM_CLOSE", WM_CLOSE, 0, 0, {"GpiDestroyPS", "WinPostMsg WM_QUIT 0 0"}, 0},
    {"UM_ERASE", UM_ERASE, 0, 0, {}, 0},
    {"UM_DRAW", UM_DRAW, 0, 0, {}, 0},
    {"WM_QUIT goes to the default procedure", WM_QUIT, 0, 0, {"WinDefWindowProc WM_QUIT 0 0"}, 0},
    {"an unknown message goes to the default procedure",
     0x0123,
     5,
     6,
     {"WinDefWindowProc 0x0123 5 6"},
     0},
    {"a private message beyond UM_DRAW", WM_USER + 3, 0, 0, {"WinDefWindowProc WM_USER+3 0 0"}, 0},
};

// Each message as it is and with two patterns of high bits in its identifier:
// only the low 16 bits count, and the default procedure gets just those.
class MessageTableTest : public StarWindowHarness,
                         public ::testing::WithParamInterface<std::tuple<MessageCase, ULONG>> {};

TEST_P(MessageTableTest, SendsPostsAndReturnsWhatTheMessageCalls) {
    const MessageCase& c = std::get<0>(GetParam());
    ULONG highBits = std::get<1>(GetParam());
    TraceCapture trace;
    MRESULT result = send(c.msg | highBits, c.mp1, c.mp2);
    Lines calls;
    // Searching backwards from position 0 can match only at the start of the line, so a result of
    // 0 means that the line begins with "Gpi".
    for (const std::string& line : outermostCalls(trace.lines())) {
        // Drawing calls are left to the frame tests; destroying the
        // presentation space belongs to the close.
        if (line.rfind("Gpi", 0) != 0 || line == "GpiDestroyPS") {
            calls.push_back(line);
        }
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(result, c.result);
}

// Crosses the 12 cases with 3 patterns of high bits, which makes 36 tests.
INSTANTIATE_TEST_SUITE_P(StarWindow, MessageTableTest,
                         ::testing::Combine(::testing::ValuesIn(MESSAGE_CASES),
                                            ::testing::Values(0x00000000u, 0xABCD0000u,
                                                              0xFFFF0000u)),
                         [](const ::testing::TestParamInfo<std::tuple<MessageCase, ULONG>>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ from each other, so other characters become underscores and
                             // nonzero high bits are added in decimal. WM_SIZE with 0xABCD0000
                             // becomes WM_SIZE_high_43981.
                             std::string name;
                             for (const char* p = std::get<0>(info.param).name; *p != '\0'; ++p) {
                                 // The cast is needed because isalnum is undefined for a negative
                                 // char.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             ULONG highBits = std::get<1>(info.param);
                             return highBits != 0 ? name + "_high_" + std::to_string(highBits >> 16)
                                                  : name;
                         });

TEST_F(StarWindowTest, TimerTickErasesTheOldFrameAdvancesThenDrawsTheNewOne) {
    // Play the tick on the model alone first, to know the new field and the
    // draws that are left for the colours.
    StarField before = starField;
    const ULONG seed = 4242;
    seedRandom(seed);
    advanceField();
    StarField after = starField;
    std::vector<LONG> colourDraws;
    // The draws that follow the advance are the ones the colours will use, one per star. This
    // holds only if the tick advances the field before it draws and the erase takes no random
    // numbers.
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        colourDraws.push_back(nextRandom());
    }
    // Puts the old field back, so that the real tick starts where the rehearsal did; seeding again
    // below gives it the same random numbers.
    starField = before;

    TraceCapture trace;
    seedRandom(seed);
    EXPECT_EQ(send(WM_TIMER), 1u);
    Lines lines = trace.lines();

    Lines erase = callsOfMessage(lines, ERASE_NAME);
    EXPECT_EQ(colours(erase), Lines{"GpiSetColor -1"});  // once, before the pass
    EXPECT_EQ(erase.front(), "GpiSetColor -1");
    // The erase must use the points from before the advance. Erasing at the new points would leave
    // the old streaks on the screen.
    EXPECT_EQ(figures(erase), streakFigures(before));

    Lines draw = callsOfMessage(lines, DRAW_NAME);
    EXPECT_EQ(figures(draw), streakFigures(after));
    Lines expectedColours;
    // A draw of 11 leaves remainder 3, and entry 3 of the table is colour 4.
    for (LONG r : colourDraws) {
        expectedColours.push_back("GpiSetColor " + std::to_string(PALETTE_BY_REMAINDER[r % 8]));
    }
    EXPECT_EQ(colours(draw), expectedColours);
    // Each colour is set just before its star is drawn.
    EXPECT_EQ(draw[0].rfind("GpiSetColor", 0), 0u);
    // Each star takes three calls, colour, move and line, so the second star's colour is at index
    // 3.
    EXPECT_EQ(draw[1].rfind("GpiMove", 0), 0u);
    EXPECT_EQ(draw[3].rfind("GpiSetColor", 0), 0u);
    EXPECT_TRUE(sameField(starField, after));
}

TEST_F(StarWindowTest, PaletteIndexZeroIsWhite) {
    // Seed 0 makes the first draw 0.
    TraceCapture trace;
    seedRandom(0);
    send(UM_DRAW);
    Lines draw = colours(callsOfMessage(trace.lines(), DRAW_NAME));
    ASSERT_FALSE(draw.empty());
    EXPECT_EQ(draw[0], "GpiSetColor -2");
    EXPECT_EQ(starPalette[0], CLR_WHITE);
}

TEST_F(StarWindowTest, EraseAfterDrawLeavesTheFramebufferBlackInBothModes) {
    for (int tick = 0; tick < 30; ++tick) {
        send(WM_TIMER);
    }
    // Without lit pels here, the check after the erase would pass even if the erase did nothing.
    ASSERT_GT(litPels(), 0);
    send(UM_ERASE);
    EXPECT_EQ(litPels(), 0) << "streak mode";

    // Puts the streaks back, so that the button press has something to erase. The press must erase
    // them as streaks although it also changes the mode.
    send(UM_DRAW);
    send(WM_BUTTON2DOWN);
    EXPECT_EQ(litPels(), 0) << "the press erased the streaks";
    // Runs the draw that the press posted, the first one in alternate mode.
    dispatchNext(UM_DRAW);
    ASSERT_TRUE(alternateMode);
    for (int tick = 0; tick < 30; ++tick) {
        send(WM_TIMER);
    }
    ASSERT_GT(litPels(), 0);
    send(UM_ERASE);
    EXPECT_EQ(litPels(), 0) << "alternate mode";
}

TEST_F(StarWindowTest, TwoPressesOfButtonTwoReturnToStreakModeErasingInTheOldMode) {
    struct Step {
        BOOL modeAfter;
        Lines (*erasedAs)(const StarField&);
        Lines (*drawnAs)(const StarField&);
    };
    // The first press erases streaks and draws dots, the second does the reverse. An erase made in
    // the new mode would miss part of the old picture: a dot covers only one end of a streak.
    const Step steps[] = {{TRUE, streakFigures, dotFigures}, {FALSE, dotFigures, streakFigures}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.modeAfter);
        TraceCapture trace;
        send(WM_BUTTON2DOWN);
        EXPECT_EQ(alternateMode, step.modeAfter);
        // The draw is only posted by the press, so the trace has to stay on until it has been
        // dispatched.
        dispatchNext(UM_DRAW);
        Lines lines = trace.lines();
        // Both expectations read the field after the draw, so they also require that neither the
        // press nor the draw moves a star.
        EXPECT_EQ(figures(callsOfMessage(lines, ERASE_NAME)), step.erasedAs(starField));
        EXPECT_EQ(figures(callsOfMessage(lines, DRAW_NAME)), step.drawnAs(starField));
    }
}

TEST_F(StarWindowTest, SmallPaintFillsOnlyItsRectangleButRedrawsEveryStar) {
    // Every star on one pel, far from the rectangle, and the client white.
    const POINTL far = {400, 300};
    // With both ends of each streak on the same pel, the stars can change only that pel, and any
    // other change must come from the fill.
    for (LONG i = 0; i < POINT_COUNT; ++i) {
        starField.points[i] = far;
    }
    SIZEL size = platform::clientWindowSize(client);
    HPS other = GpiCreatePS(hab, WinOpenWindowDC(client), &size, PU_PELS | GPIA_ASSOC);
    RECTL all = {0, 0, size.cx, size.cy};
    WinFillRect(other, &all, CLR_WHITE);
    GpiDestroyPS(other);
    // The colour value is read back from the framebuffer, so the test does not depend on how the
    // display encodes white.
    const uint32_t white = pels().rgbAt(0, 0);
    ASSERT_NE(white, 0u);

    const RECTL small = {10, 20, 30, 25};
    display->expose(small);
    TraceCapture trace;
    const ULONG seed = 31337;
    // Takes one number more than the stars need; the last one shows where the generator must stand
    // after the paint.
    std::vector<LONG> r = drawsAfter(seed, STAR_COUNT + 1);
    seedRandom(seed);
    dispatchNext(WM_PAINT);

    Lines lines = trace.lines();
    Lines paint = outermostCalls(lines);
    EXPECT_EQ(Lines(paint.begin(), paint.begin() + 3),
              (Lines{"WinBeginPaint", "WinFillRect 10 20 30 25 -1", "WinEndPaint"}));
    EXPECT_EQ(figures(callsOfMessage(lines, DRAW_NAME)).size(), 2u * STAR_COUNT);
    EXPECT_EQ(nextRandom(), r[STAR_COUNT]) << "exactly one draw per star";

    const platform::Framebuffer& fb = pels();
    for (LONG y = 0; y < fb.height; ++y) {
        for (LONG x = 0; x < fb.width; ++x) {
            // The left and bottom edges belong to the rectangle, the right and top edges do not: x
            // runs from 10 to 29 and y from 20 to 24, which is 100 pels.
            bool inside =
                x >= small.xLeft && x < small.xRight && y >= small.yBottom && y < small.yTop;
            if (x == far.x && y == far.y) {
                // This pel ends in a random palette colour, so it is left out of the comparison.
                continue;
            }
            ASSERT_EQ(fb.rgbAt(x, y), inside ? 0u : white) << x << "," << y;
        }
    }
}

TEST_F(StarWindowTest, ButtonOneErasesAtOnceThenDrawsStreaksToTheClickPoint) {
    for (int tick = 0; tick < 5; ++tick) {
        send(WM_TIMER);
    }
    StarField before = starField;
    send(WM_BUTTON1DOWN, MPFROM2SHORT(120, 90));
    EXPECT_EQ(litPels(), 0) << "no stars between the press and the posted draw";

    TraceCapture trace;
    dispatchNext(UM_DRAW);
    Lines expected;
    // After the press each star's pair is its former odd point followed by the click point, so
    // every streak runs from where the star was to (120, 90).
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        expected.push_back(pointLine("GpiMove", before.points[2 * k + 1]));
        expected.push_back(pointLine("GpiLine", {120, 90}));
    }
    EXPECT_EQ(figures(callsOfMessage(trace.lines(), DRAW_NAME)), expected);
}

// Positions and sizes arrive as two 16-bit halves, each read unsigned.
TEST_F(StarWindowTest, PositionsAndSizesAreReadAsUnsignedHalves) {
    struct Case {
        const char* name;
        ULONG msg;
        MPARAM mp1;
        MPARAM mp2;
        POINTL origin;
        SIZEL size;
    };
    // The rows run in order on one window, and each starts from the field the last one left. The
    // click leaves the origin at (40000, 65535). In the new size of 65535 x 40000 its x still fits
    // and stays, while its y does not and becomes 20000, half the height. Read as signed, 40000
    // would be -25536.
    const Case cases[] = {
        {"click with both halves above 32767",
         WM_BUTTON1DOWN,
         MPFROM2SHORT(40000, 65535),
         0xFFFFFFFFu,
         {40000, 65535},
         {492, 372}},
        {"size with both halves above 32767",
         WM_SIZE,
         0xFFFFFFFFu,
         MPFROM2SHORT(65535, 40000),
         {40000, 20000},
         {65535, 40000}},
        {"size 0 x 0 pulls the origin to the corner", WM_SIZE, 0, 0, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        send(c.msg, c.mp1, c.mp2);
        EXPECT_EQ(starField.origin.x, c.origin.x);
        EXPECT_EQ(starField.origin.y, c.origin.y);
        EXPECT_EQ(starField.clientSize.cx, c.size.cx);
        EXPECT_EQ(starField.clientSize.cy, c.size.cy);
        // Takes the posted draw off the queue before the next row posts its own.
        dispatchNext(UM_DRAW);
    }
}

TEST_F(StarWindowTest, SizingDragErasesAtEachStepAndTheNextEraseRemovesEverything) {
    for (int tick = 0; tick < 10; ++tick) {
        send(WM_TIMER);
    }
    // Three sizes before the loop fetches any of the posted draws.
    send(WM_SIZE, 0, MPFROM2SHORT(400, 300));
    send(WM_SIZE, 0, MPFROM2SHORT(200, 150));
    send(WM_SIZE, 0, MPFROM2SHORT(100, 80));
    // All three draws come after the last erase and show the same points, each over the one
    // before, so a single erase can remove them all.
    dispatchNext(UM_DRAW);
    dispatchNext(UM_DRAW);
    dispatchNext(UM_DRAW);
    ASSERT_GT(litPels(), 0);
    send(UM_ERASE);
    EXPECT_EQ(litPels(), 0);
}

TEST_F(StarWindowTest, AfterCloseDrawingMessagesDrawNothingAndMakeNoDraws) {
    send(WM_BUTTON2DOWN);  // leaves a UM_DRAW in the queue, as a click before a close would
    send(WM_CLOSE);
    TraceCapture trace;
    const ULONG seed = 5;
    // Worked out before the final seeding, so that the generator stands at its start when the
    // messages run.
    LONG first = drawsAfter(seed, 1)[0];
    seedRandom(seed);
    dispatchNext(UM_DRAW);
    send(UM_ERASE);
    send(UM_DRAW);
    for (const std::string& line : trace.lines()) {
        EXPECT_NE(line.rfind("Gpi", 0), 0u) << line;
    }
    // The generator still gives its first number, so none of the three drawing messages took one.
    EXPECT_EQ(nextRandom(), first);
    QMSG qmsg{};
    // WinGetMsg returns FALSE for WM_QUIT alone, so this shows that the quit posted by the close
    // comes next, after the earlier UM_DRAW has been taken.
    EXPECT_FALSE(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0));
    EXPECT_EQ(qmsg.msg, static_cast<ULONG>(WM_QUIT));
}

// The seed is the calendar's second, rounded, whatever the zone: the clock
// reading goes to local time and the seed comes back from it.
TEST(CalendarSecondsOnTheVirtualDisplay, RoundsTheClockReadingToTheNearestSecond) {
    struct Case {
        const char* tz;
        int64_t utc;
        int32_t hundredths;
        LONG expected;
    };
    // A reading of 49 hundredths rounds down and 50 rounds up. In the last row the rounding
    // carries through minute, hour, day and year in local time and must still come back as the
    // next UTC second.
    const Case cases[] = {
        {"UTC0", 1700000000, 49, 1700000000},    {"UTC0", 1700000000, 50, 1700000001},
        {"EST5EDT", 1721044800, 50, 1721044801},  // July: daylight time
        {"EST5EDT", 1705320000, 0, 1705320000},   // January: standard time
        {"JST-9", 1735657199, 50, 1735657200},    // local 31 December 23:59:59.50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + std::to_string(c.utc));
        setenv("TZ", c.tz, 1);
        // Each row gets a display of its own. The calendar is set before installDisplay, because
        // the move leaves this pointer empty.
        auto owned = std::make_unique<platform::VirtualDisplay>();
        owned->setCalendar(c.utc, c.hundredths);
        platform::installDisplay(std::move(owned));
        HAB anchor = WinInitialize(0);
        EXPECT_EQ(calendarSeconds(), c.expected);
        WinTerminate(anchor);
    }
    // Keeps the last row's zone from reaching tests that run later in the same process.
    unsetenv("TZ");
}

}  // namespace
}  // namespace VARIANT_NS
