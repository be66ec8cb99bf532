// SPDX-License-Identifier: MIT
// Text from outside made fit for a one-line message.
#include "platform/text/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Passes printable raw text and checks that control characters, backslashes and malformed UTF-8
// come out as visible escapes, while well-formed characters outside the control ranges stay byte
// for byte.
TEST(Printable, EscapesWhatWouldBreakTheLineAndKeepsTheRest) {
    struct Case {
        const char* name;
        // A std::string carries its length, so a case can hold a NUL inside.
        std::string text;
        std::string expected;
    };
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // joined, the 2 of \"2J\" would become part of \\x9b.
    const Case cases[] = {
        {"plain", "localhost:0.0", "localhost:0.0"},
        {"newline and tab", "a\nb\tc", "a\\nb\\tc"},
        {"carriage return", "x\r", "x\\r"},
        {"escape and delete", "\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"a NUL inside", std::string("a\0b", 3), "a\\x00b"},
        {"UTF-8 kept", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"UTF-8 of three and four bytes kept", "\xe2\x82\xac \xf0\x9f\x8c\x9f",
         "\xe2\x82\xac \xf0\x9f\x8c\x9f"},
        {"the first character past the C1 controls kept", "\xc2\xa0", "\xc2\xa0"},
        {"a C1 control in UTF-8 (CSI)",
         "a\xc2\x9b"
         "2J",
         "a\\xc2\\x9b2J"},
        {"the first and last C1 controls", "\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
        {"a C1 byte alone (8-bit CSI)",
         "\x9b"
         "31m",
         "\\x9b31m"},
        {"every byte 0x80 to 0x9f alone", "\x80\x85\x9f", "\\x80\\x85\\x9f"},
        {"a character cut short", "ab\xc3", "ab\\xc3"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"an overlong C1 control", "\xe0\x82\x9b", "\\xe0\\x82\\x9b"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a backslash", "a\\b", "a\\\\b"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable(c.text), c.expected) << c.name;
    }
}

// Two texts never print the same: what a message quotes reads back as the
// one text it came from.
TEST(Printable, TextsThatDifferPrintDifferently) {
    // Left is a raw text, right the text that spells out its escape. They stay apart because a
    // backslash is doubled: a newline gives \\n, a written \\n gives \\\\n.
    const std::string pairs[][2] = {
        {"a\nb", "a\\nb"}, {"\x1b", "\\x1b"}, {"\xc2\x9b", "\\xc2\\x9b"},
        {"\x9b", "\\x9b"}, {"\\", "\\\\"},
    };
    for (const auto& pair : pairs) {
        EXPECT_NE(printable(pair[0]), printable(pair[1])) << printable(pair[1]);
    }
}

}  // namespace
}  // namespace platform
