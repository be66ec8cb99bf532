// SPDX-License-Identifier: MIT
// The random stream: the fixed streams from state 1 and from seed 0, the
// reseed, and the range of results whatever the state.
#include "engine/random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace VARIANT_NS {
namespace {

using Stream = std::array<LONG, 10>;

Stream drawTen() {
    Stream out{};
    for (LONG& r : out) {
        r = nextRandom();
    }
    return out;
}

// The state is held per thread, so a new thread sees the state that no seed
// has touched, whatever the other tests of this process did.
TEST(RandomSource, StreamBeforeAnySeeding) {
    Stream drawn{};
    std::thread fresh([&drawn] { drawn = drawTen(); });
    fresh.join();
    Stream expected{16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    EXPECT_EQ(drawn, expected);
}

TEST(RandomSource, StreamAfterSeedZeroStartsOneStepPastTheSeed) {
    seedRandom(0);
    Stream expected{0, 21468, 9988, 22117, 3498, 16927, 16045, 19741, 12122, 8410};
    EXPECT_EQ(drawTen(), expected);
}

TEST(RandomSource, ReseedingWithTheSameValueRepeatsTheStream) {
    const ULONG seeds[] = {0u, 1u, 1700000000u, 0xFFFFFFFFu};
    for (ULONG seed : seeds) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        Stream first = drawTen();
        nextRandom();  // move on, so the reseed must really reset the state
        seedRandom(seed);
        EXPECT_EQ(drawTen(), first);
    }
}

// These seeds make the next state 0x7FFF0000 and 0xFFFF0000: bits 16 to 30
// all set, bit 31 clear in one and set in the other. Bit 31 must never show.
TEST(RandomSource, BitThirtyOneOfTheStateNeverReachesTheResult) {
    struct Case {
        const char* name;
        ULONG seed;
    };
    const Case cases[] = {{"next state 0x7FFF0000", 0x9112A683u},
                          {"next state 0xFFFF0000", 0x1112A683u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seedRandom(c.seed);
        EXPECT_EQ(nextRandom(), 32767);
    }
}

TEST(RandomSource, ResultsStayInRangeThroughTheWrapOfTheState) {
    // All-ones is the largest state; the stream runs on through the wrap.
    const ULONG seeds[] = {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu};
    for (ULONG seed : seeds) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        bool sawHighHalf = false;
        for (int i = 0; i < 100000; ++i) {
            LONG r = nextRandom();
            ASSERT_GE(r, 0);
            ASSERT_LE(r, 32767);
            sawHighHalf = sawHighHalf || r >= 16384;
        }
        // A result masked to fewer than 15 bits would never reach the top half.
        EXPECT_TRUE(sawHighHalf);
    }
}

}  // namespace
}  // namespace VARIANT_NS
