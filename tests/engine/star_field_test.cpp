// SPDX-License-Identifier: MIT
// The star field: the draws of birth and rebirth and their order, the edge
// test of a step, recentring and resizing.
#include "engine/star_field.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/random_source.h"
#include "tests/engine/random_draws.h"

namespace VARIANT_NS {
namespace {

// Mirrors how a draw becomes a speed: the last decimal digit plus one, so 1 to 10 and not 0. For
// example 8177 gives 8 and 842 gives 3.
LONG speedOf(LONG r) {
    return r % 10 + 1;
}
// An odd draw gives +1 and an even one -1, so 0 counts as even and gives -1.
LONG signOf(LONG r) {
    return r % 2 != 0 ? 1 : -1;
}

bool samePoint(const POINTL& a, const POINTL& b) {
    return a.x == b.x && a.y == b.y;
}

// Each star owns two neighbouring entries of points, tail at the even index and head at the odd
// one: star 3 uses points[6] and points[7]. Both helpers return references, so tests place stars
// through them as well as read them.
POINTL& tail(LONG k) {
    return starField.points[2 * k];
}
POINTL& head(LONG k) {
    return starField.points[2 * k + 1];
}
// Speeds and signs are paired the same way, x at 2 * k and y at 2 * k + 1. Speed is a magnitude
// and the sign gives its direction, so speed 2 with sign -1 is -2.
POINTL velocity(LONG k) {
    return {starField.signs[2 * k] * starField.speeds[2 * k],
            starField.signs[2 * k + 1] * starField.speeds[2 * k + 1]};
}

// A field with a known layout: client 100 x 80, origin (40, 30), every star
// at rest inside with tail (20, 20), head (21, 22) and velocity (+3, -2).
class StarFieldTest : public ::testing::Test {
protected:
    static constexpr LONG CX = 100;
    static constexpr LONG CY = 80;
    // Away from the centre (50, 40), so a star reborn at the centre instead of at the origin would
    // show.
    static constexpr POINTL ORIGIN = {40, 30};

    // Rewrites the shared starField completely for size, origin, points and velocities. The
    // table-driven tests call it again before each case, because the case before has moved the
    // stars.
    void SetUp() override {
        starField.clientSize = {CX, CY};
        starField.origin = ORIGIN;
        for (LONG k = 0; k < STAR_COUNT; ++k) {
            tail(k) = {20, 20};
            head(k) = {21, 22};
            starField.speeds[2 * k] = 3;
            starField.signs[2 * k] = 1;
            starField.speeds[2 * k + 1] = 2;
            starField.signs[2 * k + 1] = -1;
        }
    }
};

// Seed 18 gives the draws 8177, 842, 12251, 4826: as r = 7, 12, 3, 8 they
// give speeds 8 and 3, then an odd and an even draw.
constexpr ULONG SEED_8_3_ODD_EVEN = 18;

TEST(InitField, ProvisionalSizeOriginAndStartingLine) {
    seedRandom(1);
    initField();
    EXPECT_EQ(starField.clientSize.cx, 500);
    EXPECT_EQ(starField.clientSize.cy, 400);
    EXPECT_TRUE(samePoint(starField.origin, {250, 200}));
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(samePoint(tail(k), {0, 0}));
        // The head starts at the origin, half of 500 x 400, while the tail is at (0, 0), so the
        // first streak of each star runs from the corner to the origin.
        EXPECT_TRUE(samePoint(head(k), {250, 200}));
    }
}

TEST(InitField, DrawsXSpeedYSpeedXSignYSignStarAfterStar) {
    seedRandom(SEED_8_3_ODD_EVEN);
    initField();
    // Draws 8177 and 842 give speeds 8 and 3; then 12251 is odd, so x is positive, and 4826 is
    // even, so y is negative.
    EXPECT_EQ(velocity(0).x, 8);
    EXPECT_EQ(velocity(0).y, -3);

    const ULONG seed = 1700000000u;
    // One draw more than the stars need, kept to check below where the stream stands afterwards.
    // Predicting moves the generator, hence the second seeding before initField.
    std::vector<LONG> r = drawsAfter(seed, 4 * STAR_COUNT + 1);
    seedRandom(seed);
    initField();
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(starField.speeds[2 * k], speedOf(r[4 * k]));
        EXPECT_EQ(starField.speeds[2 * k + 1], speedOf(r[4 * k + 1]));
        EXPECT_EQ(starField.signs[2 * k], signOf(r[4 * k + 2]));
        EXPECT_EQ(starField.signs[2 * k + 1], signOf(r[4 * k + 3]));
    }
    // Exactly four draws per star: the stream goes on where they stopped.
    EXPECT_EQ(nextRandom(), r[4 * STAR_COUNT]);
}

TEST(InitField, ExtremeDrawsGiveSpeedsAndSignsAtTheirBounds) {
    struct Case {
        const char* name;
        ULONG seed;
        LONG speedX;  // from the first draw
        LONG signX;   // from the third draw
    };
    // The largest draw, 32767, ends in 7 and so gives speed 8, not 10. The last two rows aim at
    // the third draw, the x sign; their first draws, 3121 and 30296, give speeds 2 and 7.
    const Case cases[] = {
        {"first draw 0: speed 1", 0u, 1, -1},
        {"first draw 32767: speed 8", 0x9112A683u, 8, 1},
        {"third draw 0: sign -1", 0x04CBFD3Du, speedOf(3121), -1},
        {"third draw 32767: sign +1", 0x332EFD3Du, speedOf(30296), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seedRandom(c.seed);
        initField();
        EXPECT_EQ(starField.speeds[0], c.speedX);
        EXPECT_EQ(starField.signs[0], c.signX);
    }
}

// Rebirth uses the draws in another order than initField: y speed, x speed, y sign, x sign. The
// same seed that gives (8, -3) at birth therefore gives (-3, 8) here.
TEST_F(StarFieldTest, RespawnDrawsTheYEntryOfEachPairFirst) {
    // The last star, so the highest indices of each array are exercised.
    const LONG k = STAR_COUNT - 1;
    head(k) = {-5, 90};
    seedRandom(SEED_8_3_ODD_EVEN);
    respawnStar(k);
    EXPECT_EQ(starField.speeds[2 * k + 1], 8);
    EXPECT_EQ(starField.speeds[2 * k], 3);
    EXPECT_EQ(starField.signs[2 * k + 1], 1);
    EXPECT_EQ(starField.signs[2 * k], -1);
    EXPECT_EQ(velocity(k).x, -3);
    EXPECT_EQ(velocity(k).y, 8);
    EXPECT_TRUE(samePoint(tail(k), ORIGIN));
    EXPECT_TRUE(samePoint(head(k), ORIGIN));
    // The other stars are untouched.
    EXPECT_EQ(velocity(0).x, 3);
    EXPECT_EQ(velocity(0).y, -2);
}

struct EdgeCase {
    const char* name;
    POINTL head;
    // Whether the tick puts the star back at the origin with a new velocity, or moves it on by
    // (+3, -2).
    bool respawned;
};

// The client is 100 x 80; a head on an edge, x = 100 or y = 80 included,
// counts as inside and moves on.
const EdgeCase EDGE_CASES[] = {
    {"left edge", {0, 40}, false},
    {"bottom edge", {50, 0}, false},
    {"right edge x = cx", {100, 40}, false},
    {"top edge y = cy", {50, 80}, false},
    {"lower-left corner", {0, 0}, false},
    {"upper-right corner", {100, 80}, false},
    {"one left of the left edge", {-1, 40}, true},
    {"one below the bottom edge", {50, -1}, true},
    {"one beyond x = cx", {101, 40}, true},
    {"one beyond y = cy", {50, 81}, true},
    {"ten beyond a corner", {-10, 90}, true},
};

TEST_F(StarFieldTest, AdvanceMovesHeadsOnEdgesAndRespawnsHeadsOutside) {
    const LONG k = 1;
    const ULONG seed = 12345;
    // All other stars are inside and draw nothing, so these four are exactly the draws star k uses
    // if it is reborn.
    std::vector<LONG> r = drawsAfter(seed, 4);
    for (const EdgeCase& c : EDGE_CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        head(k) = c.head;
        seedRandom(seed);
        advanceField();
        if (c.respawned) {
            EXPECT_TRUE(samePoint(tail(k), ORIGIN));
            EXPECT_TRUE(samePoint(head(k), ORIGIN));
            EXPECT_EQ(starField.speeds[2 * k + 1], speedOf(r[0]));
            EXPECT_EQ(starField.speeds[2 * k], speedOf(r[1]));
            EXPECT_EQ(starField.signs[2 * k + 1], signOf(r[2]));
            EXPECT_EQ(starField.signs[2 * k], signOf(r[3]));
        } else {
            EXPECT_TRUE(samePoint(tail(k), c.head));
            // The edge test looks at the head before the step, not after it: from (100, 40) the
            // head goes on to (103, 38), outside the client.
            EXPECT_TRUE(samePoint(head(k), {c.head.x + 3, c.head.y - 2}));
            // A star that moves on makes no draw.
            EXPECT_EQ(nextRandom(), r[0]);
        }
    }
}

TEST_F(StarFieldTest, AHeadSteppingOutIsShownOnceThenRespawnedThenLeavesTheOrigin) {
    const LONG k = 2;
    head(k) = {98, 50};  // moves by (+3, -2) to (101, 48), beyond the right edge
    advanceField();
    EXPECT_TRUE(samePoint(tail(k), {98, 50}));
    EXPECT_TRUE(samePoint(head(k), {101, 48}));  // the frame shows it outside once

    advanceField();
    EXPECT_TRUE(samePoint(tail(k), ORIGIN));
    EXPECT_TRUE(samePoint(head(k), ORIGIN));  // a streak of length 0 at the origin
    // Read only now, because the rebirth has just replaced the velocity (+3, -2) by a drawn one.
    POINTL v = velocity(k);

    advanceField();
    EXPECT_TRUE(samePoint(tail(k), ORIGIN));
    EXPECT_TRUE(samePoint(head(k), {ORIGIN.x + v.x, ORIGIN.y + v.y}));
}

TEST_F(StarFieldTest, StarsRespawnInStarOrderAndTailsAreCopiedFirst) {
    const LONG first = 3;
    const LONG second = STAR_COUNT - 2;
    head(first) = {-1, 10};
    head(second) = {10, 81};
    const ULONG seed = 99;
    // Four draws for each of the two stars outside: r[0] to r[3] belong to the lower index, r[4]
    // to r[7] to the higher. Within each group the first is the y speed and the last the x sign.
    std::vector<LONG> r = drawsAfter(seed, 8);
    seedRandom(seed);
    advanceField();
    EXPECT_EQ(starField.speeds[2 * first + 1], speedOf(r[0]));
    EXPECT_EQ(starField.signs[2 * first], signOf(r[3]));
    EXPECT_EQ(starField.speeds[2 * second + 1], speedOf(r[4]));
    EXPECT_EQ(starField.signs[2 * second], signOf(r[7]));
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        if (k != first && k != second) {
            SCOPED_TRACE(k);
            // The old head (21, 22) has become the tail, and the head has gone one step on to (24,
            // 20).
            EXPECT_TRUE(samePoint(tail(k), {21, 22}));
            EXPECT_TRUE(samePoint(head(k), {24, 20}));
        }
    }
}

TEST_F(StarFieldTest, RecenterPullsEveryStarAndKeepsVelocities) {
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        // A different head for each star, so that a tail copied from the wrong star is noticed.
        head(k) = {k, 2 * k};
        starField.speeds[2 * k] = 1 + k % 10;
        starField.signs[2 * k + 1] = k % 2 != 0 ? 1 : -1;
    }
    // A copy of the whole field, since recenterField overwrites the heads that the tails are
    // compared with.
    StarField before = starField;
    const ULONG seed = 7;
    const LONG firstDraw = drawsAfter(seed, 1)[0];
    seedRandom(seed);
    recenterField(70, 5);
    EXPECT_TRUE(samePoint(starField.origin, {70, 5}));
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(samePoint(tail(k), before.points[2 * k + 1]));
        EXPECT_TRUE(samePoint(head(k), {70, 5}));
        EXPECT_EQ(starField.speeds[2 * k], before.speeds[2 * k]);
        EXPECT_EQ(starField.speeds[2 * k + 1], before.speeds[2 * k + 1]);
        EXPECT_EQ(starField.signs[2 * k], before.signs[2 * k]);
        EXPECT_EQ(starField.signs[2 * k + 1], before.signs[2 * k + 1]);
    }
    EXPECT_EQ(nextRandom(), firstDraw);  // no draw was made

    // At the next tick each star leaves the new origin with its old velocity.
    advanceField();
    // Star 4 has speed 5 to the right and 2 downwards, so its head goes from (70, 5) to (75, 3).
    EXPECT_TRUE(samePoint(head(4), {70 + velocity(4).x, 5 + velocity(4).y}));
}

// An axis changes only when its new size is less than the origin's coordinate. The origin then
// goes to half the size, rounded down, and every head takes that coordinate: width 31 is below 40,
// so x becomes 15, even for a head at 21 that would still fit.
struct ResizeCase {
    const char* name;
    SIZEL size;
    POINTL origin;  // expected afterwards
    POINTL head;    // expected afterwards, every head
};

// Before each case: origin (40, 30), every head at (21, 22), every tail at (20, 20).
const ResizeCase RESIZE_CASES[] = {
    {"x axis shrinks past the origin", {31, 80}, {15, 30}, {15, 22}},
    {"y axis shrinks past the origin", {100, 29}, {40, 14}, {21, 14}},
    {"both axes shrink", {39, 29}, {19, 14}, {19, 14}},
    {"to 0 x 0", {0, 0}, {0, 0}, {0, 0}},
    {"odd size halves downwards", {33, 25}, {16, 12}, {16, 12}},
    {"origin exactly on both edges", {40, 30}, {40, 30}, {21, 22}},
    {"origin on the x edge, y shrinks", {40, 9}, {40, 4}, {21, 4}},
    {"growing moves nothing", {1000, 800}, {40, 30}, {21, 22}},
};

TEST_F(StarFieldTest, ResizeMovesTheOriginAndHeadsOnlyOnAxesThatShrankPastTheOrigin) {
    for (const ResizeCase& c : RESIZE_CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        resizeField(c.size.cx, c.size.cy);
        EXPECT_EQ(starField.clientSize.cx, c.size.cx);
        EXPECT_EQ(starField.clientSize.cy, c.size.cy);
        EXPECT_TRUE(samePoint(starField.origin, c.origin));
        for (LONG k = 0; k < STAR_COUNT; ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(samePoint(head(k), c.head));
            // Tails stay where they were, even when they now lie outside the client.
            EXPECT_TRUE(samePoint(tail(k), {20, 20}));
        }
    }
}

TEST_F(StarFieldTest, HeadsLeftOutsideByAResizeAreRespawnedAtTheNextTick) {
    // The origin stays inside a 50 x 40 client; heads beyond it stay put.
    head(0) = {60, 10};
    // Star 0 is beyond the new width and star 1 beyond the new height, so each axis is tested by
    // itself.
    head(1) = {10, 45};
    resizeField(50, 40);
    EXPECT_TRUE(samePoint(head(0), {60, 10}));
    EXPECT_TRUE(samePoint(head(1), {10, 45}));
    advanceField();
    EXPECT_TRUE(samePoint(head(0), ORIGIN));
    EXPECT_TRUE(samePoint(head(1), ORIGIN));
    EXPECT_TRUE(samePoint(head(2), {24, 20}));
}

TEST_F(StarFieldTest, AfterResizeToZeroStarsAlternateBetweenOneStepOutAndRespawn) {
    // Both sizes are below the origin (40, 30), so the origin and all heads go to (0, 0), the only
    // point that still counts as inside.
    resizeField(0, 0);
    for (int tick = 0; tick < 6; ++tick) {
        SCOPED_TRACE(tick);
        advanceField();
        for (LONG k = 0; k < STAR_COUNT; ++k) {
            SCOPED_TRACE(k);
            // On even ticks the stars only move, so this is still the velocity of the step just
            // made. On odd ticks it has just been redrawn and serves the next step.
            POINTL v = velocity(k);
            if (tick % 2 == 0) {
                // From (0, 0), which is on the edge, one step never stays inside.
                EXPECT_TRUE(samePoint(head(k), v));
                // Holds because a speed is at least 1 on both axes, which also puts the head
                // outside and makes the next tick a rebirth.
                EXPECT_FALSE(head(k).x == 0 && head(k).y == 0);
            } else {
                EXPECT_TRUE(samePoint(head(k), {0, 0}));
                EXPECT_TRUE(samePoint(tail(k), {0, 0}));
            }
        }
    }
}

}  // namespace
}  // namespace VARIANT_NS
