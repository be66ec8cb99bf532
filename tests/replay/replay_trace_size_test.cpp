// SPDX-License-Identifier: MIT
// The trace bytes a frame that the script's limits count with are at least
// what each program writes, whatever the script makes it draw.
#include <gtest/gtest.h>

#include <string>

#include "tests/replay/replay_process.h"
#include "tools/replay/variants.h"

namespace {

// Runs each script on both variants with the trace sent to standard output, and compares the size
// of the whole trace with the script's frame count times the variant's bytes per frame. The
// scripts cover long timer runs, the largest client, repeated clicks and repeated full paints. A
// frame count has to be kept in step with its script's text by hand, since one set too high would
// loosen the limit.
TEST(TraceSize, NoFrameWritesMoreThanTheLimitsCountWith) {
    struct Script {
        const char* name;
        std::string text;
        int frames;  // the start, each timer period, each other action
    };
    std::string clicks;
    std::string paints;
    for (int i = 0; i < 100; ++i) {
        clicks += i % 2 == 0 ? "click1 32767 32767\n" : "click1 1 1\n";
        paints += "paint 0 0 65535 65535\n";
    }
    // For example, the 202 frames of the largest client are the start, the size line and 200 timer
    // periods.
    const Script scripts[] = {
        {"streaks", "tick 200\n", 201},
        {"the alternate mode", "click2 0 0\ntick 200\n", 202},
        {"the largest client", "size 65535 65535\ntick 200\n", 202},
        {"the largest client in the alternate mode", "size 65535 65535\nclick2 0 0\ntick 200\n",
         203},
        {"the marker switched and the stars pulled far and near", "size 65535 65535\n" + clicks,
         102},
        {"the whole client painted again and again", "size 65535 65535\nclick2 0 0\n" + paints,
         103},
    };
    struct Variant {
        const char* name;
        uint64_t bytesPerFrame;
    };
    const Variant variants[] = {{"labels", replay::LABELS_TRACE_BYTES_PER_FRAME},
                                {"dots", replay::DOTS_TRACE_BYTES_PER_FRAME}};
    for (const Variant& v : variants) {
        for (const Script& s : scripts) {
            replay_test::Run run = replay_test::runReplay(
                {"--variant", v.name, "--seed", "3", "--trace", "-"}, s.text);
            ASSERT_EQ(run.status, 1) << v.name << ", " << s.name << ": " << run.err;
            // The division in the message rounds down, so a trace slightly over can show the limit
            // itself.
            EXPECT_LE(run.out.size(), s.frames * v.bytesPerFrame)
                << v.name << ", " << s.name << ": " << run.out.size() / s.frames << " a frame";
        }
    }
}

}  // namespace
