// SPDX-License-Identifier: MIT
// quorvel-labels through quorvel-replay: the numbered labels, and the marker
// that every press of button 1 switches, in either mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/replay/replay_process.h"
#include "tests/replay/trace_reading.h"

namespace {

using replay_test::Handler;
using replay_test::handlersOf;

// Replays scripts for the labels program and checks the order and the arguments of its drawing
// calls in the trace. pressAt builds the message line of a press, which handlersOf uses to find
// what the program did in answer to it. The tests then look at three things: when the marker
// changes, what a label pass writes, and where the labels stand right after a press. They read
// only trace lines and no picture.
std::string pressAt(uint32_t x, uint32_t y) {
    return "msg WM_BUTTON1DOWN " + std::to_string(x | (y << 16)) + " 0";
}

std::vector<std::string> traceOf(const std::string& script) {
    // The seed is fixed, so a failing trace can be produced again.
    replay_test::Run run =
        replay_test::runReplay({"--variant", "labels", "--seed", "3", "--trace", "-"}, script);
    // EXPECT, because a function that returns a value cannot use a fatal assertion. After a
    // failure the lines are still returned, and the tests check sizes before they index.
    EXPECT_EQ(run.status, 1) << run.err;
    return run.outLines();
}

TEST(LabelsReplay, EveryPressSwitchesTheMarkerAfterTheErase) {
    // Presses in streak mode, then in the alternate mode, then in streak
    // mode again.
    std::vector<std::string> lines = traceOf(
        "tick 2\nclick1 100 100\ntick 2\nclick1 110 100\nclick2 0 0\ntick 3\nclick1 200 150\n"
        "tick 2\nclick1 300 200\ntick\nclick2 0 0\nclick1 50 50\ntick\n");
    std::vector<std::string> markers =
        replay_test::linesStarting(lines, 0, lines.size(), "GpiSetMarker");
    // Six settings for five presses: the loop below finds one inside each press, and click2 adds
    // none.
    std::vector<std::string> expected = {"GpiSetMarker 10", "GpiSetMarker 1",  "GpiSetMarker 10",
                                         "GpiSetMarker 1",  "GpiSetMarker 10", "GpiSetMarker 1"};
    EXPECT_EQ(markers, expected);

    // The points all differ, so each message line is found exactly once.
    const uint32_t presses[][2] = {{100, 100}, {110, 100}, {200, 150}, {300, 200}, {50, 50}};
    for (const auto& p : presses) {
        SCOPED_TRACE(pressAt(p[0], p[1]));
        std::vector<Handler> found = handlersOf(lines, pressAt(p[0], p[1]));
        ASSERT_EQ(found.size(), 1u);
        size_t at = found[0].entry;
        // Erase with the old marker, switch, then post the draw.
        ASSERT_EQ(lines[at + 1], "WinSendMsg WM_USER+1 0 0");
        // The erase is sent and runs inside the press, so the lines that follow it are reached
        // from its return. Switching the marker before that point would erase with the wrong
        // symbol and leave parts of the old one.
        size_t eraseRet = replay_test::matchingRet(lines, at + 2);
        EXPECT_TRUE(lines[eraseRet + 1].starts_with("GpiSetMarker ")) << lines[eraseRet + 1];
        EXPECT_EQ(lines[eraseRet + 2], "WinPostMsg WM_USER+2 0 0");
        EXPECT_EQ(lines[eraseRet + 3], "ret 0");
    }
}

TEST(LabelsReplay, AlternateModeWritesOneToFifteenWithAMarkerOnEach) {
    std::vector<std::string> lines = traceOf("tick 2\nclick2 0 0\ntick 3\nclick1 40 30\ntick 2\n");
    size_t passes = 0;
    // Erases and draws are held to the same rules, since an erase writes the same labels again.
    for (const char* pass : {"msg WM_USER+1 0 0", "msg WM_USER+2 0 0"}) {
        for (const Handler& h : handlersOf(lines, pass)) {
            if (replay_test::linesStarting(lines, h.entry, h.ret, "GpiCharStringAt").empty()) {
                continue;  // a streak pass
            }
            ++passes;
            SCOPED_TRACE("pass at trace line " + std::to_string(h.entry + 1));
            EXPECT_TRUE(replay_test::linesStarting(lines, h.entry, h.ret, "GpiLine").empty());
            EXPECT_TRUE(replay_test::linesStarting(lines, h.entry, h.ret, "GpiSetPel").empty());
            int label = 0;
            // The labels must come in order, because the count of those seen so far is the number
            // expected next.
            for (size_t i = h.entry; i < h.ret; ++i) {
                if (!lines[i].starts_with("GpiCharStringAt ")) continue;
                ++label;
                std::vector<std::string> f = replay_test::fieldsOf(lines[i]);
                ASSERT_EQ(f.size(), 5u) << lines[i];
                std::string text = std::to_string(label);
                // Fields 1 and 2 are the point, 3 the length and 4 the text: label 12 must have
                // length 2 and text "12".
                EXPECT_EQ(f[3], std::to_string(text.size())) << lines[i];
                EXPECT_EQ(f[4], text) << lines[i];
                // The marker stands on the label's point.
                EXPECT_EQ(lines[i + 1], "GpiMarker " + f[1] + " " + f[2]);
            }
            EXPECT_EQ(label, LABELS_STAR_COUNT);
        }
    }
    // Streak passes are skipped above, so this makes sure that enough label passes were really
    // checked.
    EXPECT_GE(passes, 10u);
}

TEST(LabelsReplay, RightAfterAPressLabelsStandOnTheOldHeads) {
    // The switch to the alternate mode erases the streaks, which shows
    // where the heads are; the press then makes those heads the tails.
    std::vector<std::string> lines = traceOf("tick 4\nclick2 0 0\nclick1 60 70\n");
    std::vector<Handler> switches = handlersOf(lines, "msg WM_BUTTON2DOWN 0 0");
    std::vector<Handler> press = handlersOf(lines, pressAt(60, 70));
    std::vector<Handler> draws = handlersOf(lines, "msg WM_USER+2 0 0");
    ASSERT_EQ(switches.size(), 1u);
    ASSERT_EQ(press.size(), 1u);
    // The draw compared below must be the one the press posted, not an earlier one.
    ASSERT_GT(draws.back().entry, press[0].ret);
    // The range of the button 2 press takes in the erase sent from it, whose GpiLine calls end at
    // the heads.
    std::vector<std::string> heads =
        replay_test::linesStarting(lines, switches[0].entry, switches[0].ret, "GpiLine");
    std::vector<std::string> labels =
        replay_test::linesStarting(lines, draws.back().entry, draws.back().ret, "GpiCharStringAt");
    // Both sizes are checked first, since the loop reads both lists by index.
    ASSERT_EQ(heads.size(), size_t{LABELS_STAR_COUNT});
    ASSERT_EQ(labels.size(), size_t{LABELS_STAR_COUNT});
    for (size_t k = 0; k < LABELS_STAR_COUNT; ++k) {
        std::vector<std::string> head = replay_test::fieldsOf(heads[k]);
        std::vector<std::string> label = replay_test::fieldsOf(labels[k]);
        // Stars are drawn in the same order in both modes, so entry k is the same star in both
        // lists.
        EXPECT_EQ(label[1] + " " + label[2], head[1] + " " + head[2]) << "star " << k;
    }
}

}  // namespace
