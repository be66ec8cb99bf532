// SPDX-License-Identifier: MIT
// The frame's hints and the client's place inside the outer rectangle.
#include "platform/display/x11/frame_hints.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::x11;

// FCF_MINBUTTON is absent, so the test below can add it and see the minimise bit appear.
constexpr ULONG PROGRAM_FLAGS =
    FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MAXBUTTON | FCF_TASKLIST;

// Flags 0x3 says that both the functions and the decorations words count; a window manager ignores
// a word whose bit is not set.
TEST(FrameHints, TheProgramsFrameHasNoMinimise) {
    const MotifHints hints = motifHintsFor(PROGRAM_FLAGS);
    EXPECT_EQ(hints.flags, 0x3U);
    // move, resize, maximise, close
    EXPECT_EQ(hints.functions, (1U << 1) | (1U << 2) | (1U << 4) | (1U << 5));
    // border, resize handles, title, menu, maximise
    EXPECT_EQ(hints.decorations, (1U << 1) | (1U << 2) | (1U << 3) | (1U << 4) | (1U << 6));
    EXPECT_NE(motifHintsFor(PROGRAM_FLAGS | FCF_MINBUTTON).functions & (1U << 3), 0U);
    // Without any frame flags moving is still allowed, but not closing.
    EXPECT_EQ(motifHintsFor(0).functions, 1U << 2);
}

// Extents run left, right, top, bottom. For the second row x is 10 + 4 = 14, the frame's top is
// 768 - 10 - 400 = 358 and the client's 358 + 24 = 382, and the size is 500 - 8 by 400 - 28. Where
// nothing is left, as in 500 - 600, the size is 1.
TEST(FrameHints, TheClientSitsInsideTheDecorations) {
    struct Case {
        const char* name;
        Extents extents;
        ClientPlace expected;
    };
    const Case cases[] = {
        {"no window manager", {0, 0, 0, 0}, {10, 358, 500, 400}},
        {"IceWM-like", {4, 4, 24, 4}, {14, 382, 492, 372}},
        {"decorations larger than the frame", {300, 300, 250, 250}, {310, 608, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClientPlace place = clientForFrame(10, 10, 500, 400, c.extents, 768);
        EXPECT_EQ(place.x, c.expected.x);
        EXPECT_EQ(place.y, c.expected.y);
        EXPECT_EQ(place.width, c.expected.width);
        EXPECT_EQ(place.height, c.expected.height);
    }
}

// The frame's top, screenHeight - y - 400, is held at 0 or more before the title bar is added: 409
// - 10 - 400 = -1 becomes 0, so the client starts at 24. Only the top is held; a frame hanging
// below the screen stays there, and x and height do not change.
TEST(FrameHints, TheTitleBarStaysOnTheScreen) {
    struct Case {
        const char* name;
        LONG y;
        int32_t screenHeight;
        int16_t clientTop;
    };
    // A 500 x 400 frame, 24 pels of title bar.
    const Case cases[] = {
        {"fits, placed as asked", 10, 768, 358 + 24},
        {"fits exactly", 10, 410, 0 + 24},
        {"one pel too short: the top at the screen's", 10, 409, 0 + 24},
        {"a screen smaller than the frame", 10, 300, 0 + 24},
        {"placed above the screen's top", 500, 768, 0 + 24},
        {"hanging below the screen: as asked", -200, 300, 100 + 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClientPlace place =
            clientForFrame(10, c.y, 500, 400, Extents{4, 4, 24, 4}, c.screenHeight);
        EXPECT_EQ(place.y, c.clientTop);
        EXPECT_EQ(place.x, 14);
        EXPECT_EQ(place.height, 372);
    }
}

// X carries positions in 16 bits. The sums must be taken wider than 32 bits, as 768 - INT32_MIN
// alone does not fit.
TEST(FrameHints, PlacesFarOutsideTheProtocolsRangeAreClamped) {
    const ClientPlace far =
        clientForFrame(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, Extents{}, 768);
    EXPECT_EQ(far.x, INT16_MAX);
    EXPECT_EQ(far.width, INT16_MAX);
    EXPECT_EQ(far.height, INT16_MAX);
    // X refuses a window of width or height 0, so empty and negative sizes become 1.
    const ClientPlace empty = clientForFrame(0, 0, 0, -5, Extents{}, 768);
    EXPECT_EQ(empty.width, 1);
    EXPECT_EQ(empty.height, 1);
}

// The array starts uninitialised, so the call must write each word read here. Static gravity makes
// the place that of the client itself, not of its decorations.
TEST(FrameHints, NormalHintsGiveThePlaceWithStaticGravity) {
    uint32_t words[18];
    normalHintsFor(ClientPlace{14, 382, 492, 372}, PROGRAM_FLAGS, words);
    EXPECT_EQ(words[1], 14U);
    EXPECT_EQ(words[2], 382U);
    EXPECT_EQ(words[3], 492U);
    EXPECT_EQ(words[4], 372U);
    EXPECT_EQ(words[17], 10U);        // StaticGravity
    EXPECT_EQ(words[0] & 0x30U, 0U);  // sizable: no minimum or maximum
    // Without FCF_SIZEBORDER the minimum and maximum are both the present size, which stops
    // resizing: word 5 is the minimum width, word 8 the maximum height.
    normalHintsFor(ClientPlace{0, 0, 100, 50}, FCF_TITLEBAR, words);
    EXPECT_EQ(words[0] & 0x30U, 0x30U);
    EXPECT_EQ(words[5], 100U);
    EXPECT_EQ(words[8], 50U);
}

// Each axis is cut by itself. A negative size gives 0 here, not the 1 that clientForFrame() gives.
TEST(FrameHints, TheVisiblePartIsNoLargerThanTheScreen) {
    const SIZEL part = visiblePart(SIZEL{2000, 300}, 1024, 768);
    EXPECT_EQ(part.cx, 1024);
    EXPECT_EQ(part.cy, 300);
    EXPECT_EQ(visiblePart(SIZEL{-3, 5}, 1024, 768).cx, 0);
}

}  // namespace
