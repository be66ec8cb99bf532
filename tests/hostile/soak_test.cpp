// SPDX-License-Identifier: MIT
// A long run of the program on the virtual display: ticks with clicks
// anywhere (the far corner included), mode switches, resizes down to nothing
// and up to 65535 x 65535, and paints, in a fixed pattern. The field stays
// sound after every message and each timer period gives exactly one
// WM_TIMER. QUORVEL_SOAK_TICKS sets the length (bench/soak runs it long).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "tests/hostile/program_session.h"

namespace VARIANT_NS {
namespace {

constexpr uint64_t DEFAULT_TICKS = 20000;

uint64_t soakTicks() {
    const char* text = std::getenv("QUORVEL_SOAK_TICKS");
    if (text == nullptr || *text == '\0') return DEFAULT_TICKS;
    return std::strtoull(text, nullptr, 10);
}

struct Size {
    LONG cx;
    LONG cy;
};

const Size SIZES[] = {{492, 372}, {0, 0},      {1, 1},    {65535, 65535},
                      {300, 700}, {1010, 754}, {2, 65535}};
const POINTL CLICKS[] = {{246, 186}, {0, 0}, {65535, 65535}, {491, 0}, {10, 371}, {65535, 0}};

using Soak = ProgramSession;

TEST_F(Soak, PatternOfClicksModesResizesAndPaints) {
    const uint64_t ticks = soakTicks();
    uint64_t clicks = 0, switches = 0, resizes = 0, paints = 0;
    for (uint64_t t = 1; t <= ticks; ++t) {
        tick(1);
        if (t % 97 == 0) {
            const POINTL& p = CLICKS[clicks++ % (sizeof CLICKS / sizeof CLICKS[0])];
            click1(p.x, p.y);
        }
        if (t % 389 == 0) {
            click2(0, 0);
            ++switches;
        }
        if (t % 613 == 0) {
            const Size& s = SIZES[resizes++ % (sizeof SIZES / sizeof SIZES[0])];
            resize(s.cx, s.cy);
        }
        if (t % 1201 == 0) {
            LONG at = static_cast<LONG>(paints++ % 400);
            expose(RECTL{at, at / 2, at + 120, at / 2 + 90});
        }
        if (faultCount != 0) break;
    }
    EXPECT_EQ(faultCount, 0) << firstFault;
    EXPECT_EQ(dispatchedCount(WM_TIMER), ticks);
    EXPECT_EQ(alternateMode, static_cast<BOOL>(switches % 2));
    EXPECT_TRUE(platform::timerRunning(client, 0));
}

}  // namespace
}  // namespace VARIANT_NS
