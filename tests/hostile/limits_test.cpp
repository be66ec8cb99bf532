// SPDX-License-Identifier: MIT
// The program at the limits of what the window system can give it: clients
// of no pels, one pel and 65535 x 65535 pels, a click at 65535 65535, and
// paint rectangles larger than the client, inverted or far off it. Nothing
// crashes, the field stays sound after every message, and pels exist only
// for the part of the client that lies on the desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>

#include "platform/graphics/palette.h"
#include "tests/hostile/program_session.h"
#include "tests/support/test_allocator.h"

namespace VARIANT_NS {
namespace {

using platform::VirtualDisplay;

struct ClientSize {
    const char* name;
    LONG cx;
    LONG cy;
};

void PrintTo(const ClientSize& size, std::ostream* out) {
    *out << size.cx << " x " << size.cy;
}

class ClientSizeLimits : public ProgramSession, public ::testing::WithParamInterface<ClientSize> {};

// The pels a client of this size has: the part from its corner to the
// desktop's right and top edges.
SIZEL visiblePart(LONG cx, LONG cy) {
    return {std::min<LONG>(cx, VirtualDisplay::DESKTOP_CX - ProgramSession::CLIENT_LEFT),
            std::min<LONG>(cy, VirtualDisplay::DESKTOP_CY - ProgramSession::CLIENT_BOTTOM)};
}

TEST_P(ClientSizeLimits, PelsOnlyOnTheDesktopAndTheFieldStaysSound) {
    const ClientSize size = GetParam();
    const SIZEL visible = visiblePart(size.cx, size.cy);
    // The core's own pels, a byte each.
    const uint64_t visibleBytes = static_cast<uint64_t>(visible.cx) * visible.cy;

    test_allocator::resetAllocationCount();
    {
        test_allocator::CountedStretch stretch;
        resize(size.cx, size.cy);
    }
    test_allocator::AllocationCount count = test_allocator::countedAllocations();

    SIZEL reported = platform::clientWindowSize(client);
    EXPECT_EQ(reported.cx, size.cx);
    EXPECT_EQ(reported.cy, size.cy);
    EXPECT_EQ(starField.clientSize.cx, size.cx);
    EXPECT_EQ(starField.clientSize.cy, size.cy);
    const platform::Framebuffer& fb = pels();
    EXPECT_EQ(fb.width, visible.cx);
    EXPECT_EQ(fb.height, visible.cy);
    EXPECT_EQ(fb.pels.size(), static_cast<size_t>(visible.cx) * visible.cy);
    // The new framebuffer and little else: never the client's full size.
    EXPECT_GE(count.largest, visibleBytes);
    EXPECT_LE(count.largest, visibleBytes + 4096);
    EXPECT_LE(count.bytes, visibleBytes + 64 * 1024);

    // Animate in both modes, with clicks at the corners and beyond.
    tick(30);
    click1(size.cx, size.cy);
    tick(30);
    click2(0, 0);
    tick(30);
    click1(65535, 65535);
    tick(5);
    click1(0, 0);
    tick(30);
    expose(RECTL{0, 0, size.cx, size.cy});
    tick(5);
    EXPECT_EQ(faultCount, 0) << firstFault;
    EXPECT_EQ(dispatchedCount(WM_TIMER), 130u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ClientSizeLimits,
                         ::testing::Values(ClientSize{"None", 0, 0}, ClientSize{"OnePel", 1, 1},
                                           ClientSize{"Largest", 65535, 65535},
                                           ClientSize{"WideAndFlat", 65535, 0},
                                           ClientSize{"OnePelWide", 1, 65535},
                                           ClientSize{"OnTheDesktopEdge", 1010, 754}),
                         [](const auto& info) { return std::string(info.param.name); });

using Limits = ProgramSession;

// The origin at the far corner of the pointer's range: every star is pulled
// there, drawn toward it and reborn there, far off the client, so once the
// first tick has erased the streaks toward it nothing is left on screen.
TEST_F(Limits, ClickAtTheFarCornerLeavesNoPelBehind) {
    tick(3);
    click1(65535, 65535);
    EXPECT_EQ(starField.origin.x, 65535);
    EXPECT_EQ(starField.origin.y, 65535);
    tick(1);
    for (LONG k = 0; k < STAR_COUNT; ++k) {
        SCOPED_TRACE(k);
        for (LONG p = 2 * k; p <= 2 * k + 1; ++p) {
            EXPECT_EQ(starField.points[p].x, 65535);
            EXPECT_EQ(starField.points[p].y, 65535);
        }
    }
    const platform::Framebuffer& fb = pels();
    EXPECT_TRUE(std::all_of(fb.pels.begin(), fb.pels.end(), [](uint32_t p) { return p == 0; }));
    tick(20);
    click2(0, 0);
    tick(20);
    EXPECT_EQ(faultCount, 0) << firstFault;
}

// The largest client with the origin at its far corner: heads step up to 10
// pels beyond 65535 and no further.
TEST_F(Limits, LargestClientWithTheOriginAtItsFarCorner) {
    resize(65535, 65535);
    click1(65535, 65535);
    LONG highest = 0;
    for (int i = 0; i < 40; ++i) {
        tick(1);
        for (LONG p = 0; p < POINT_COUNT; ++p) {
            highest = std::max({highest, starField.points[p].x, starField.points[p].y});
        }
    }
    EXPECT_GT(highest, 65535);
    EXPECT_LE(highest, 65545);
    EXPECT_EQ(faultCount, 0) << firstFault;
}

constexpr LONG LONG_LOW = std::numeric_limits<LONG>::min();
constexpr LONG LONG_HIGH = std::numeric_limits<LONG>::max();

struct PaintCase {
    const char* name;
    RECTL rect;
};

void PrintTo(const PaintCase& paint, std::ostream* out) {
    *out << "{" << paint.rect.xLeft << ", " << paint.rect.yBottom << ", " << paint.rect.xRight
         << ", " << paint.rect.yTop << "}";
}

class PaintRectangleLimits : public ProgramSession,
                             public ::testing::WithParamInterface<PaintCase> {};

// A colour that no figure and no fill uses: the palette's pale grey.
constexpr uint8_t UNTOUCHED_INDEX = 16;
constexpr uint32_t UNTOUCHED = platform::PALETTE[UNTOUCHED_INDEX];

// What is uncovered is filled only where it lies on the client, and only a
// rectangle with pels on the client is painted at all.
TEST_P(PaintRectangleLimits, FillsOnlyThePartOnTheClient) {
    const RECTL rect = GetParam().rect;
    tick(2);
    platform::Framebuffer& fb = writablePels();
    std::fill(fb.pels.begin(), fb.pels.end(), UNTOUCHED_INDEX);
    const uint64_t paintsBefore = dispatchedCount(WM_PAINT);

    expose(rect);

    const SIZEL size = platform::clientWindowSize(client);
    const RECTL on{std::max<LONG>(rect.xLeft, 0), std::max<LONG>(rect.yBottom, 0),
                   std::min<LONG>(rect.xRight, size.cx), std::min<LONG>(rect.yTop, size.cy)};
    const bool hasPels = on.xLeft < on.xRight && on.yBottom < on.yTop;
    EXPECT_EQ(dispatchedCount(WM_PAINT) - paintsBefore, hasPels ? 1u : 0u);
    const platform::Framebuffer& after = pels();
    for (LONG y = 0; y < after.height; ++y) {
        for (LONG x = 0; x < after.width; ++x) {
            bool inside = x >= on.xLeft && x < on.xRight && y >= on.yBottom && y < on.yTop;
            if (inside) {
                ASSERT_NE(after.rgbAt(x, y), UNTOUCHED) << "unfilled pel " << x << " " << y;
            }
        }
    }
    // The corners away from the stars' first streaks keep their colour
    // unless the rectangle covers them.
    const POINTL corners[] = {
        {after.width - 1, 0}, {0, after.height - 1}, {after.width - 1, after.height - 1}};
    for (const POINTL& c : corners) {
        bool inside = c.x >= on.xLeft && c.x < on.xRight && c.y >= on.yBottom && c.y < on.yTop;
        if (!inside) {
            EXPECT_EQ(after.rgbAt(c.x, c.y), UNTOUCHED) << "corner " << c.x << " " << c.y;
        }
    }
    EXPECT_EQ(platform::invalidRect(client).right, 0);
    tick(3);
    EXPECT_EQ(faultCount, 0) << firstFault;
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, PaintRectangleLimits,
    ::testing::Values(PaintCase{"LargerThanTheClient", {-100, -100, 100000, 100000}},
                      PaintCase{"WholeCoordinateRange", {LONG_LOW, LONG_LOW, LONG_HIGH, LONG_HIGH}},
                      PaintCase{"Inverted", {300, 300, 100, 100}},
                      PaintCase{"InvertedAlongXOnly", {300, 10, 100, 200}},
                      PaintCase{"Empty", {50, 50, 50, 50}},
                      PaintCase{"BeyondTheTopRight", {5000, 5000, 6000, 6000}},
                      PaintCase{"BelowTheBottomLeft", {-600, -600, -1, -1}},
                      PaintCase{"AcrossTheBottomLeft", {-50, -50, 20, 20}},
                      PaintCase{"OnePel", {100, 100, 101, 101}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ParameterCase {
    const char* name;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    SIZEL size;     // the client size the field holds afterwards
    POINTL origin;  // the origin afterwards
};

void PrintTo(const ParameterCase& c, std::ostream* out) {
    *out << std::hex << "msg 0x" << c.msg << " mp1 0x" << c.mp1 << " mp2 0x" << c.mp2;
}

class ParameterLimits : public ProgramSession,
                        public ::testing::WithParamInterface<ParameterCase> {};

// Sizes and pointer positions are the halves of a parameter read as unsigned
// numbers, whatever the high bits of the identifier and the other
// parameter: all ones is 65535, never -1. The window starts 492 x 372 with
// the origin at (250, 200).
TEST_P(ParameterLimits, HalvesAreReadUnsigned) {
    const ParameterCase c = GetParam();
    post(c.msg, c.mp1, c.mp2);
    EXPECT_EQ(starField.clientSize.cx, c.size.cx);
    EXPECT_EQ(starField.clientSize.cy, c.size.cy);
    EXPECT_EQ(starField.origin.x, c.origin.x);
    EXPECT_EQ(starField.origin.y, c.origin.y);
    tick(3);
    EXPECT_EQ(faultCount, 0) << firstFault;
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, ParameterLimits,
    ::testing::Values(
        ParameterCase{"SizeAllOnes", WM_SIZE, 0, 0xFFFFFFFF, {65535, 65535}, {250, 200}},
        ParameterCase{
            "SizeHighHalvesSet", WM_SIZE, 0xFFFFFFFF, 0x80008000, {32768, 32768}, {250, 200}},
        ParameterCase{"SizeWithHighIdentifierBits",
                      0xABCD0000 | WM_SIZE,
                      0,
                      0x00640064,
                      {100, 100},
                      {50, 50}},
        ParameterCase{"SizeNothing", 0xFFFF0000 | WM_SIZE, 0, 0, {0, 0}, {0, 0}},
        ParameterCase{
            "ClickAllOnes", WM_BUTTON1DOWN, 0xFFFFFFFF, 0xFFFFFFFF, {492, 372}, {65535, 65535}},
        ParameterCase{"ClickWithHighIdentifierBits",
                      0x00010000 | WM_BUTTON1DOWN,
                      0x8000FFFF,
                      7,
                      {492, 372},
                      {65535, 32768}},
        ParameterCase{"ModeSwitchIgnoresItsParameters",
                      0x80000000 | WM_BUTTON2DOWN,
                      0xFFFFFFFF,
                      0xFFFFFFFF,
                      {492, 372},
                      {250, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace VARIANT_NS
