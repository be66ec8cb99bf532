// SPDX-License-Identifier: MIT
// The framebuffer's colours as pixel values of each kind of visual.
#include "platform/display/x11/pixel_format.h"

#include <gtest/gtest.h>

#include <iterator>

#include "platform/graphics/palette.h"

namespace {

using platform::x11::PixelFormat;

// Each row carries its own format, so one table covers several visuals. The pixel is the value
// before any byte swapping.
struct Case {
    const char* visual;
    PixelFormat format;
    uint32_t rgb;
    uint32_t pixel;
};

// A narrower channel keeps its top bits rather than being rounded in proportion: 0xC0 is 192,
// giving 192 >> 3 = 24 in five bits and 192 >> 2 = 48 in six, where scaling by 31/255 would give
// about 23.3. A wider channel must still reach its full mask for white.
TEST(PixelFormat, ScalesEachChannelToItsMask) {
    const PixelFormat rgb565 = PixelFormat::trueColor(0xF800, 0x07E0, 0x001F, 16, false);
    const PixelFormat rgb888 = PixelFormat::trueColor(0xFF0000, 0x00FF00, 0x0000FF, 32, false);
    const PixelFormat bgr888 = PixelFormat::trueColor(0x0000FF, 0x00FF00, 0xFF0000, 32, false);
    const PixelFormat rgb101010 = PixelFormat::trueColor(0x3FF00000, 0xFFC00, 0x3FF, 32, false);
    const Case cases[] = {
        {"565 white", rgb565, 0xFFFFFF, 0xFFFF},
        {"565 neutral", rgb565, 0xC0C0C0, (24U << 11) | (48U << 5) | 24U},
        {"565 blue", rgb565, 0x0000FF, 0x001F},
        {"888 as it is", rgb888, 0x123456, 0x123456},
        {"888 high byte ignored", rgb888, 0xFF123456, 0x123456},
        {"bgr", bgr888, 0x123456, 0x563412},
        {"30 white", rgb101010, 0xFFFFFF, 0x3FFFFFFF},
        {"30 red", rgb101010, 0xFF0000, 0x3FF00000},
        // 0x80 stretched to ten bits repeats its top bits: 0x202.
        {"30 grey", rgb101010, 0x808080, (0x202U << 20) | (0x202U << 10) | 0x202U},
        {"black everywhere", rgb565, 0x000000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visual);
        EXPECT_EQ(c.format.pixelOf(c.rgb), c.pixel);
    }
    // Only eight-bit channels in the framebuffer's own order qualify. The second format fails by
    // channel order and the third by channel width, though both also take 32 bits a pixel.
    EXPECT_TRUE(rgb888.isFramebufferFormat());
    EXPECT_FALSE(bgr888.isFramebufferFormat());
    EXPECT_FALSE(rgb101010.isFramebufferFormat());
}

// The stored value is the pixel with its bytes reversed within the pixel's own width. In 16 bits
// 0xF800 becomes 0x00F8, and in 32 bits 0x00123456 becomes 0x56341200, the unused high byte moving
// to the bottom.
TEST(PixelFormat, StoresInTheServersByteOrder) {
    const PixelFormat swapped16 = PixelFormat::trueColor(0xF800, 0x07E0, 0x001F, 16, true);
    EXPECT_EQ(swapped16.pixelOf(0xFF0000), 0xF800U);
    EXPECT_EQ(swapped16.storedOf(0xFF0000), 0x00F8U);
    const PixelFormat swapped32 = PixelFormat::trueColor(0xFF0000, 0x00FF00, 0x0000FF, 32, true);
    EXPECT_EQ(swapped32.storedOf(0x123456), 0x56341200U);
    // The masks are the framebuffer's, so the byte order alone rules this format out.
    EXPECT_FALSE(swapped32.isFramebufferFormat());
}

TEST(PixelFormat, AColourMapGivesTheAllocatedCellsAndTheNearestForOthers) {
    const uint32_t rgb[] = {0x000000, 0xFFFFFF, 0xFF0000};
    // Cell n belongs to colour n of the list above. The numbers are out of order and unlike the
    // indices, so returning an index instead of a cell would fail.
    const uint32_t cells[] = {7, 3, 200};
    const PixelFormat mapped = PixelFormat::mapped(rgb, cells, 3, 8, false);
    EXPECT_EQ(mapped.pixelOf(0x000000), 7U);
    EXPECT_EQ(mapped.pixelOf(0xFFFFFF), 3U);
    EXPECT_EQ(mapped.pixelOf(0xFF0000), 200U);
    // Neither this colour nor the next is in the list: 0xEE1010 lies 17, 16 and 16 from red's
    // channels, and 0x101010 lies 16 from black in each.
    EXPECT_EQ(mapped.pixelOf(0xEE1010), 200U);
    EXPECT_EQ(mapped.pixelOf(0x101010), 7U);
}

TEST(PixelFormat, TheNearestColourCountsEveryChannelAndTheFirstWinsATie) {
    const uint32_t colours[] = {0x000000, 0x800000, 0x008000, 0x000080, 0x808080, 0x800000};
    struct Case {
        const char* name;
        uint32_t rgb;
        // An index into colours, not a colour.
        size_t expected;
    };
    const Case cases[] = {
        {"black itself", 0x000000, 0},
        {"a dark red: red", 0x600000, 1},
        {"a dark green: green", 0x006000, 2},
        {"a dark blue: blue (the low channel counts too)", 0x000060, 3},
        {"a light grey: grey, not one bright channel", 0xA0A0A0, 4},
        // Red twice, at 1 and 5: the first.
        {"red again: the first red", 0x800000, 1},
        // 0x400000 is as far from black as from red: the first.
        {"half way between two", 0x400000, 0},
        {"the top of the range: grey", 0xFFFFFF, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::nearestColour(colours, std::size(colours), c.rgb), c.expected)
            << c.name;
    }
    // White is as far from black as a colour can be, yet a sole entry must still be chosen, so the
    // search can't start from a limit that this distance fails to beat.
    EXPECT_EQ(platform::nearestColour(colours, 1, 0xFFFFFF), 0u);
}

// Dropping low bits can merge colours: at 16 bits 0xF80000 and 0xFF0000 would both become 0xF800.
// Every pair is therefore tried in each format.
TEST(PixelFormat, EveryColourAProgramDrawsIsDistinctAt16BitsAndAbove) {
    size_t count = 0;
    const uint32_t* colours = PixelFormat::colours(count);
    const PixelFormat formats[] = {
        PixelFormat::trueColor(0xF800, 0x07E0, 0x001F, 16, false),
        PixelFormat::trueColor(0xFF0000, 0x00FF00, 0x0000FF, 32, false),
        PixelFormat::trueColor(0x3FF00000, 0xFFC00, 0x3FF, 32, false),
    };
    for (const PixelFormat& format : formats) {
        for (size_t i = 0; i < count; ++i) {
            for (size_t j = 0; j < count; ++j) {
                // Comparing values rather than indices skips a colour paired with itself and also
                // lets the list repeat a colour.
                if (colours[i] != colours[j]) {
                    EXPECT_NE(format.pixelOf(colours[i]), format.pixelOf(colours[j]))
                        << std::hex << colours[i] << " " << colours[j];
                }
            }
        }
    }
}

}  // namespace
