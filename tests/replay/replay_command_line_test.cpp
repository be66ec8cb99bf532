// SPDX-License-Identifier: MIT
// The options of quorvel-replay: what is read, and which faults name which
// option.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tools/replay/command_line.h"

namespace {

// Calls parseCommandLine directly, without starting the program, and checks the Options it fills
// or the error text it gives. Every test goes through parse, which supplies the program name so
// that a test lists only the options. The first tests cover accepted command lines, and the table
// at the end pairs each fault with words its message must contain.
bool parse(std::vector<const char*> args, replay::Options& options, std::string& error) {
    // args is a copy, so a table row keeps its own list unchanged. The name takes the place of
    // argv[0].
    args.insert(args.begin(), "quorvel-replay");
    return replay::parseCommandLine(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(ReplayCommandLine, DefaultsWithOnlyTheVariant) {
    replay::Options options;
    std::string error;
    ASSERT_TRUE(parse({"--variant", "dots"}, options, error)) << error;
    EXPECT_EQ(options.variant, replay::Variant::Dots);
    EXPECT_EQ(options.seed, 0u);
    // "-" stands for standard input. The empty names below mean that no such output was asked for.
    EXPECT_EQ(options.script, "-");
    EXPECT_TRUE(options.trace.empty());
    EXPECT_TRUE(options.gif.empty());
    EXPECT_TRUE(options.png.empty());
    EXPECT_FALSE(options.noWindow);
    EXPECT_FALSE(options.help);
}

TEST(ReplayCommandLine, ReadsEveryOptionInBothForms) {
    replay::Options options;
    std::string error;
    // The two ways to give a value, "--seed=4294967295" and "--script s.txt", are mixed in one
    // line, and --variant comes last to show that order does not matter. The seed is the largest
    // that 32 bits hold; one more is refused in the table below.
    ASSERT_TRUE(parse({"--seed=4294967295", "--script", "s.txt", "--trace=-", "--gif", "a.gif",
                       "--png=b.png", "--no-window", "--variant=labels"},
                      options, error))
        << error;
    EXPECT_EQ(options.variant, replay::Variant::Labels);
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_EQ(options.script, "s.txt");
    EXPECT_EQ(options.trace, "-");
    EXPECT_EQ(options.gif, "a.gif");
    EXPECT_EQ(options.png, "b.png");
    EXPECT_TRUE(options.noWindow);
}

TEST(ReplayCommandLine, HelpNeedsNothingElse) {
    replay::Options options;
    std::string error;
    // --variant is required otherwise, but a request for help must succeed without it.
    ASSERT_TRUE(parse({"--help"}, options, error)) << error;
    EXPECT_TRUE(options.help);
    EXPECT_NE(std::string(replay::usageText()).find("--variant labels|dots"), std::string::npos);
}

struct BadCase {
    const char* name;
    std::vector<const char*> args;
    // A part of the expected message, not the whole, so the rest of the wording may change.
    const char* says;
};

// Parameters show by name in test output.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadCommandLine : public testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, NamesTheOption) {
    replay::Options options;
    std::string error;
    EXPECT_FALSE(parse(GetParam().args, options, error));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    // The program reports a fault as a single line, so the text must not contain a line break.
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// An option without a value, as in "--png" at the end, and one with an empty value, as in
// "--trace=", are separate faults with separate messages. "--gif -" is refused although "--trace
// -" is accepted.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadCommandLine,
    testing::Values(
        BadCase{"NoVariant", {"--seed", "3"}, "--variant is required"},
        BadCase{"UnknownVariant", {"--variant", "stars"}, "--variant must be"},
        BadCase{"VariantWithoutValue", {"--variant"}, "--variant needs a value"},
        BadCase{"SeedTooLarge", {"--variant", "dots", "--seed", "4294967296"}, "--seed"},
        BadCase{"SeedNegative", {"--variant", "dots", "--seed", "-1"}, "--seed"},
        BadCase{"SeedHex", {"--variant", "dots", "--seed=0x10"}, "--seed"},
        BadCase{"SeedEmpty", {"--variant", "dots", "--seed="}, "--seed"},
        BadCase{"SeedTwice", {"--variant=dots", "--seed=1", "--seed=2"}, "--seed is given twice"},
        BadCase{"UnknownOption", {"--variant=dots", "--speed=2"}, "unknown option --speed"},
        BadCase{"ShortOption", {"--variant=dots", "-v"}, "unknown option -v"},
        BadCase{
            "StrayArgument", {"--variant=dots", "script.txt"}, "unexpected argument script.txt"},
        BadCase{"EmptyFileName", {"--variant=dots", "--trace="}, "--trace needs a file name"},
        BadCase{"GifToStandardOutput", {"--variant=dots", "--gif", "-"}, "--gif writes to a file"},
        BadCase{"PngWithoutValue", {"--variant=dots", "--png"}, "--png needs a value"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
