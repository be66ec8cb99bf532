// SPDX-License-Identifier: MIT
// The default colour table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "platform/graphics/raster.h"

namespace {

using platform::raster::colourOf;

// Checks the lookup from a colour index to its shade, in both forms of colourOf: one yields a
// plain RGB value, the other a colour that also carries its place in the palette. Both return
// whether the index is known and write their output only if it is. The tests cover the known
// indices, refused ones, and the subset used for stars.
TEST(ColourTableTest, NamedIndicesHaveTheirShades) {
    const struct {
        LONG index;
        uint32_t rgb;
    } cases[] = {
        {CLR_WHITE, 0xFFFFFF},   {CLR_BLACK, 0x000000}, {CLR_BACKGROUND, 0xFFFFFF},
        {CLR_BLUE, 0x0000FF},    {CLR_RED, 0xFF0000},   {CLR_PINK, 0xFF00FF},
        {CLR_GREEN, 0x00FF00},   {CLR_CYAN, 0x00FFFF},  {CLR_YELLOW, 0xFFFF00},
        {CLR_NEUTRAL, 0xC0C0C0}, {8, 0x808080},         {9, 0x000080},
        {10, 0x800000},          {11, 0x800080},        {12, 0x008000},
        {13, 0x008080},          {14, 0x808000},        {15, 0xCCCCCC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "index " << c.index);
        // A value that no row expects, so an output left unwritten is noticed.
        uint32_t rgb = 0x123456;
        EXPECT_TRUE(colourOf(c.index, rgb));
        EXPECT_EQ(rgb, c.rgb);
        // And as a colour with its place in the palette.
        platform::Colour colour{0x123456, 99};
        EXPECT_TRUE(colourOf(c.index, colour));
        EXPECT_EQ(colour.rgb, c.rgb);
        // Stops the test before the subscript below could read past the palette.
        ASSERT_LT(colour.index, platform::PALETTE.size());
        EXPECT_EQ(platform::PALETTE[colour.index], c.rgb);
    }
}

TEST(ColourTableTest, UnknownIndicesAreRefusedAndLeaveTheOutputAlone) {
    // -3 and 16 lie just outside the two ends of the table; the extremes would show an index
    // calculation that wraps.
    const LONG unknown[] = {-3, 16, 100, -100, INT32_MIN, INT32_MAX};
    for (LONG index : unknown) {
        SCOPED_TRACE(::testing::Message() << "index " << index);
        uint32_t rgb = 0x123456;
        EXPECT_FALSE(colourOf(index, rgb));
        EXPECT_EQ(rgb, 0x123456u);
        const platform::Colour before{0x123456, 99};
        platform::Colour colour = before;
        EXPECT_FALSE(colourOf(index, colour));
        EXPECT_EQ(colour, before);
    }
}

TEST(ColourTableTest, StarColoursAreDistinctAndShowOnBlack) {
    // CLR_BACKGROUND is left out because it has the same white as CLR_WHITE and would count as a
    // repeat.
    const LONG starColours[] = {CLR_WHITE,  CLR_BLUE, CLR_RED,  CLR_GREEN,
                                CLR_YELLOW, CLR_CYAN, CLR_PINK, CLR_NEUTRAL};
    std::set<uint32_t> seen;
    for (LONG index : starColours) {
        uint32_t rgb = 0;
        ASSERT_TRUE(colourOf(index, rgb));
        // Visible on black: at least one channel well lit.
        const uint32_t brightest = std::max({(rgb >> 16) & 0xFFu, (rgb >> 8) & 0xFFu, rgb & 0xFFu});
        // CLR_NEUTRAL, at 0xC0 in each channel, only just meets this limit.
        EXPECT_GE(brightest, 0xC0u) << "index " << index;
        EXPECT_EQ(rgb & 0xFF000000u, 0u);
        EXPECT_TRUE(seen.insert(rgb).second) << "index " << index << " repeats a colour";
    }
}

}  // namespace
