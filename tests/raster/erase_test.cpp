// SPDX-License-Identifier: MIT
// Erasing by drawing a figure again in the background colour: the figure
// covers the same pels whatever its colour, also where it is clipped.
#include <gtest/gtest.h>

#include <functional>

#include "canvas.h"
#include "platform/graphics/raster.h"

namespace {

using namespace raster_test;
using platform::Framebuffer;
namespace raster = platform::raster;

struct Figure {
    const char* name;
    std::function<RECTL(Framebuffer&, POINTL, platform::Colour)> draw;
};

const Figure FIGURES[] = {
    {"shallow line",
     [](Framebuffer& fb, POINTL p, platform::Colour c) {
         return raster::drawLine(fb, p, {p.x + 9, p.y + 4}, c);
     }},
    {"steep line",
     [](Framebuffer& fb, POINTL p, platform::Colour c) {
         return raster::drawLine(fb, p, {p.x - 3, p.y - 11}, c);
     }},
    {"line from far away",
     [](Framebuffer& fb, POINTL p, platform::Colour c) {
         return raster::drawLine(fb, {p.x - 30000, p.y - 7}, {p.x + 35545, p.y + 9}, c);
     }},
    {"line to far away",
     [](Framebuffer& fb, POINTL p, platform::Colour c) {
         return raster::drawLine(fb, p, {p.x + 40000, p.y - 65545}, c);
     }},
    {"small circle",
     [](Framebuffer& fb, POINTL p, platform::Colour c) {
         return raster::drawMarker(fb, p, MARKSYM_SMALLCIRCLE, c);
     }},
    {"cross", [](Framebuffer& fb, POINTL p,
                 platform::Colour c) { return raster::drawMarker(fb, p, MARKSYM_CROSS, c); }},
    {"label", [](Framebuffer& fb, POINTL p,
                 platform::Colour c) { return raster::drawString(fb, p, "15", 2, c); }},
    {"pel", [](Framebuffer& fb, POINTL p, platform::Colour c) { return raster::setPel(fb, p, c); }},
    {"rectangle",
     [](Framebuffer& fb, POINTL p, platform::Colour c) {
         return raster::fillRect(fb, {p.x - 2, p.y - 2, p.x + 3, p.y + 4}, c);
     }},
};

constexpr LONG W = 16, H = 12;

// Anchors inside, on and beyond each edge and corner of the W x H canvas.
const POINTL ANCHORS[] = {
    // inside
    {8, 6},
    // on and beyond the left, right, bottom and top edges
    {0, 6},
    {-1, 6},
    {-3, 6},
    {15, 6},
    {16, 6},
    {18, 6},
    {8, 0},
    {8, -1},
    {8, -3},
    {8, 11},
    {8, 12},
    {8, 14},
    // on and beyond the corners
    {0, 0},
    {15, 0},
    {0, 11},
    {15, 11},
    {-2, -2},
    {17, 13},
    {-2, 13},
    {17, -2},
    // far outside
    {-500, 3},
    {3, 900},
    {INT32_MIN + 50000, 3},
    {3, INT32_MAX - 70000}};

TEST(EraseTest, RedrawingInTheBackgroundLeavesNoTrace) {
    for (const Figure& figure : FIGURES) {
        for (const POINTL& anchor : ANCHORS) {
            SCOPED_TRACE(::testing::Message()
                         << figure.name << " at " << anchor.x << "," << anchor.y);
            Framebuffer fb = makeCanvas(W, H);
            const RECTL box = figure.draw(fb, anchor, INK);
            const PelSet drawn = inkedPels(fb);
            expectBox(box, drawn);

            // Another colour covers exactly the same pels...
            figure.draw(fb, anchor, OTHER_INK);
            EXPECT_EQ(inkedPels(fb), drawn);
            for (const auto& [x, y] : drawn) EXPECT_EQ(fb.rgbAt(x, y), OTHER_INK.rgb);

            // ...and the background takes all of them away.
            figure.draw(fb, anchor, BACKGROUND);
            EXPECT_TRUE(allPels(fb, BACKGROUND)) << picture(fb);
        }
    }
}

TEST(EraseTest, AFrameOfOverlappingFiguresErasesToBackground) {
    // One frame as the programs draw it: every figure at every anchor in
    // its own colour, overlapping, then the same figures in the background.
    Framebuffer fb = makeCanvas(W, H);
    size_t next = 0;
    for (const Figure& figure : FIGURES) {
        for (const POINTL& anchor : ANCHORS) {
            next = next % (platform::PALETTE.size() - 1) + 1;  // every colour but black
            figure.draw(fb, anchor, platform::paletteColour(static_cast<uint8_t>(next)));
        }
    }
    EXPECT_FALSE(allPels(fb, BACKGROUND));
    for (const Figure& figure : FIGURES) {
        for (const POINTL& anchor : ANCHORS) figure.draw(fb, anchor, BACKGROUND);
    }
    EXPECT_TRUE(allPels(fb, BACKGROUND)) << picture(fb);
}

}  // namespace
