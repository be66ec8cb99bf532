// SPDX-License-Identifier: MIT
// The page's event words: each kind, coordinates cut to what a message can
// carry, and words the display does not know.
#include "platform/display/web/page_input.h"

#include <gtest/gtest.h>

namespace platform::web {
namespace {

using Kind = InputEvent::Kind;
using Meaning = PageEvent::Meaning;

struct Case {
    const char* name;
    // The event's code first, then its two values: a position for the buttons, a width and height
    // for a resize.
    int32_t words[PAGE_EVENT_WORDS];
    Meaning meaning;
    Kind kind;
    // The values after the cut to 0..32767: 70000 and 32768 both become 32767, and -4 becomes 0. A
    // close has no position, so its 9, 9 must come back as 0, 0.
    LONG x, y;
};

TEST(PageInput, DecodesEachKind) {
    const Case cases[] = {
        {"button 1", {1, 20, 30}, Meaning::Input, Kind::Button1Down, 20, 30},
        {"button 2", {2, 0, 371}, Meaning::Input, Kind::Button2Down, 0, 371},
        {"resize", {3, 552, 412}, Meaning::Input, Kind::Resize, 552, 412},
        {"close", {4, 9, 9}, Meaning::Input, Kind::Close, 0, 0},
        {"negative cut to 0", {1, -4, -1}, Meaning::Input, Kind::Button1Down, 0, 0},
        {"beyond 16 bits cut", {3, 70000, 32768}, Meaning::Input, Kind::Resize, 32767, 32767},
        {"tick", {5, 0, 0}, Meaning::Tick, Kind::Close, 0, 0},
        {"unknown 0", {0, 1, 1}, Meaning::Unknown, Kind::Close, 0, 0},
        {"unknown 6", {6, 1, 1}, Meaning::Unknown, Kind::Close, 0, 0},
        {"unknown negative", {-1, 1, 1}, Meaning::Unknown, Kind::Close, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageEvent event = decodePageEvent(c.words);
        EXPECT_EQ(event.meaning, c.meaning);
        // A tick or an unknown word is judged by its meaning alone. The Kind::Close and the zeros
        // in those rows only fill the table and are not compared.
        if (c.meaning != Meaning::Input) continue;
        EXPECT_EQ(event.input.kind, c.kind);
        EXPECT_EQ(event.input.x, c.x);
        EXPECT_EQ(event.input.y, c.y);
    }
}

}  // namespace
}  // namespace platform::web
