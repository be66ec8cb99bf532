// SPDX-License-Identifier: MIT
// canvas.h: small framebuffers for the raster tests, and ways to compare and
// show their pels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/palette.h"
#include "platform/pm.h"

namespace raster_test {

constexpr platform::Colour BACKGROUND = platform::paletteColour(0);  // black
constexpr platform::Colour INK = platform::paletteColour(1);         // white
constexpr platform::Colour OTHER_INK = platform::paletteColour(4);   // pink

using Pel = std::pair<LONG, LONG>;
using PelSet = std::set<Pel>;

inline platform::Framebuffer makeCanvas(LONG width, LONG height,
                                        platform::Colour fill = BACKGROUND) {
    platform::Framebuffer fb;
    fb.width = width;
    fb.height = height;
    fb.pels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill.index);
    return fb;
}

// Every pel that is not the background.
inline PelSet inkedPels(const platform::Framebuffer& fb, platform::Colour background = BACKGROUND) {
    PelSet pels;
    for (LONG y = 0; y < fb.height; ++y) {
        for (LONG x = 0; x < fb.width; ++x) {
            if (fb.rgbAt(x, y) != background.rgb) pels.insert({x, y});
        }
    }
    return pels;
}

inline bool allPels(const platform::Framebuffer& fb, platform::Colour colour) {
    for (LONG y = 0; y < fb.height; ++y) {
        for (LONG x = 0; x < fb.width; ++x) {
            if (fb.rgbAt(x, y) != colour.rgb) return false;
        }
    }
    return true;
}

// The canvas as text, top row first, '#' for ink: printed with a failure so
// that the wrong figure can be seen.
inline std::string picture(const platform::Framebuffer& fb,
                           platform::Colour background = BACKGROUND) {
    std::string text;
    for (LONG y = fb.height - 1; y >= 0; --y) {
        for (LONG x = 0; x < fb.width; ++x) text += fb.rgbAt(x, y) == background.rgb ? '.' : '#';
        text += '\n';
    }
    return text;
}

// The bounding box of a set of pels, right and top exclusive; empty (all
// zero) for no pels, as the raster operations report it.
inline RECTL boxOf(const PelSet& pels) {
    if (pels.empty()) return RECTL{0, 0, 0, 0};
    RECTL box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& [x, y] : pels) {
        box.xLeft = std::min(box.xLeft, x);
        box.yBottom = std::min(box.yBottom, y);
        box.xRight = std::max(box.xRight, x + 1);
        box.yTop = std::max(box.yTop, y + 1);
    }
    return box;
}

inline bool emptyRect(const RECTL& r) {
    return r.xLeft >= r.xRight || r.yBottom >= r.yTop;
}

// The reported box must be exactly the box of the pels written: compare as
// boxes, any empty rectangle matching no pels.
inline void expectBox(const RECTL& reported, const PelSet& pels) {
    if (pels.empty()) {
        EXPECT_TRUE(emptyRect(reported));
        return;
    }
    const RECTL expected = boxOf(pels);
    EXPECT_EQ(reported.xLeft, expected.xLeft);
    EXPECT_EQ(reported.yBottom, expected.yBottom);
    EXPECT_EQ(reported.xRight, expected.xRight);
    EXPECT_EQ(reported.yTop, expected.yTop);
}

// The pels of the line from a to b by the rounding rule worked out directly:
// along the longer axis one pel per step from the end with the lower
// coordinate, the other coordinate rounded to the nearest pel, halves away
// from that end.
inline PelSet ruleLine(POINTL a, POINTL b) {
    const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    // From the end with the lower major coordinate.
    if ((xMajor ? dx : dy) < 0) std::swap(a, b);
    const int64_t major = xMajor ? int64_t{b.x} - a.x : int64_t{b.y} - a.y;
    const int64_t minorDelta = xMajor ? int64_t{b.y} - a.y : int64_t{b.x} - a.x;
    const int64_t minor = minorDelta < 0 ? -minorDelta : minorDelta;
    const int64_t sign = minorDelta < 0 ? -1 : 1;
    PelSet pels;
    for (int64_t i = 0; i <= major; ++i) {
        const int64_t offset = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
        const int64_t m = (xMajor ? a.x : a.y) + i;
        const int64_t n = (xMajor ? a.y : a.x) + sign * offset;
        pels.insert(xMajor ? Pel{static_cast<LONG>(m), static_cast<LONG>(n)}
                           : Pel{static_cast<LONG>(n), static_cast<LONG>(m)});
    }
    return pels;
}

// The rule's pels that fall inside a canvas of width x height.
inline PelSet ruleLineInside(POINTL a, POINTL b, LONG width, LONG height) {
    PelSet inside;
    for (const Pel& p : ruleLine(a, b)) {
        if (p.first >= 0 && p.first < width && p.second >= 0 && p.second < height) {
            inside.insert(p);
        }
    }
    return inside;
}

// A seed for a randomized test, printed so that a failure can be replayed by
// setting QUORVEL_TEST_SEED.
inline uint32_t testSeed() {
    uint32_t seed = std::random_device{}();
    if (const char* fixed = std::getenv("QUORVEL_TEST_SEED")) {
        seed = static_cast<uint32_t>(std::strtoul(fixed, nullptr, 10));
    }
    std::printf("random seed %u (replay with QUORVEL_TEST_SEED=%u)\n", seed, seed);
    return seed;
}

}  // namespace raster_test
