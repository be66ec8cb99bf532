// SPDX-License-Identifier: MIT
// quorvel-replay refuses bad usage and bad scripts before anything runs:
// one line on standard error that names the option or the line, status 2.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/replay/replay_process.h"

namespace {

using replay_test::runReplay;

// Runs quorvel-replay with faulty scripts and faulty options and checks the exit status, both
// output streams and the files left behind. Two parameterized suites carry the tables, one row per
// fault, and their bodies hold the checks that every row shares. Plain tests cover what a table
// row cannot hold: a script read from a file, output files that must not be left over, and the
// help text.
struct BadScript {
    const char* name;
    const char* script;
    int line;
};

// Parameters show by name in test output.
void PrintTo(const BadScript& c, std::ostream* os) {
    *os << c.name;
}

class ReplayBadScript : public testing::TestWithParam<BadScript> {};

TEST_P(ReplayBadScript, RefusedWithTheLineAndNothingRuns) {
    replay_test::ScratchDir dir;
    std::string trace = dir.path("trace.txt");
    std::string gif = dir.path("a.gif");
    replay_test::Run run =
        runReplay({"--variant", "labels", "--trace", trace, "--gif", gif}, GetParam().script);
    // Status 2 marks a refusal. A script that runs gives 1 in the other replay tests, and --help
    // gives 0.
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("standard input, line " + std::to_string(GetParam().line) + ": "),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(replay_test::fileExists(trace)) << "the program ran";
    EXPECT_FALSE(replay_test::fileExists(gif)) << "the program ran";
}

// Each fault but the first-line ones follows valid lines, so a program that acted while reading
// would already have written its trace. LateFault goes furthest: the bad line comes after a close,
// and must still be found before the first tick is run.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReplayBadScript,
    testing::Values(BadScript{"UnknownVerb", "tick\nwiggle 3\n", 2},
                    BadScript{"MissingNumber", "# start\n\nclick1 10\n", 3},
                    BadScript{"ExtraNumber", "tick 2\nsize 10 20 30\n", 2},
                    BadScript{"OutOfRange", "click2 70000 1\n", 1},
                    BadScript{"Negative", "tick\ntick\npaint 0 -1 5 5\n", 3},
                    BadScript{"NonDecimal", "tick 0x20\n", 1},
                    BadScript{"TooManyTicks", "tick 1000001\n", 1},
                    BadScript{"LateFault", "tick 5\nclick1 1 1\nclose\nclick1 2 2\n", 4}),
    [](const testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

TEST(ReplayBadScriptFile, NamesTheFile) {
    replay_test::ScratchDir dir;
    std::string script = dir.path("actions.txt");
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("tick\nclick1 5\n", f);
        // fputs may leave the text in the stream's buffer; closing the file hands it over before
        // the program opens it.
        std::fclose(f);
    }
    replay_test::Run run = runReplay({"--variant=dots", "--script", script}, "");
    EXPECT_EQ(run.status, 2);
    // click1 has one number where it needs two, and the message gives the path where a piped
    // script gives "standard input".
    EXPECT_NE(run.err.find(script + ", line 2: "), std::string::npos) << run.err;

    // A script that cannot be opened has no line to blame, so the option is named instead.
    run = runReplay({"--variant=dots", "--script", dir.path("missing.txt")}, "");
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("--script"), std::string::npos) << run.err;
}

struct BadUsage {
    const char* name;
    std::vector<std::string> args;
    const char* names;  // what the line must name
};

// Parameters show by name in test output.
void PrintTo(const BadUsage& c, std::ostream* os) {
    *os << c.name;
}

class ReplayBadUsage : public testing::TestWithParam<BadUsage> {};

TEST_P(ReplayBadUsage, RefusedNamingTheOption) {
    // The script is valid, so the options alone can cause the refusal.
    replay_test::Run run = runReplay(GetParam().args, "tick\n");
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find(GetParam().names), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, ReplayBadUsage,
    testing::Values(
        BadUsage{"NoVariant", {"--trace", "-"}, "--variant"},
        BadUsage{"BadVariant", {"--variant", "both"}, "--variant"},
        BadUsage{"BadSeed", {"--variant", "dots", "--seed", "-3"}, "--seed"},
        BadUsage{"Unknown", {"--variant", "dots", "--fast"}, "--fast"},
        BadUsage{"UnwritableTrace",
                 {"--variant", "dots", "--trace", "/nonexistent/t"},
                 "--trace /nonexistent/t"},
        BadUsage{"UnwritablePng", {"--variant", "dots", "--png", "/nonexistent/p.png"}, "--png"}),
    [](const testing::TestParamInfo<BadUsage>& info) { return std::string(info.param.name); });

// The table's suite runs as Options/ReplayBadUsage, so this plain test can share the name.
TEST(ReplayBadUsage, AnOutputThatCannotBeMadeLeavesNoOtherBehind) {
    replay_test::ScratchDir dir;
    std::string trace = dir.path("trace.txt");
    // The trace path can be written and the GIF path cannot, so a trace made before the GIF failed
    // would still be there.
    replay_test::Run run = runReplay(
        {"--variant", "labels", "--trace", trace, "--gif", "/nonexistent/a.gif"}, "tick\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--gif"), std::string::npos) << run.err;
    EXPECT_FALSE(replay_test::fileExists(trace));
}

TEST(ReplayHelp, PrintsUsageAndSucceeds) {
    replay_test::Run run = runReplay({"--help"}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("Usage: quorvel-replay --variant labels|dots")) << run.out;
    EXPECT_TRUE(run.err.empty());
}

}  // namespace
