// SPDX-License-Identifier: MIT
// The frame protocol of both programs seen end to end through quorvel-replay:
// every erase repaints exactly the frame drawn before it, a mode switch
// erases in the old mode and draws in the new one, and the screen, as the
// PNG and the GIF show it, holds the last frame drawn and nothing else.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/raster.h"
#include "platform/pm.h"
#include "tests/replay/picture_reading.h"
#include "tests/replay/replay_process.h"
#include "tests/replay/trace_reading.h"

namespace {

using replay_test::Handler;
using replay_test::handlersOf;

// Runs quorvel-replay as a child process for each of the two programs and judges it by the trace
// on its standard output and by the pictures it writes. Small helpers reduce a handler's trace
// lines to its drawing calls, so that an erase and a draw can be compared whatever colours they
// take. The trace tests pair WM_USER+1, the erase, with WM_USER+2, the draw, by their positions in
// the trace. The picture tests draw the last pass again into a framebuffer of their own, or check
// sizes and times against the script. Every run is expected to exit with status 1.
struct Program {
    const char* variant;
    int stars;
};

// Scripts with clicks of both buttons in both modes, sizes and paints.
const char* const SCRIPTS[] = {
    "tick 4\nclick1 120 90\ntick 3\nclick2 0 0\ntick 4\nclick1 300 250\ntick 2\n",
    "click2 9 9\ntick 6\nclick1 10 360\nclick1 480 10\ntick 3\nclick2 0 0\ntick\n",
    "tick 9\nsize 300 200\ntick 5\npaint 10 10 60 40\nclick2 1 1\ntick 3\nsize 200 300\ntick\n",
    "tick 3\nclick2 0 0\ntick 30\npaint 0 0 492 372\nclick1 0 0\n",
};

// Colour calls are left out, so an erase in the background colour and a draw in palette colours
// give equal lists. GpiMove marks no pel but counts, because it fixes where a line starts. The
// space that ends each name keeps a longer call name from matching.
bool isFigure(const std::string& line) {
    for (const char* call :
         {"GpiMove ", "GpiLine ", "GpiMarker ", "GpiCharStringAt ", "GpiSetPel "}) {
        if (line.starts_with(call)) return true;
    }
    return false;
}

// Takes the lines strictly between the handler's message line and its ret, in trace order and with
// their arguments, so two equal lists mean the same calls at the same places in the same order.
std::vector<std::string> figuresOf(const std::vector<std::string>& lines, const Handler& pass) {
    std::vector<std::string> figures;
    for (size_t i = pass.entry + 1; i < pass.ret; ++i) {
        if (isFigure(lines[i])) figures.push_back(lines[i]);
    }
    return figures;
}

// The first figure decides: a pass of streaks opens with GpiMove. A pass without figures counts as
// no streaks.
bool isStreakPass(const std::vector<std::string>& figures) {
    return !figures.empty() && figures[0].starts_with("GpiMove ");
}

// Parameters show by name in test output.
void PrintTo(const Program& c, std::ostream* os) {
    *os << c.variant;
}

class FrameProtocol : public testing::TestWithParam<Program> {
protected:
    struct Traced {
        replay_test::Run run;
        std::vector<std::string> lines;
        pictures::Picture png;
        pictures::Gif gif;
    };

    // The pictures are read before the return because dir removes its files when it goes. Failures
    // are recorded with EXPECT, since gtest's ASSERT macros cannot be used in a function that
    // returns a value, so a caller may get an empty picture back.
    Traced replayWithPictures(const std::string& script) {
        replay_test::ScratchDir dir;
        Traced t;
        t.run =
            replay_test::runReplay({"--variant", GetParam().variant, "--seed", "77", "--trace", "-",
                                    "--png", dir.path("p.png"), "--gif", dir.path("a.gif")},
                                   script);
        EXPECT_EQ(t.run.status, 1) << t.run.err;
        t.lines = t.run.outLines();
        std::string error;
        EXPECT_TRUE(pictures::readPngFile(dir.path("p.png"), t.png, error)) << error;
        EXPECT_TRUE(pictures::readGifFile(dir.path("a.gif"), t.gif, error)) << error;
        return t;
    }
};

TEST_P(FrameProtocol, EveryEraseRepaintsTheFrameDrawnBeforeIt) {
    for (const char* script : SCRIPTS) {
        SCOPED_TRACE(script);
        replay_test::Run run = replay_test::runReplay(
            {"--variant", GetParam().variant, "--seed", "5", "--trace", "-"}, script);
        ASSERT_EQ(run.status, 1) << run.err;
        std::vector<std::string> lines = run.outLines();
        std::vector<Handler> erases = handlersOf(lines, "msg WM_USER+1 0 0");
        std::vector<Handler> draws = handlersOf(lines, "msg WM_USER+2 0 0");
        ASSERT_FALSE(erases.empty());
        ASSERT_FALSE(draws.empty());

        // Counts the erases that had a frame to compare with, so that a trace in which nearly all
        // were skipped cannot pass.
        size_t checked = 0;
        for (const Handler& erase : erases) {
            // The erase takes the background colour once, and no other.
            EXPECT_EQ(lines[erase.entry + 1], "GpiSetColor -1");
            EXPECT_EQ(
                replay_test::linesStarting(lines, erase.entry, erase.ret, "GpiSetColor").size(),
                1u);
            const Handler* drawn = nullptr;
            for (const Handler& draw : draws) {
                // Each match overwrites the one before, which leaves the latest draw that had
                // returned when the erase began. This counts on draws being in trace order.
                if (draw.ret < erase.entry) drawn = &draw;
            }
            if (drawn == nullptr) continue;  // the first size comes before any frame
            SCOPED_TRACE("erase at trace line " + std::to_string(erase.entry + 1));
            EXPECT_EQ(figuresOf(lines, erase), figuresOf(lines, *drawn));
            // The figure lines are compared as text, so the marker in force when each pass began
            // is compared apart from them.
            EXPECT_EQ(replay_test::markerBefore(lines, erase.entry),
                      replay_test::markerBefore(lines, drawn->entry));
            ++checked;
        }
        EXPECT_GT(checked, 5u);
    }
}

TEST_P(FrameProtocol, EveryDrawTakesOnePaletteColourPerStar) {
    // The colours as the trace prints them. The -1 of the erases is not among them, so a draw in
    // the background colour fails.
    const std::set<std::string> palette = {"GpiSetColor -2", "GpiSetColor 1", "GpiSetColor 2",
                                           "GpiSetColor 4",  "GpiSetColor 6", "GpiSetColor 5",
                                           "GpiSetColor 3",  "GpiSetColor 7"};
    replay_test::Run run =
        replay_test::runReplay({"--variant", GetParam().variant, "--trace", "-"}, SCRIPTS[0]);
    ASSERT_EQ(run.status, 1) << run.err;
    std::vector<std::string> lines = run.outLines();
    for (const Handler& draw : handlersOf(lines, "msg WM_USER+2 0 0")) {
        std::vector<std::string> colours =
            replay_test::linesStarting(lines, draw.entry, draw.ret, "GpiSetColor");
        ASSERT_EQ(colours.size(), static_cast<size_t>(GetParam().stars));
        for (const std::string& colour : colours) EXPECT_TRUE(palette.count(colour)) << colour;
    }
}

TEST_P(FrameProtocol, ModeSwitchErasesInTheOldModeAndDrawsInTheNew) {
    replay_test::Run run = replay_test::runReplay(
        {"--variant", GetParam().variant, "--trace", "-"},
        "tick 3\nclick2 0 0\ntick 2\nclick2 0 0\ntick 2\nclick2 0 0\ntick\n");
    ASSERT_EQ(run.status, 1) << run.err;
    std::vector<std::string> lines = run.outLines();
    std::vector<Handler> switches = handlersOf(lines, "msg WM_BUTTON2DOWN 0 0");
    ASSERT_EQ(switches.size(), 3u);
    std::vector<Handler> draws = handlersOf(lines, "msg WM_USER+2 0 0");
    // The programs are expected to start with streaks, and the flag turns over after each press.
    // Three presses cover the switch away from streaks, back to them and away again.
    bool streaks = true;
    for (const Handler& press : switches) {
        SCOPED_TRACE("press at trace line " + std::to_string(press.entry + 1));
        ASSERT_EQ(lines[press.entry + 1], "WinSendMsg WM_USER+1 0 0");
        // WinSendMsg handles the message before it returns, so the erase is traced inside the
        // press: its message line comes two lines after the press's own, and its ret before the
        // WinPostMsg. A posted erase would run only after the mode had changed.
        Handler erase{press.entry + 2, replay_test::matchingRet(lines, press.entry + 2)};
        EXPECT_EQ(isStreakPass(figuresOf(lines, erase)), streaks);
        EXPECT_EQ(lines[erase.ret + 1], "WinPostMsg WM_USER+2 0 0");
        EXPECT_EQ(lines[erase.ret + 2], "ret 0");
        // The posted draw is the next one handled.
        const Handler* next = nullptr;
        for (const Handler& draw : draws) {
            // Only a draw that starts after the press has returned can be the posted one; the null
            // check keeps the first such draw.
            if (next == nullptr && draw.entry > press.ret) next = &draw;
        }
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(isStreakPass(figuresOf(lines, *next)), !streaks);
        streaks = !streaks;
    }
}

// What stays on the screen is the last frame drawn, drawn alone on black:
// no figure of an earlier frame is left over anywhere.
TEST_P(FrameProtocol, ScreenHoldsTheLastFrameAndNothingElse) {
    for (const char* script : SCRIPTS) {
        SCOPED_TRACE(script);
        Traced t = replayWithPictures(script);
        // The helper only records a failed read, so the test stops here rather than compare an
        // empty picture.
        ASSERT_GT(t.png.width, 0);
        std::vector<Handler> draws = handlersOf(t.lines, "msg WM_USER+2 0 0");
        ASSERT_FALSE(draws.empty());
        const Handler& last = draws.back();

        platform::Colour black;
        ASSERT_TRUE(platform::raster::colourOf(CLR_BLACK, black));
        platform::Framebuffer expected;
        expected.width = t.png.width;
        expected.height = t.png.height;
        expected.pels.assign(static_cast<size_t>(expected.width) * expected.height, black.index);
        // The last pass may rely on a marker chosen before it began, so the redrawing starts with
        // the one in force at its entry.
        int32_t marker = replay_test::markerBefore(t.lines, last.entry);
        replay_test::drawAgain(t.lines, last.entry, last.ret, expected, marker);

        size_t wrong = 0;
        for (LONG y = 0; y < expected.height; ++y) {
            for (LONG x = 0; x < expected.width; ++x) {
                // The framebuffer counts y from the bottom and the picture from the top, hence the
                // turned row. The increment is reached only for a pel that differs, so wrong
                // counts them all while only the first five are printed.
                if (t.png.at(x, expected.height - 1 - y) != expected.rgbAt(x, y) && wrong++ < 5) {
                    ADD_FAILURE() << "pel " << x << "," << y << " is " << std::hex
                                  << t.png.at(x, expected.height - 1 - y) << ", not "
                                  << expected.rgbAt(x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// For the first script this gives 1 + 4 + 1 + 3 + 1 + 4 + 1 + 2 = 17 frames.
size_t framesOf(const std::string& script) {
    // One after start-up, one per timer period, one per other action.
    size_t frames = 1;
    for (const std::string& line : replay_test::splitLines(script)) {
        std::vector<std::string> f = replay_test::fieldsOf(line);
        if (f[0] == "tick") {
            frames += f.size() > 1 ? std::stoul(f[1]) : 1;
        } else if (f[0] != "close" && !f[0].empty()) {
            ++frames;
        }
    }
    return frames;
}

TEST_P(FrameProtocol, PicturesHaveTheClientSizeAndAFramePerIdle) {
    for (const char* script : SCRIPTS) {
        SCOPED_TRACE(script);
        Traced t = replayWithPictures(script);
        // The animation has the client's first size, and the PNG its last.
        EXPECT_EQ(t.gif.width, 492);
        EXPECT_EQ(t.gif.height, 372);
        EXPECT_TRUE(t.gif.loops);
        int totalCs = 0;
        for (const auto& image : t.gif.images) totalCs += image.delayCs;
        // Equal frames share one image, so the number of images says little; the sum of the delays
        // still counts every frame at 5 hundredths of a second. The 17 frames of the first script
        // make 85.
        EXPECT_EQ(totalCs, 5 * static_cast<int>(framesOf(script)));

        std::vector<std::string> sizes =
            replay_test::linesStarting(t.lines, 0, t.lines.size(), "msg WM_SIZE");
        ASSERT_FALSE(sizes.empty());
        // The second message parameter holds the width in its low 16 bits and the height in the
        // high 16. A size of 300 by 200 is 200 * 65536 + 300 = 13107500.
        auto packed = static_cast<uint32_t>(std::stoul(replay_test::fieldsOf(sizes.back())[3]));
        EXPECT_EQ(t.png.width, static_cast<int>(packed & 0xffff));
        EXPECT_EQ(t.png.height, static_cast<int>(packed >> 16));

        // The last frame of the animation is the PNG, lower-left corners
        // together.
        ASSERT_FALSE(t.gif.images.empty());
        const pictures::Picture& canvas = t.gif.images.back().canvas;
        // Only the part both pictures have is compared, with y counted from the bottom in each.
        // When the client ends at 200 by 300, y = 0 is row 371 of the 372-row canvas and row 299
        // of the PNG.
        for (int y = 0; y < std::min(t.png.height, canvas.height); ++y) {
            for (int x = 0; x < std::min(t.png.width, canvas.width); ++x) {
                ASSERT_EQ(canvas.at(x, canvas.height - 1 - y), t.png.at(x, t.png.height - 1 - y))
                    << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, FrameProtocol,
                         testing::Values(Program{"labels", LABELS_STAR_COUNT},
                                         Program{"dots", DOTS_STAR_COUNT}),
                         [](const testing::TestParamInfo<Program>& info) {
                             // The variant is both the --variant argument and the test's name
                             // suffix, so it must keep to the letters and digits gtest takes in a
                             // name.
                             return std::string(info.param.variant);
                         });

}  // namespace
