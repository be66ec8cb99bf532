// SPDX-License-Identifier: MIT
// A press from a window system that counts rows downward, as the core takes
// it.
#include "platform/display/press.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Checks that pressOnClient turns a row counted from the top into a y counted from the bottom and
// clamps the point to the client. Row 30 of 400 becomes 400 - 1 - 30 = 369, and x = 640 in a width
// of 500 becomes 499. The kind of press passes through unchanged.
TEST(Press, LandsOnAClientPelWithYUpward) {
    struct Case {
        const char* name;
        LONG x, yDown;
        SIZEL client;
        LONG expectedX, expectedY;
    };
    const Case cases[] = {
        {"top left", 0, 0, {500, 400}, 0, 399},
        {"bottom right", 499, 399, {500, 400}, 499, 0},
        {"inside", 120, 30, {500, 400}, 120, 369},
        {"left of and above the client", -3, -7, {500, 400}, 0, 399},
        {"right of and below it (a size that just shrank)", 640, 480, {500, 400}, 499, 0},
        {"one pel", 5, 5, {1, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto press = pressOnClient(InputEvent::Kind::Button2Down, c.x, c.yDown, c.client);
        ASSERT_TRUE(press.has_value()) << c.name;
        EXPECT_EQ(press->kind, InputEvent::Kind::Button2Down) << c.name;
        EXPECT_EQ(press->x, c.expectedX) << c.name;
        EXPECT_EQ(press->y, c.expectedY) << c.name;
    }
}

TEST(Press, NoneOnAClientWithoutPels) {
    // One empty side is enough for no press, as clamping would have no pel to land on.
    for (SIZEL client : {SIZEL{0, 400}, SIZEL{500, 0}, SIZEL{-1, -1}}) {
        EXPECT_FALSE(pressOnClient(InputEvent::Kind::Button1Down, 0, 0, client).has_value());
    }
}

}  // namespace
}  // namespace platform
