// SPDX-License-Identifier: MIT
// Text from outside made fit for a one-line message.
#include "platform/text/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Checks that printable gives newline, tab and carriage return their short escapes, writes the
// other control bytes as \x with two hex digits, and leaves UTF-8 bytes alone.
TEST(Printable, EscapesWhatWouldBreakTheLineAndKeepsTheRest) {
    struct Case {
        const char* name;
        // A std::string holds the NUL case at its full length of 3.
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "localhost:0.0", "localhost:0.0"},
        {"newline and tab", "a\nb\tc", "a\\nb\\tc"},
        {"carriage return", "x\r", "x\\r"},
        {"escape and delete", "\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"a NUL inside", std::string("a\0b", 3), "a\\x00b"},
        {"UTF-8 kept", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable(c.text), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace platform
