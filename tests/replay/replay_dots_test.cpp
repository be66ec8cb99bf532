// SPDX-License-Identifier: MIT
// quorvel-dots through quorvel-replay: single pels at the heads, and all
// fifty on the one pel of the origin right after a press of button 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/raster.h"
#include "tests/replay/picture_reading.h"
#include "tests/replay/replay_process.h"
#include "tests/replay/trace_reading.h"

namespace {

using replay_test::Handler;
using replay_test::handlersOf;

// Replays scripts for the dots program and reads its drawing calls back from the trace. handlersOf
// finds the stretch of trace lines between a message and its return, and the tests count or
// compare the calls inside it. The first test also reads the PNG, to tie the calls to the pels
// that end up on the screen.
TEST(DotsReplay, APressPutsAllFiftyOnTheOnePelOfTheOrigin) {
    replay_test::ScratchDir dir;
    // click2 leaves the streak mode, so the last frame is made of pels. No tick follows click1, so
    // that frame is the one the press asked for.
    replay_test::Run run = replay_test::runReplay(
        {"--variant", "dots", "--seed", "11", "--trace", "-", "--png", dir.path("p.png")},
        "tick 3\nclick2 0 0\ntick 3\nclick1 100 80\n");
    // Status 1 is what a script that ran gives; 2 would be a refusal.
    ASSERT_EQ(run.status, 1) << run.err;
    std::vector<std::string> lines = run.outLines();

    // The message carries both coordinates in one number, x in the low 16 bits and y above them:
    // 100 and 80 give 5242980.
    std::vector<Handler> press =
        handlersOf(lines, "msg WM_BUTTON1DOWN " + std::to_string(100u | (80u << 16)) + " 0");
    ASSERT_EQ(press.size(), 1u);
    std::vector<Handler> draws = handlersOf(lines, "msg WM_USER+2 0 0");
    const Handler& after = draws.back();
    // The press posts its draw, so the draw is handled only after the press has returned.
    ASSERT_GT(after.entry, press[0].ret);
    std::vector<std::string> pels =
        replay_test::linesStarting(lines, after.entry, after.ret, "Gpi");
    ASSERT_EQ(pels.size(), 2u * DOTS_STAR_COUNT);  // a colour and a pel for each star
    for (size_t k = 0; k < DOTS_STAR_COUNT; ++k) {
        EXPECT_TRUE(pels[2 * k].starts_with("GpiSetColor ")) << pels[2 * k];
        EXPECT_EQ(pels[2 * k + 1], "GpiSetPel 100 80") << "star " << k;
    }

    // On the screen that is one pel, in the colour of star 49, on black.
    pictures::Picture png;
    std::string error;
    ASSERT_TRUE(pictures::readPngFile(dir.path("p.png"), png, error)) << error;
    uint32_t last = 0;
    // Colour and pel lines alternate, so star 49 has its colour at index 98. substr(12) skips
    // "GpiSetColor " and leaves the number.
    ASSERT_TRUE(platform::raster::colourOf(std::stoi(pels[98].substr(12)), last));
    uint32_t black = 0;
    ASSERT_TRUE(platform::raster::colourOf(CLR_BLACK, black));
    int lit = 0;
    for (int row = 0; row < png.height; ++row) {
        for (int x = 0; x < png.width; ++x) lit += png.at(x, row) != black;
    }
    EXPECT_EQ(lit, 1);
    // Client y counts up from the bottom and picture rows count down from the top: in a picture
    // 372 high, y 80 is row 291.
    EXPECT_EQ(png.at(100, png.height - 1 - 80), last);
}

TEST(DotsReplay, DrawsNoMarkerAndNoTextAndFiftyPelsAPass) {
    // The three click2 lines switch the mode back and forth, so the trace holds passes of both
    // kinds.
    replay_test::Run run = replay_test::runReplay(
        {"--variant", "dots", "--trace", "-"},
        "click2 0 0\ntick 5\nclick1 10 10\ntick 2\nclick2 0 0\ntick\nclick2 0 0\ntick\n");
    ASSERT_EQ(run.status, 1) << run.err;
    std::vector<std::string> lines = run.outLines();
    EXPECT_EQ(replay_test::countStarting(lines, "GpiSetMarker"), 0u);
    EXPECT_EQ(replay_test::countStarting(lines, "GpiMarker"), 0u);
    EXPECT_EQ(replay_test::countStarting(lines, "GpiCharStringAt"), 0u);
    size_t dotPasses = 0;
    for (const char* pass : {"msg WM_USER+1 0 0", "msg WM_USER+2 0 0"}) {
        for (const Handler& h : handlersOf(lines, pass)) {
            size_t pels = replay_test::linesStarting(lines, h.entry, h.ret, "GpiSetPel").size();
            size_t streaks = replay_test::linesStarting(lines, h.entry, h.ret, "GpiLine").size();
            // A pass draws every star in one mode. A mixture, or a missing star, fails on either
            // side.
            EXPECT_TRUE((pels == DOTS_STAR_COUNT && streaks == 0) ||
                        (pels == 0 && streaks == DOTS_STAR_COUNT))
                << "pass at trace line " << h.entry + 1;
            dotPasses += pels == DOTS_STAR_COUNT;
        }
    }
    // Without this the loop would also succeed on a trace that held only streaks.
    EXPECT_GE(dotPasses, 10u);
}

}  // namespace
