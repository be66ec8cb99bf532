// What the frame's window events become: presses flipped to y upward, the
// right button as button 2, one Close per batch from any close request, and
// nothing at all from events that must not end or disturb the program.
#include "platform/display/sdl/event_translator.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::sdl {
namespace {

// The translator is told this id. The other one only has to differ, so that events carrying it can
// be seen to be dropped.
constexpr Uint32 WINDOW = 7;
constexpr Uint32 OTHER_WINDOW = 8;
using Kind = InputEvent::Kind;

// The y given here is SDL's, counted downward from the client's top; the turn to y upward is left
// to the translator under test. SDL_Event is a union, so it is zeroed first and the type must
// match the member filled in.
SDL_Event press(Uint8 button, int x, int y, Uint32 window = WINDOW) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = window;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL reports both directions of a button in the same union member, so a press with its type
// changed is a complete release.
SDL_Event release(Uint8 button, int x, int y) {
    SDL_Event e = press(button, x, y);
    e.type = SDL_MOUSEBUTTONUP;
    return e;
}

// For SDL_WINDOWEVENT_SIZE_CHANGED data1 and data2 are the new width and height. The other window
// events used here leave them 0.
SDL_Event windowEvent(Uint8 what, int data1 = 0, int data2 = 0, Uint32 window = WINDOW) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// A quit request belongs to no window and carries no id, so it has to count as a close without the
// window check that SDL_WINDOWEVENT_CLOSE goes through.
SDL_Event quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

SDL_Event ofType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// The defaults are checked too: a press must leave the rectangle all zero, an Expose must leave x
// and y at 0, and {Kind::Close} demands zeros everywhere.
struct Expected {
    Kind kind;
    LONG x = 0;
    LONG y = 0;
    RECTL rect{};
};

struct TranslationCase {
    const char* name;
    // Each inner list gets its own beginBatch(). That call renews the allowance of one Expose and
    // one Close, while the client size lives on from batch to batch: in ResizeThenBack the return
    // to 490 x 371 is a change again, because the first batch left 300 x 200.
    std::vector<std::vector<SDL_Event>> batches;  // events of successive waits
    std::vector<Expected> expected;
};

class EventTranslation : public ::testing::TestWithParam<TranslationCase> {};

// The window id and size are set before the first batch, since a press is flipped against the
// known height: y 20 gives 371 - 1 - 20 = 350. A size change counts for presses later in the same
// batch, so after 300 x 200 a press at y 0 gives 199. The output of all batches gathers in one
// list, which checks the order of events as well as their values.
TEST_P(EventTranslation, GivesThePlatformInput) {
    const TranslationCase& c = GetParam();
    EventTranslator translator;
    translator.setWindow(WINDOW);
    // ResizeToSameSizeIgnored and the corner cases repeat these numbers, so a change here must be
    // carried into the table.
    translator.setClientSize(SIZEL{490, 371});
    std::vector<InputEvent> out;
    for (const auto& batch : c.batches) {
        translator.beginBatch();
        for (const SDL_Event& e : batch) translator.translate(e, out);
    }
    // Stops the test on a wrong count, because the loop below indexes the expected list by the
    // size of the output.
    ASSERT_EQ(out.size(), c.expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].kind, c.expected[i].kind);
        EXPECT_EQ(out[i].x, c.expected[i].x);
        EXPECT_EQ(out[i].y, c.expected[i].y);
        EXPECT_EQ(out[i].rect.xLeft, c.expected[i].rect.xLeft);
        EXPECT_EQ(out[i].rect.yBottom, c.expected[i].rect.yBottom);
        EXPECT_EQ(out[i].rect.xRight, c.expected[i].rect.xRight);
        EXPECT_EQ(out[i].rect.yTop, c.expected[i].rect.yTop);
    }
}

// The name of each case becomes part of the test's name, so it must be unique and made of letters
// and digits. A press outside the client is moved to the nearest pel before the flip: 600, 500
// becomes 489, 370 and so y 0, while -3, -4 becomes 0, 0 and so y 370.
INSTANTIATE_TEST_SUITE_P(
    Events, EventTranslation,
    ::testing::Values(
        // The client is 490 x 371: row 0 from the top is row 370 from the bottom.
        TranslationCase{"LeftPressFlipsY",
                        {{press(SDL_BUTTON_LEFT, 100, 20)}},
                        {{Kind::Button1Down, 100, 350}}},
        TranslationCase{"TopLeftAndBottomRightCorners",
                        {{press(SDL_BUTTON_LEFT, 0, 0), press(SDL_BUTTON_LEFT, 489, 370)}},
                        {{Kind::Button1Down, 0, 370}, {Kind::Button1Down, 489, 0}}},
        TranslationCase{"RightPressIsButton2",
                        {{press(SDL_BUTTON_RIGHT, 5, 6)}},
                        {{Kind::Button2Down, 5, 364}}},
        TranslationCase{"MiddleAndExtraButtonsAndReleasesIgnored",
                        {{press(SDL_BUTTON_MIDDLE, 5, 6), press(SDL_BUTTON_X1, 5, 6),
                          release(SDL_BUTTON_LEFT, 5, 6), release(SDL_BUTTON_RIGHT, 5, 6)}},
                        {}},
        TranslationCase{"PressOutsideKnownSizeStaysOnTheClient",
                        {{press(SDL_BUTTON_LEFT, 600, 500), press(SDL_BUTTON_LEFT, -3, -4)}},
                        {{Kind::Button1Down, 489, 0}, {Kind::Button1Down, 0, 370}}},
        TranslationCase{
            "PressAfterResizeUsesNewHeight",
            {{windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200), press(SDL_BUTTON_LEFT, 10, 0)}},
            {{Kind::Resize, 300, 200}, {Kind::Button1Down, 10, 199}}},
        TranslationCase{
            "ResizeToSameSizeIgnored", {{windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 490, 371)}}, {}},
        TranslationCase{"ResizeThenBack",
                        {{windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200)},
                         {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 490, 371)}},
                        {{Kind::Resize, 300, 200}, {Kind::Resize, 490, 371}}},
        TranslationCase{
            "ExposeCoversWholeClientOncePerBatch",
            {{windowEvent(SDL_WINDOWEVENT_EXPOSED), windowEvent(SDL_WINDOWEVENT_EXPOSED)},
             {windowEvent(SDL_WINDOWEVENT_EXPOSED)}},
            {{Kind::Expose, 0, 0, {0, 0, 490, 371}}, {Kind::Expose, 0, 0, {0, 0, 490, 371}}}},
        // The window manager's close and SIGTERM's SDL_QUIT in one wait.
        TranslationCase{"CloseRequestsGiveOneClosePerBatch",
                        {{windowEvent(SDL_WINDOWEVENT_CLOSE), quit(), quit()}, {quit()}},
                        {{Kind::Close}, {Kind::Close}}},
        TranslationCase{"OtherWindowsIgnored",
                        {{press(SDL_BUTTON_LEFT, 1, 1, OTHER_WINDOW),
                          windowEvent(SDL_WINDOWEVENT_CLOSE, 0, 0, OTHER_WINDOW),
                          windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 9, 9, OTHER_WINDOW)}},
                        {}},
        // Focus, hiding, minimising, keys, app events: none ends the program.
        TranslationCase{
            "NothingElseEndsTheProgram",
            {{windowEvent(SDL_WINDOWEVENT_HIDDEN), windowEvent(SDL_WINDOWEVENT_MINIMIZED),
              windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_LEAVE),
              ofType(SDL_KEYDOWN), ofType(SDL_APP_TERMINATING), ofType(SDL_APP_LOWMEMORY),
              ofType(SDL_RENDER_DEVICE_RESET), ofType(SDL_USEREVENT)}},
            {}}),
    [](const ::testing::TestParamInfo<TranslationCase>& info) { return info.param.name; });

// setClientSize() is left out on purpose. Without a height there is no row to flip against and no
// pel to move the press to, so it must vanish, though the same press on a client of 490 x 371
// gives 0, 370.
TEST(EventTranslation, NoPressBeforeTheClientHasASize) {
    EventTranslator translator;
    translator.setWindow(WINDOW);
    std::vector<InputEvent> out;
    translator.beginBatch();
    translator.translate(press(SDL_BUTTON_LEFT, 0, 0), out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace platform::sdl
