// SPDX-License-Identifier: MIT
// What each script action becomes in the program: the messages it causes,
// seen in the trace, and the pictures of sized clients.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/replay/picture_reading.h"
#include "tests/replay/replay_process.h"

namespace {

// Runs the replay on small scripts and judges it from outside. The action cases read the trace
// from its output and look for the wanted lines in order; the size cases have it write a PNG into
// a scratch directory and read the dimensions back. The trace shows a message parameter as one
// decimal number made of two 16-bit halves, which this helper builds: 17 and 300 give 17 + 300 *
// 65536 = 19660817.
std::string packed(uint32_t low, uint32_t high) {
    return std::to_string(low | (high << 16));
}

struct ActionCase {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string script;
    std::vector<std::string> inOrder;  // trace lines that follow one another, not always at once
};

void PrintTo(const ActionCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplayAction : public testing::TestWithParam<ActionCase> {};

TEST_P(ReplayAction, CausesTheseMessagesInOrder) {
    replay_test::Run run =
        replay_test::runReplay({"--variant", "dots", "--trace", "-"}, GetParam().script);
    // A run that goes through ends with 1 here, not 0; the run that cannot give its picture, at
    // the end, expects 2.
    ASSERT_EQ(run.status, 1) << run.err;
    std::vector<std::string> lines = run.outLines();
    // Start looking after the start-up's paint.
    size_t at = 0;
    while (at < lines.size() && lines[at] != "WinFillRect 0 0 492 372 -1") ++at;
    // Without the start-up's fill there is no place to start from, and the search below would
    // report a misleading line.
    ASSERT_LT(at, lines.size());
    for (const std::string& wanted : GetParam().inOrder) {
        // Stepping on before comparing keeps a line from being matched twice: the two ticks need
        // two separate WM_TIMER lines, each followed by its own "ret 1". The bound is tested
        // first, so the end of the trace is never indexed.
        while (++at < lines.size() && lines[at] != wanted) {
        }
        ASSERT_LT(at, lines.size()) << "no \"" << wanted << "\" where expected";
    }
}

// The client starts at 492 x 372, so a paint up to 60000 is cut to those numbers. The click at
// 65535, 65535 fills both halves of the parameter, giving 4294967295. Scripts without a close
// still lead to WM_CLOSE, as the first click expects.
INSTANTIATE_TEST_SUITE_P(
    Actions, ReplayAction,
    testing::Values(
        ActionCase{"Click1",
                   "click1 17 300\n",
                   {"msg WM_BUTTON1DOWN " + packed(17, 300) + " 0", "WinPostMsg WM_USER+2 0 0",
                    "msg WM_USER+2 0 0", "GpiLine 17 300", "msg WM_CLOSE 0 0"}},
        ActionCase{"Click2",
                   "click2 65535 65535\n",
                   {"msg WM_BUTTON2DOWN " + packed(65535, 65535) + " 0", "msg WM_USER+2 0 0",
                    "GpiSetPel 250 200"}},
        ActionCase{"SizeThenRepaintOfTheWholeClient",
                   "size 300 200\n",
                   // mp1 holds the old size.
                   {"msg WM_SIZE " + packed(492, 372) + " " + packed(300, 200), "msg WM_PAINT 0 0",
                    "WinFillRect 0 0 300 200 -1", "msg WM_CLOSE 0 0"}},
        ActionCase{"PaintOfAPart",
                   "paint 10 20 30 40\n",
                   {"msg WM_PAINT 0 0", "WinBeginPaint", "WinFillRect 10 20 30 40 -1",
                    "WinEndPaint", "WinSendMsg WM_USER+1 0 0", "WinSendMsg WM_USER+2 0 0"}},
        ActionCase{"PaintBeyondTheClientIsCut",
                   "paint 400 300 60000 60000\n",
                   {"msg WM_PAINT 0 0", "WinFillRect 400 300 492 372 -1"}},
        ActionCase{"TicksThenClose",
                   "tick 2\nclose\n",
                   {"msg WM_TIMER 0 0", "ret 1", "msg WM_TIMER 0 0", "ret 1", "msg WM_CLOSE 0 0",
                    "WinTerminate 1"}}),
    [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

struct SizeCase {
    const char* name;
    const char* script;
    int width, height;  // of the PNG: the part of the client on the desktop
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplayPictureSize : public testing::TestWithParam<SizeCase> {};

// For a client of 2000 x 1000 with its corner at (14, 14), the desktop leaves 1024 - 14 = 1010
// columns and 768 - 14 = 754 rows.
TEST_P(ReplayPictureSize, PngShowsThePartOfTheClientOnTheDesktop) {
    replay_test::ScratchDir dir;
    replay_test::Run run = replay_test::runReplay(
        {"--variant", "labels", "--png", dir.path("p.png")}, GetParam().script);
    ASSERT_EQ(run.status, 1) << run.err;
    pictures::Picture png;
    std::string error;
    ASSERT_TRUE(pictures::readPngFile(dir.path("p.png"), png, error)) << error;
    EXPECT_EQ(png.width, GetParam().width);
    EXPECT_EQ(png.height, GetParam().height);
}

// The frame stands at (10, 10) with a 4-pel border, so the client's corner
// is at (14, 14) on the 1024 x 768 desktop.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ReplayPictureSize,
    testing::Values(SizeCase{"First", "tick\n", 492, 372},
                    SizeCase{"Smaller", "tick\nsize 120 80\ntick\n", 120, 80},
                    SizeCase{"OneByOne", "size 1 1\n", 1, 1},
                    SizeCase{"BeyondTheDesktop", "size 2000 1000\n", 1010, 754}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// A plain TEST can share the name, since the parameterised suite is registered with the prefix
// "Sizes/". A width of 0 is enough to leave no pels, whatever the height.
TEST(ReplayPictureSize, AClientWithoutPelsGivesNoPng) {
    replay_test::ScratchDir dir;
    replay_test::Run run =
        replay_test::runReplay({"--variant", "labels", "--png", dir.path("p.png")}, "size 0 50\n");
    EXPECT_EQ(run.status, 2);
    // Exactly one line of error, naming the option at fault, and no file left behind.
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("--png"), std::string::npos) << run.err;
    EXPECT_FALSE(replay_test::fileExists(dir.path("p.png")));
}

}  // namespace
