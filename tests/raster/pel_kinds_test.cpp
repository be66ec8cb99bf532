// SPDX-License-Identifier: MIT
// The same figures drawn into the core's own pels (a palette index each) and
// into lent pels (a 0x00RRGGBB word each, rows either way up) give the same
// colours pel for pel, the same boxes and the same written pels.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "canvas.h"
#include "platform/graphics/raster.h"
#include "tests/support/framebuffers.h"

namespace {

using namespace raster_test;
using platform::Colour;
using platform::Framebuffer;
namespace raster = platform::raster;

constexpr LONG W = 29;
constexpr LONG H = 21;

// Lent pels stored bottom row first, as Win32's DIB section lends them.
struct BottomUpPels {
    BottomUpPels() : words(static_cast<size_t>(W) * H, 0) {
        fb.width = W;
        fb.height = H;
        fb.lentOrigin = words.data();
        fb.lentStride = W;
    }
    std::vector<uint32_t> words;
    Framebuffer fb;
};

struct Figure {
    const char* name;
    std::function<RECTL(Framebuffer&, POINTL, Colour)> draw;
};

const Figure FIGURES[] = {
    {"shallow line",
     [](Framebuffer& fb, POINTL p, Colour c) {
         return raster::drawLine(fb, p, {p.x + 13, p.y - 5}, c);
     }},
    {"steep line",
     [](Framebuffer& fb, POINTL p, Colour c) {
         return raster::drawLine(fb, p, {p.x + 4, p.y + 17}, c);
     }},
    {"long line across",
     [](Framebuffer& fb, POINTL p, Colour c) {
         return raster::drawLine(fb, {p.x - 30000, p.y - 9000}, {p.x + 30000, p.y + 9000}, c);
     }},
    {"one pel line",
     [](Framebuffer& fb, POINTL p, Colour c) { return raster::drawLine(fb, p, p, c); }},
    {"small circle", [](Framebuffer& fb, POINTL p,
                        Colour c) { return raster::drawMarker(fb, p, MARKSYM_SMALLCIRCLE, c); }},
    {"cross", [](Framebuffer& fb, POINTL p,
                 Colour c) { return raster::drawMarker(fb, p, MARKSYM_CROSS, c); }},
    {"string",
     [](Framebuffer& fb, POINTL p, Colour c) { return raster::drawString(fb, p, "15 Az", 5, c); }},
    {"pel", [](Framebuffer& fb, POINTL p, Colour c) { return raster::setPel(fb, p, c); }},
    {"fill",
     [](Framebuffer& fb, POINTL p, Colour c) {
         return raster::fillRect(fb, {p.x - 3, p.y - 2, p.x + 4, p.y + 6}, c);
     }},
};

// Inside, at each edge and corner, and beyond them.
const POINTL ANCHORS[] = {{14, 10}, {0, 0},     {W - 1, H - 1}, {0, H - 1}, {W - 1, 0},
                          {-3, 7},  {W + 2, 5}, {9, -4},        {6, H + 3}};

std::vector<uint32_t> colours(const Framebuffer& fb) {
    std::vector<uint32_t> rgb;
    for (LONG y = 0; y < fb.height; ++y) {
        for (LONG x = 0; x < fb.width; ++x) rgb.push_back(fb.rgbAt(x, y));
    }
    return rgb;
}

std::vector<uint32_t> notes(const Framebuffer& fb) {
    return std::vector<uint32_t>(fb.written.entries(), fb.written.entries() + fb.written.size());
}

TEST(PelKinds, EachFigureGivesTheSameColoursInOwnAndLentPels) {
    std::mt19937 random(5);
    // Lists long enough for every figure's pels, and so short that a line
    // notes its pels one by one past the end: both ways of noting.
    for (const size_t capacity : {size_t{4096}, size_t{6}}) {
        for (const Figure& figure : FIGURES) {
            SCOPED_TRACE(::testing::Message() << figure.name << ", list of " << capacity);
            Framebuffer own = test_pels::ownPels(W, H);
            test_pels::LentPels topDown(W, H);
            BottomUpPels bottomUp;
            Framebuffer* const kinds[] = {&own, &topDown.fb, &bottomUp.fb};
            for (Framebuffer* fb : kinds) fb->written.reserve(capacity);
            for (const POINTL& anchor : ANCHORS) {
                // Any colour of the palette, black among them: drawn over
                // what the figures before left.
                const Colour colour = platform::paletteColour(
                    static_cast<uint8_t>(random() % platform::PALETTE.size()));
                RECTL boxes[3];
                for (size_t k = 0; k < 3; ++k) boxes[k] = figure.draw(*kinds[k], anchor, colour);
                for (size_t k = 1; k < 3; ++k) {
                    EXPECT_TRUE(
                        boxes[k].xLeft == boxes[0].xLeft && boxes[k].yBottom == boxes[0].yBottom &&
                        boxes[k].xRight == boxes[0].xRight && boxes[k].yTop == boxes[0].yTop)
                        << "box of kind " << k << " at " << anchor.x << "," << anchor.y;
                }
            }
            EXPECT_NE(inkedPels(own), PelSet{}) << "the figure drew nothing";
            for (size_t k = 1; k < 3; ++k) {
                SCOPED_TRACE(k == 1 ? "lent, top row first" : "lent, bottom row first");
                ASSERT_EQ(colours(*kinds[k]), colours(own)) << picture(own) << picture(*kinds[k]);
                EXPECT_EQ(kinds[k]->written.complete(), own.written.complete());
                EXPECT_EQ(notes(*kinds[k]), notes(own));
            }
        }
    }
}

// Lent pels keep what no figure covers, whatever it is: the raster writes
// only the pels of the figure.
TEST(PelKinds, LentPelsOutsideAFigureStayAsTheDisplayLeftThem) {
    test_pels::LentPels lent(W, H);
    for (size_t i = 0; i < lent.words.size(); ++i) {
        lent.words[i] = 0xFF000000u | static_cast<uint32_t>(i);
    }
    const std::vector<uint32_t> before = lent.words;
    Framebuffer own = test_pels::ownPels(W, H, platform::paletteColour(16));
    for (const Figure& figure : FIGURES) {
        figure.draw(lent.fb, {14, 10}, platform::paletteColour(2));
        figure.draw(own, {14, 10}, platform::paletteColour(2));
    }
    for (LONG y = 0; y < H; ++y) {
        for (LONG x = 0; x < W; ++x) {
            const size_t i = static_cast<size_t>(H - 1 - y) * W + static_cast<size_t>(x);
            if (own.rgbAt(x, y) == platform::PALETTE[2]) {
                ASSERT_EQ(lent.words[i], platform::PALETTE[2]) << x << "," << y;
            } else {
                ASSERT_EQ(lent.words[i], before[i]) << x << "," << y;
            }
        }
    }
}

}  // namespace
