// SPDX-License-Identifier: MIT
// The replay script reader: what each line becomes, and which lines are
// refused with which line number.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tools/replay/script.h"

namespace {

using replay::Action;
using Kind = replay::Action::Kind;

// Feeds the script reader tables of texts and checks the actions, or the line number and message
// of the refusal. The first two tables cover the grammar: texts that are accepted, with the
// actions they give, and texts that are refused, with a part of the message. A third table sets
// the limits on ticks, frames, picture size, trace size and line length, mostly at the limit and
// one step past it. The last tests read from a stream instead of a string, with texts long enough
// to need several reads. Lines are counted from 1, and 0 stands for no line.
struct GoodCase {
    const char* name;
    const char* text;
    std::vector<Action> expected;  // only kind, args and line are compared
};

// Arguments that are not given stay 0. The test compares all four, so the reader too must leave 0
// in those an action does not use.
Action act(Kind kind, int line, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    Action action;
    action.kind = kind;
    action.args[0] = a;
    action.args[1] = b;
    action.args[2] = c;
    action.args[3] = d;
    action.line = line;
    return action;
}

// Parameters show by name in test output.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

class GoodScript : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodScript, ReadsEveryAction) {
    std::vector<Action> actions = {act(Kind::Close, 99)};  // replaced, not appended to
    replay::ScriptError error;
    ASSERT_TRUE(replay::parseScript(GetParam().text, actions, error))
        << "line " << error.line << ": " << error.message;
    const std::vector<Action>& expected = GetParam().expected;
    // Has to hold before the loop, which indexes both lists by the same number.
    ASSERT_EQ(actions.size(), expected.size());
    for (size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE("action " + std::to_string(i));
        EXPECT_EQ(actions[i].kind, expected[i].kind);
        EXPECT_EQ(actions[i].line, expected[i].line);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(actions[i].args[k], expected[i].args[k]) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GoodScript,
    testing::Values(
        GoodCase{"Empty", "", {}},
        GoodCase{"OnlyCommentsAndBlanks", "# a comment\n\n   \n\t# indented comment\n", {}},
        GoodCase{"TickDefaultsToOne", "tick\n", {act(Kind::Tick, 1, 1)}},
        GoodCase{"TickCount", "tick 20", {act(Kind::Tick, 1, 20)}},
        GoodCase{"TickZeroIsNothing", "tick 0", {act(Kind::Tick, 1, 0)}},
        GoodCase{"TickAtMost", "tick 1000000", {act(Kind::Tick, 1, 1000000)}},
        GoodCase{"Clicks",
                 "click1 10 20\nclick2 0 65535\n",
                 {act(Kind::Click1, 1, 10, 20), act(Kind::Click2, 2, 0, 65535)}},
        GoodCase{"Size", "size 65535 0", {act(Kind::Size, 1, 65535, 0)}},
        GoodCase{"Paint", "paint 1 2 300 400", {act(Kind::Paint, 1, 1, 2, 300, 400)}},
        GoodCase{"Close", "tick\nclose\n", {act(Kind::Tick, 1, 1), act(Kind::Close, 2)}},
        GoodCase{"CommentsAfterCloseAreFine", "close\n# done\n\n", {act(Kind::Close, 1)}},
        GoodCase{"LineNumbersCountSkippedLines",
                 "# start\n\ntick 3\n\n# click\nclick1 5 6",
                 {act(Kind::Tick, 3, 3), act(Kind::Click1, 6, 5, 6)}},
        GoodCase{"BlanksTabsAndCarriageReturns",
                 "  tick\t 2  \r\n\tclick1  7\t8\r\n",
                 {act(Kind::Tick, 1, 2), act(Kind::Click1, 2, 7, 8)}},
        GoodCase{"LeadingZerosAreDecimal", "click1 010 0065535", {act(Kind::Click1, 1, 10, 65535)}},
        GoodCase{"MinusZeroIsZero",
                 "click1 -0 -000\ntick -0",
                 {act(Kind::Click1, 1, 0, 0), act(Kind::Tick, 2, 0)}},
        GoodCase{"ByteOrderMarkAtTheStartSkipped",
                 "\xef\xbb\xbftick 2\r\nclose\r\n",
                 {act(Kind::Tick, 1, 2), act(Kind::Close, 2)}},
        GoodCase{"CommentsAfterActions",
                 "tick 20          # twenty periods\nclick1 5 6#touching\nclose # done",
                 {act(Kind::Tick, 1, 20), act(Kind::Click1, 2, 5, 6), act(Kind::Close, 3)}},
        GoodCase{"CommentHidesWhatFollows", "tick 2 # 3 4 wiggle", {act(Kind::Tick, 1, 2)}}),
    [](const testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.name); });

// A text that must be refused. Only a part of the message is compared, so its other wording may
// change freely; the line number has to match exactly.
struct BadCase {
    const char* name;
    const char* text;
    int line;
    const char* says;  // a part of the message
};

// Parameters show by name in test output.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadScript : public testing::TestWithParam<BadCase> {};

TEST_P(BadScript, NamesTheLineAndWhy) {
    std::vector<Action> actions = {act(Kind::Close, 99)};
    replay::ScriptError error;
    EXPECT_FALSE(replay::parseScript(GetParam().text, actions, error));
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_NE(error.message.find(GetParam().says), std::string::npos) << error.message;
    EXPECT_EQ(error.message.find('\n'), std::string::npos) << "one line";
    // Nothing half-read reaches the caller.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].line, 99);
}

// The form of a number is judged before its sign and its range: -0x0 is no decimal number, while
// -001 is one and is refused as negative. An action after close is reported on its own line, with
// the line of the close in the message. When several lines are wrong, the first one is named.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadScript,
    testing::Values(
        BadCase{"UnknownVerb", "tick\njump 1 2\n", 2, "unknown action \"jump\""},
        BadCase{"VerbsAreLowerCase", "TICK", 1, "unknown action"},
        BadCase{"VerbGluedToNumber", "tick5", 1, "unknown action"},
        BadCase{"ClickMissingY", "\n\nclick1 10\n", 3, "too few numbers: write click1 X Y"},
        BadCase{"ClickMissingBoth", "click2", 1, "too few"},
        BadCase{"ClickExtraNumber", "click1 1 2 3", 1, "too many numbers"},
        BadCase{"TickExtraNumber", "tick 1 2", 1, "too many numbers: write tick [N]"},
        BadCase{"CloseWithNumber", "close 1", 1, "too many"},
        BadCase{"PaintMissing", "paint 1 2 3", 1, "write paint XL YB XR YT"},
        BadCase{"PaintExtra", "paint 1 2 3 4 5 6 7", 1, "too many"},
        BadCase{"SizeMissing", "size 100", 1, "too few"},
        BadCase{"CoordinateOutOfRange", "click1 65536 0", 1, "\"65536\" is out of range 0..65535"},
        BadCase{"SizeOutOfRange", "size 10 99999999999999999999999", 1, "out of range"},
        BadCase{"TickTooMany", "tick 1000001", 1, "\"1000001\" is out of range 0..1000000"},
        BadCase{"Negative", "click1 -5 3", 1, "\"-5\" is negative"},
        BadCase{"NegativeTick", "tick -1", 1, "negative"},
        BadCase{"Hexadecimal", "tick 0x10", 1, "\"0x10\" is not a decimal number"},
        BadCase{"PlusSign", "tick +3", 1, "not a decimal number"},
        BadCase{"Fraction", "size 10.5 3", 1, "not a decimal number"},
        BadCase{"Exponent", "tick 1e3", 1, "not a decimal number"},
        BadCase{"LoneMinus", "click2 - 3", 1, "not a decimal number"},
        BadCase{"MinusBeforeAHexadecimalZero", "tick -0x0", 1, "not a decimal number"},
        BadCase{"NegativeAfterZeros", "tick -001", 1, "\"-001\" is negative"},
        BadCase{"ByteOrderMarkPastTheStart", "tick\n\xef\xbb\xbftick\n", 2, "unknown action"},
        BadCase{"CarriageReturnsAloneEndTheLines", "tick\rclose\r", 1,
                "a carriage return alone ends no line"},
        // Else the first line's comment would hide the whole script.
        BadCase{"CarriageReturnsAloneAfterAComment", "# notes\rtick 5\rclose\r", 1,
                "a carriage return alone"},
        BadCase{"CarriageReturnAloneAfterALine", "tick\n\ntick 3\r4\n", 3,
                "a carriage return alone"},
        BadCase{"ActionAfterClose", "close\ntick\n", 2, "nothing can follow the close on line 1"},
        BadCase{"FirstFaultWins", "tick x\njump\n", 1, "not a decimal"},
        BadCase{"CommentEndsTheNumbers", "click1 5 # 6", 1, "too few"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// Bytes that cannot be shown are escaped, so the message stays one
// printable line whatever the script holds.
TEST(BadScriptMessage, ShowsOddBytesEscapedAndCutShort) {
    std::vector<Action> actions;
    replay::ScriptError error;
    // The zero byte is added as a string of length 1, because a string built from a plain literal
    // would end at it. The quote and the backslash are expected as \x22 and \x5c, so the quoted
    // word in the message has a clear end.
    std::string text = std::string("tick\n\x01\x7f\"\\") + std::string(1, '\0') + "\n";
    ASSERT_FALSE(replay::parseScript(text, actions, error));
    EXPECT_EQ(error.line, 2);
    EXPECT_NE(error.message.find("\"\\x01\\x7f\\x22\\x5c\\x00\""), std::string::npos)
        << error.message;

    // The bad word has 501 characters, yet the whole message must stay under 80, so the word has
    // to be cut short.
    ASSERT_FALSE(replay::parseScript("tick " + std::string(500, '9') + "z", actions, error));
    EXPECT_LT(error.message.size(), 80u) << error.message;
    for (char c : error.message) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << static_cast<int>(c);
}

// The limits of a run and of a script, at the limit and one past it.
struct LimitCase {
    const char* name;
    std::string text;
    bool gif;  // frames are counted
    int line;  // 0: accepted
    const char* says;
    bool png = false;         // the last client is the picture
    uint64_t traceBytes = 0;  // a trace of this many bytes a frame is written
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

// Appends the line as it is; a newline has to be part of it.
std::string repeated(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

class ScriptLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(ScriptLimit, HoldsAtTheLineThatPassesIt) {
    const LimitCase& c = GetParam();
    std::vector<Action> actions;
    replay::ScriptError error;
    replay::ScriptLimits limits;
    // With frames uncounted, three million ticks are accepted; with them counted, the most is
    // 100000.
    limits.countFrames = c.gif;
    // Only the last size matters, because the picture is taken of the last client: a size of 0 by
    // 0 followed by 1 by 1 is accepted. The refusal names the line of that last size even when
    // ticks follow it.
    limits.picture = c.png;
    // Frames times this number may not pass 1024 MiB. At 6656 bytes a frame that is reached after
    // about 161 thousand frames, so a single tick of 1000000 is refused on its own line.
    limits.traceBytesPerFrame = c.traceBytes;
    bool read = replay::parseScript(c.text, actions, error, limits);
    if (c.line == 0) {
        EXPECT_TRUE(read) << "line " << error.line << ": " << error.message;
        return;
    }
    ASSERT_FALSE(read);
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ScriptLimit,
    testing::Values(
        LimitCase{"TicksAtTheLimit", repeated("tick 1000000\n", 100), false, 0, ""},
        LimitCase{"TicksPastTheLimit", repeated("tick 1000000\n", 100) + "click1 1 1\ntick\n",
                  false, 102, "100000000 timer periods"},
        // A frame at start-up, one a period, one an other action.
        LimitCase{"FramesAtTheLimit", repeated("tick 1000\n", 99) + "tick 998\nsize 5 5\n", true, 0,
                  ""},
        LimitCase{"FramesPastTheLimit",
                  repeated("tick 1000\n", 99) + "tick 998\nsize 5 5\npaint 0 0 1 1\n", true, 102,
                  "100000 frames"},
        LimitCase{"FramesUncountedWithoutGif", repeated("tick 1000000\n", 3), false, 0, ""},
        LimitCase{"CloseTakesNoFrame", repeated("tick 1000\n", 99) + "tick 999\nclose\n", true, 0,
                  ""},
        LimitCase{"LineAtTheLimit", "tick #" + std::string(4090, 'x') + "\n", false, 0, ""},
        LimitCase{"LinePastTheLimit", "tick\n#" + std::string(4096, 'x') + "\n", false, 2,
                  "longer than 4096 bytes"},
        // A long script whose lines end in carriage returns alone is told
        // so, not called one long line.
        LimitCase{"CarriageReturnsInALongLine", repeated("tick\r", 1000) + "\n", false, 1,
                  "a carriage return alone"},
        LimitCase{"PictureOfNoPels", "size 5 5\ntick\nsize 0 7\ntick\n", false, 3,
                  "the --png picture would be 0 x 7", true},
        LimitCase{"PictureOfNoHeight", "size 9 0\nclose\n", false, 1, "9 x 0", true},
        LimitCase{"PictureAfterTheClientGrowsAgain", "size 0 0\nsize 1 1\n", false, 0, "", true},
        LimitCase{"NoPelsWithoutAPicture", "size 0 0\n", false, 0, ""},
        // At 1 MiB a frame, 1024 frames make the most a trace may have; the
        // start-up and every other action count as the periods do.
        LimitCase{"TraceAtTheLimit", "tick 1000\nclick2 0 0\ntick 22\n", false, 0, "", false,
                  1 << 20},
        LimitCase{"TracePastTheLimit", "tick 1000\nclick2 0 0\ntick 22\npaint 0 0 1 1\n", false, 4,
                  "the --trace file would pass 1024 MiB", false, 1 << 20},
        LimitCase{"TraceOfTheLongestRunsPastTheLimitAtOnce", "tick 1000000\n", false, 1,
                  "at about 6656 bytes a timer period", false, 6656}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// Read from a stream: the same reading, and the stream's own limits.
std::FILE* streamOf(const std::string& text) {
    // The stream reads the string's own memory, so text must outlive it and stay unchanged. The
    // cast only satisfies the signature: a stream opened with "r" does not write.
    return fmemopen(const_cast<char*>(text.data()), text.size(), "r");
}

TEST(ScriptStream, ReadsAsTheTextIsRead) {
    // Lines that cross the reads' 64 KiB boundary.
    std::string text = "tick 3 # three\n\n" + repeated("# pad\n", 12000) + "click1 1 2\nclose";
    // The two lines before the padding take 16 bytes and the padding 72000, so the click starts at
    // byte 72016, beyond the first 65536.
    std::FILE* in = streamOf(text);
    ASSERT_NE(in, nullptr);
    std::vector<Action> actions;
    replay::ScriptError error;
    ASSERT_TRUE(replay::readScript(in, actions, error)) << error.line << ": " << error.message;
    std::fclose(in);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[1].kind, Kind::Click1);
    EXPECT_EQ(actions[1].line, 12003);
    EXPECT_EQ(actions[2].line, 12004);
}

TEST(ScriptStream, RefusesALongLineAcrossReadsAndTheEndlessScript) {
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* says;
    };
    // The first text never ends its long line, so the limit must hold without a newline. For the
    // script limit, 16777216 / 5 + 1 gives 3355444 ticks of 5 bytes, which is 4 bytes past 16 MiB;
    // that refusal concerns the whole script and names no line. The last text ends without a
    // newline, and its size must still be read before the picture is judged.
    const Case cases[] = {
        {"LongLastLine", "tick\n" + std::string(200000, '\0'), 2, "longer than 4096 bytes"},
        {"LongLineWithNewline", std::string(100000, 'x') + "\n", 1, "longer than 4096 bytes"},
        {"TooLong", repeated("tick\n", 16 * 1024 * 1024 / 5 + 1), 0, "longer than 16 MiB"},
        {"CarriageReturnsAcrossReads", repeated("tick\r", 20000), 1, "a carriage return alone"},
        {"PictureOfNoPelsAtTheEnd", "tick\nsize 0 0", 2, "the --png picture would be 0 x 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* in = streamOf(c.text);
        ASSERT_NE(in, nullptr);
        std::vector<Action> actions;
        replay::ScriptError error;
        replay::ScriptLimits limits;
        // Set for every case, but only the last one has a size line, so it decides nothing in the
        // others.
        limits.picture = true;
        EXPECT_FALSE(replay::readScript(in, actions, error, limits));
        // Closed before the checks; error holds its own copy of the line number and message.
        std::fclose(in);
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
    }
}

}  // namespace
