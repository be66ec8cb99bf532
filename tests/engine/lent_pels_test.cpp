// SPDX-License-Identifier: MIT
// A display may lend the core the client's pels, stored top row first as a
// window system's image is (the Wayland display lends its wl_shm buffer).
// The program, its window made by the shell's own start-up and driven
// through ticks, clicks, mode switches, resizes and an expose, must then show
// exactly the frames it shows in the core's own bottom-row-first pels, which
// hold a palette index a pel where the lent ones hold the colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/start_up.h"
#include "platform/display/virtual/virtual_display.h"
#include "platform/graphics/framebuffer.h"
#include "tests/support/window_driver.h"

namespace {

constexpr int64_t START_UTC = 1700000000;

struct Frame {
    LONG width = 0;
    LONG height = 0;
    std::vector<uint32_t> rows;  // 0x00RRGGBB, bottom row first
    bool operator==(const Frame&) const = default;
};

struct ProgramRun {
    std::vector<Frame> frames;
    bool allLent = true;  // every frame came in lent, top-row-first pels
    int result = 0;
};

// One run of the program under a fixed sequence of input, its frame taken at
// every presentation.
ProgramRun runProgram(bool lend) {
    ProgramRun run;
    dots::WindowDriver driver;
    platform::VirtualDisplay& display = driver.display;
    display.setCalendar(START_UTC, 0);
    if (lend) display.lendPelsTopRowFirst();
    display.setPresentHandler([&run](const platform::Framebuffer& fb) {
        Frame frame{fb.width, fb.height, {}};
        for (LONG y = 0; y < fb.height; ++y) {
            for (LONG x = 0; x < fb.width; ++x) frame.rows.push_back(fb.rgbAt(x, y));
        }
        run.frames.push_back(std::move(frame));
        run.allLent = run.allLent && fb.lentOrigin != nullptr && fb.pels.empty() &&
                      (fb.height < 2 || fb.lentRow(1) < fb.lentRow(0));
    });
    if (!driver.start(dots::StarWindowProc)) return run;
    driver.runUntilIdle();
    driver.tick(4);
    driver.click1(120, 90);
    driver.tick(3);
    driver.resize(300, 200);  // narrower and lower: pels kept, stars pulled in
    driver.tick(2);
    driver.click2(10, 10);  // the other mode
    driver.tick(3);
    driver.resize(640, 480);  // larger again: new pels black
    driver.tick(2);
    driver.expose(RECTL{20, 30, 200, 150});
    driver.tick(2);
    driver.click2(10, 10);
    driver.tick(37);
    driver.close();
    run.result = driver.stop();
    return run;
}

TEST(LentPels, TheProgramShowsTheSameFramesInPelsStoredTopRowFirst) {
    setenv("TZ", "UTC0", 1);
    const ProgramRun own = runProgram(false);
    const ProgramRun lent = runProgram(true);
    unsetenv("TZ");

    EXPECT_EQ(own.result, 1);
    EXPECT_EQ(lent.result, 1);
    EXPECT_TRUE(lent.allLent);
    EXPECT_FALSE(own.allLent);
    ASSERT_GT(own.frames.size(), 50u);
    ASSERT_EQ(lent.frames.size(), own.frames.size());
    for (size_t i = 0; i < own.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_EQ(lent.frames[i].width, own.frames[i].width);
        ASSERT_EQ(lent.frames[i].height, own.frames[i].height);
        ASSERT_TRUE(lent.frames[i] == own.frames[i]);
    }
    // The resizes took effect.
    EXPECT_EQ(own.frames.back().width, 640);
}

}  // namespace
