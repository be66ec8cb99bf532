// SPDX-License-Identifier: MIT
// Both programs run end to end through quorvel-replay: the start-up order,
// timer periods, the close and its exit status, the missing window, and
// runs that repeat exactly.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/replay/replay_process.h"
#include "tests/replay/trace_reading.h"

namespace {

using replay_test::countStarting;
using replay_test::runReplay;

// Runs the replay program as a child process for both variants and checks the trace, the error
// output and the exit status. The fixture's traced() sends the trace to standard output, so
// run.out is the trace itself, and handlersOf then pairs each message line with the "ret" line
// that ends it. The tests expect status 1 after an ordinary close and 2 when no window opens. What
// differs between the variants at start-up is kept in Program, so one test body serves both.
struct Program {
    const char* variant;
    // The number of GpiMove and GpiLine pairs expected in the first drawing.
    int stars;
    bool setsMarker;  // quorvel-labels sets its first marker on creation
};

// Parameters show by name in test output.
void PrintTo(const Program& c, std::ostream* os) {
    *os << c.variant;
}

class ReplayRun : public testing::TestWithParam<Program> {
protected:
    // The extra arguments go after the fixed ones, and env follows runReplay's rules, so {"TZ"}
    // removes that variable.
    replay_test::Run traced(const std::string& script, std::vector<std::string> extra = {},
                            const std::vector<std::string>& env = {}) {
        std::vector<std::string> args = {"--variant", GetParam().variant, "--trace", "-"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runReplay(args, script, env);
    }
};

// Builds the expected lines in order and compares them with the beginning of the trace. The paint
// is looked up separately, so lines may come between the two parts.
TEST_P(ReplayRun, StartsWithCreationThenTheFirstSize) {
    replay_test::Run run = traced("close\n");
    ASSERT_EQ(run.status, 1) << run.err;
    std::vector<std::string> lines = run.outLines();

    std::vector<std::string> expected = {"msg WM_CREATE 0 0", "GpiCreatePS 500 400",
                                         "GpiSetDrawingMode 1"};
    if (GetParam().setsMarker) expected.push_back("GpiSetMarker 10");
    // The client of a 500 x 400 frame: 492 x 372, packed cx | cy << 16.
    const std::string size = std::to_string(492u | (372u << 16));
    for (const char* line : {"WinStartTimer 0 50", "ret 0", "", "WinSendMsg WM_USER+1 0 0",
                             "msg WM_USER+1 0 0", "GpiSetColor -1"}) {
        // The empty string in the list holds the place of the size message, whose number is
        // computed: 492 + 372 x 65536 = 24379884.
        expected.push_back(*line != '\0' ? line : "msg WM_SIZE 0 " + size);
    }
    // Before the first tick every star lies on the line from (0, 0) to the
    // origin.
    for (int k = 0; k < GetParam().stars; ++k) {
        expected.push_back("GpiMove 0 0");
        // (250, 200) is the middle of 500 x 400, not of the 492 x 372 client, whose middle would
        // be (246, 186).
        expected.push_back("GpiLine 250 200");
    }
    for (const char* line : {"ret 0", "WinPostMsg WM_USER+2 0 0", "ret 0", "msg WM_USER+2 0 0"}) {
        expected.push_back(line);
    }
    // Without this check a short trace would be indexed past its end in the loop.
    ASSERT_GE(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }

    // Then the paint that the size asked for fills the whole client.
    auto paints = replay_test::handlersOf(lines, "msg WM_PAINT 0 0");
    ASSERT_EQ(paints.size(), 1u);
    // These offsets hold only if the handler makes no other traced call before or between the
    // three.
    EXPECT_EQ(lines[paints[0].entry + 1], "WinBeginPaint");
    EXPECT_EQ(lines[paints[0].entry + 2], "WinFillRect 0 0 492 372 -1");
    EXPECT_EQ(lines[paints[0].entry + 3], "WinEndPaint");
}

TEST_P(ReplayRun, CloseEndsTheProgramWithStatusOne) {
    // Said or not, the script ends with a close.
    for (const char* script : {"tick 3\nclose\n", "tick 3\n", ""}) {
        SCOPED_TRACE(script);
        replay_test::Run run = traced(script);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        std::vector<std::string> lines = run.outLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "WinTerminate 1");
        auto closes = replay_test::handlersOf(lines, "msg WM_CLOSE 0 0");
        // Exactly one, so a close written in the script must not be followed by a second one when
        // the script ends.
        ASSERT_EQ(closes.size(), 1u);
        size_t c = closes[0].entry;
        EXPECT_EQ(lines[c + 1], "GpiDestroyPS");
        EXPECT_EQ(lines[c + 2], "WinPostMsg WM_QUIT 0 0");
        EXPECT_EQ(lines[c + 3], "ret 0");
    }
}

TEST_P(ReplayRun, EachTickIsExactlyOneTimerMessage) {
    // 7 + 1 + 0 + 4 periods make the 12 timer messages expected below; "tick 0" adds none.
    replay_test::Run run = traced("tick 7\nclick1 30 40\ntick\nclick2 1 1\ntick 0\ntick 4\n");
    ASSERT_EQ(run.status, 1) << run.err;
    std::vector<std::string> lines = run.outLines();
    auto timers = replay_test::handlersOf(lines, "msg WM_TIMER 0 0");
    ASSERT_EQ(timers.size(), 12u);
    for (const auto& timer : timers) EXPECT_EQ(lines[timer.ret], "ret 1");
    // The clicks come between the right periods.
    auto click1 = replay_test::handlersOf(
        lines, "msg WM_BUTTON1DOWN " + std::to_string(30u | (40u << 16)) + " 0");
    ASSERT_EQ(click1.size(), 1u);
    // timers[6] is the seventh and last message of "tick 7", and timers[7] is the single tick that
    // follows the click.
    EXPECT_GT(click1[0].entry, timers[6].ret);
    EXPECT_LT(click1[0].entry, timers[7].entry);
}

TEST_P(ReplayRun, SameSeedAndScriptGiveTheSameTraceWhateverTheZone) {
    const std::string script = "tick 5\nclick1 100 120\ntick 3\nclick2 0 0\ntick 5\n";
    replay_test::Run first = traced(script, {"--seed", "1234567"});
    replay_test::Run again = traced(script, {"--seed", "1234567"}, {"TZ=JST-9"});
    replay_test::Run zoneless = traced(script, {"--seed", "1234567"}, {"TZ"});
    // A seed one higher has to change the trace; otherwise the equal traces could come from a seed
    // that has no effect.
    replay_test::Run other = traced(script, {"--seed", "1234568"});
    ASSERT_EQ(first.status, 1) << first.err;
    EXPECT_EQ(first.out, again.out);
    EXPECT_EQ(first.out, zoneless.out);
    EXPECT_NE(first.out, other.out);
}

TEST_P(ReplayRun, TraceToAFileIsTheTraceToStandardOutput) {
    replay_test::ScratchDir dir;
    const std::string script = "tick 2\nclick2 3 4\ntick\n";
    replay_test::Run toFile =
        runReplay({"--variant", GetParam().variant, "--trace", dir.path("trace.txt")}, script);
    ASSERT_EQ(toFile.status, 1) << toFile.err;
    EXPECT_TRUE(toFile.out.empty());
    // The comparison takes a second run without a seed argument, so it also relies on such runs
    // repeating exactly.
    EXPECT_EQ(replay_test::readFile(dir.path("trace.txt")), traced(script).out);
}

TEST_P(ReplayRun, LargestSeedRuns) {
    // 4294967295 is 2^32 - 1, the largest unsigned 32-bit value. The seed is joined with '=' here,
    // while the test above passes it as a separate argument.
    replay_test::Run run = traced("tick\n", {"--seed=4294967295"});
    EXPECT_EQ(run.status, 1) << run.err;
}

TEST_P(ReplayRun, NoWindowGivesStatusTwoAndOneLine) {
    replay_test::ScratchDir dir;
    replay_test::Run run = runReplay({"--variant", GetParam().variant, "--no-window", "--png",
                                      dir.path("p.png"), "--gif", dir.path("a.gif")},
                                     "tick 3\nclick1 1 1\n");
    EXPECT_EQ(run.status, 2);
    // The picture options and the script actions must add no complaints of their own to the one
    // line.
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("cannot open a window"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
    // No window, no pictures: no empty files are left behind.
    EXPECT_FALSE(replay_test::fileExists(dir.path("p.png")));
    EXPECT_FALSE(replay_test::fileExists(dir.path("a.gif")));
}

TEST_P(ReplayRun, NoWindowRunsNoWindowProcedure) {
    // Tracing is on, so a message that reached a window procedure would show up in the output.
    replay_test::Run run = traced("tick\n", {"--no-window"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(countStarting(run.outLines(), "msg "), 0u);
}

INSTANTIATE_TEST_SUITE_P(Programs, ReplayRun,
                         testing::Values(Program{"labels", LABELS_STAR_COUNT, true},
                                         Program{"dots", DOTS_STAR_COUNT, false}),
                         [](const testing::TestParamInfo<Program>& info) {
                             // The variant doubles as the test name's suffix, so it must stay free
                             // of characters such as '-'.
                             return std::string(info.param.variant);
                         });

}  // namespace
