// Frame placement in y-upward desktop pels against SDL's y-downward client
// rectangle, the visible part of a client, and the wait timeout that must
// never end before the deadline.
#include "platform/display/sdl/frame_geometry.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/display/display.h"

namespace platform::sdl {
namespace {

struct PlacementCase {
    const char* name;
    LONG x, y, cx, cy;
    Borders borders;
    SDL_Rect desktop;
    SDL_Rect client;
};

TEST(FramePlacement, ClientFillsTheOuterRectangle) {
    const PlacementCase cases[] = {
        // No window manager: the client is the frame.
        {"NoDecorations", 10, 10, 500, 400, {}, {0, 0, 1024, 768}, {10, 358, 500, 400}},
        // IceWM's default theme: 24 pels of title bar, 5 of border.
        {"TitleBarAndBorder",
         10,
         10,
         500,
         400,
         {24, 5, 5, 5},
         {0, 0, 1024, 768},
         {15, 382, 490, 371}},
        {"AtDesktopOrigin", 0, 0, 100, 50, {20, 4, 4, 4}, {0, 0, 640, 480}, {4, 450, 92, 26}},
        // The desktop's lower-left corner is the reference, wherever it lies.
        {"OffsetDesktop", 10, 10, 500, 400, {}, {1920, 100, 1024, 768}, {1930, 458, 500, 400}},
        {"FrameAboveTheTop", 0, 700, 200, 200, {}, {0, 0, 1024, 768}, {0, -132, 200, 200}},
        // Decorations larger than the frame leave the smallest client SDL can make.
        {"SmallerThanDecorations",
         10,
         10,
         8,
         20,
         {24, 5, 5, 5},
         {0, 0, 1024, 768},
         {15, 762, 1, 1}},
        {"EmptyFrame", 10, 10, 0, 0, {}, {0, 0, 1024, 768}, {10, 758, 1, 1}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SDL_Rect client = clientRectForFrame(c.x, c.y, c.cx, c.cy, c.borders, c.desktop);
        EXPECT_EQ(client.x, c.client.x);
        EXPECT_EQ(client.y, c.client.y);
        EXPECT_EQ(client.w, c.client.w);
        EXPECT_EQ(client.h, c.client.h);
    }
}

TEST(FramePlacement, ExtremeCoordinatesDoNotOverflow) {
    const SDL_Rect desktop{0, 0, 1024, 768};
    const SDL_Rect far =
        clientRectForFrame(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, Borders{}, desktop);
    EXPECT_GT(far.x, 0);
    EXPECT_GT(far.w, 0);
    EXPECT_GT(far.h, 0);
}

TEST(VisiblePart, NoMoreThanTheDesktop) {
    struct Case {
        SIZEL client;
        SIZEL visible;
    };
    const SDL_Rect desktop{0, 0, 1024, 768};
    const Case cases[] = {
        {{490, 371}, {490, 371}}, {{1024, 768}, {1024, 768}}, {{65535, 65535}, {1024, 768}},
        {{2000, 10}, {1024, 10}}, {{0, 0}, {0, 0}},           {{-5, 7}, {0, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.cx << "x" << c.client.cy);
        const SIZEL visible = visiblePart(c.client, desktop);
        EXPECT_EQ(visible.cx, c.visible.cx);
        EXPECT_EQ(visible.cy, c.visible.cy);
    }
}

TEST(WaitTimeout, RoundsUpToWholeMilliseconds) {
    struct Case {
        const char* name;
        int64_t deadline, now;
        int expected;
    };
    const int64_t ms = 1'000'000;
    const int64_t base = 5'000'000'123;
    const Case cases[] = {
        {"NoDeadline", NO_DEADLINE, base, -1},
        {"Reached", base, base, 0},
        {"Passed", base - 7 * ms, base, 0},
        {"OneNanosecond", base + 1, base, 1},
        {"ExactlyOneMs", base + ms, base, 1},
        {"JustOverOneMs", base + ms + 1, base, 2},
        {"ATimerPeriod", base + 50 * ms, base, 50},
        {"ATimerPeriodLessAFraction", base + 50 * ms - 300'000, base, 50},
        {"FarFuture", NO_DEADLINE - 1, 0, INT_MAX},
        {"FromANegativeClock", 3 * ms, -2 * ms, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(waitTimeoutMs(c.deadline, c.now), c.expected);
    }
}

}  // namespace
}  // namespace platform::sdl
