// SPDX-License-Identifier: MIT
// The changed pels found against the shadow, logged by colour, and the
// shadow staged as the server's pixels.
#include "platform/display/x11/changed_pels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/graphics/dirty_region.h"
#include "platform/graphics/raster.h"

namespace {

using namespace platform;
using namespace platform::x11;

Framebuffer canvas(LONG width, LONG height) {
    Framebuffer fb;
    fb.width = width;
    fb.height = height;
    fb.pels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return fb;
}

uint8_t indexOf(uint32_t rgb) {
    uint8_t index = 0;
    EXPECT_TRUE(paletteIndexOf(rgb, index)) << std::hex << rgb;
    return index;
}

// A pel of the palette's colour rgb.
void put(Framebuffer& fb, LONG x, LONG y, uint32_t rgb) {
    fb.indexRow(y)[x] = indexOf(rgb);
}

struct Fixture {
    PixelFormat format = PixelFormat::trueColor(0xF800, 0x07E0, 0x001F, 16, false);
    ColourTable colours;
    Shadow shadow;
    PointLog log;
    Fixture(LONG width, LONG height) {
        colours.reset(format);
        shadow.reset(width, height);
    }
    // What the log holds: (x, y) -> pixel.
    std::map<std::pair<int, int>, uint32_t> logged() {
        log.group();
        std::map<std::pair<int, int>, uint32_t> points;
        for (const PointLog::Run& run : log.runs()) {
            for (size_t i = 0; i < run.count; ++i) {
                const xcb_point_t p = log.points()[run.first + i];
                points[{p.x, p.y}] = colours.pixel(run.colour);
            }
        }
        return points;
    }
};

TEST(ChangedPels, OnlyPelsThatDifferFromWhatTheWindowShowsAreSent) {
    Framebuffer fb = canvas(8, 6);
    Fixture f(8, 6);
    put(fb, 1, 0, 0xFF0000);  // bottom row: window row 5
    put(fb, 7, 5, 0x00FF00);  // top row: window row 0
    put(fb, 3, 2, 0xFF0000);
    const Rect all{0, 0, 8, 6};
    EXPECT_EQ(findChangedPels(fb, &all, 1, f.shadow, 0, f.log), 3U);
    const auto first = f.logged();
    const std::map<std::pair<int, int>, uint32_t> expected{
        {{1, 5}, 0xF800}, {{7, 0}, 0x07E0}, {{3, 3}, 0xF800}};
    EXPECT_EQ(first, expected);
    // Erased and drawn again in the same colour: nothing to send.
    f.log.clear();
    put(fb, 1, 0, 0);
    put(fb, 1, 0, 0xFF0000);
    EXPECT_EQ(findChangedPels(fb, &all, 1, f.shadow, 0, f.log), 0U);
    // Moved: the old pel goes black, the new one is lit.
    f.log.clear();
    put(fb, 3, 2, 0);
    put(fb, 4, 2, 0xFF0000);
    EXPECT_EQ(findChangedPels(fb, &all, 1, f.shadow, 0, f.log), 2U);
    const std::map<std::pair<int, int>, uint32_t> moved{{{3, 3}, 0}, {{4, 3}, 0xF800}};
    EXPECT_EQ(f.logged(), moved);
}

TEST(ChangedPels, OnlyTheRectanglesHandedOverAreCompared) {
    Framebuffer fb = canvas(10, 10);
    Fixture f(10, 10);
    put(fb, 1, 1, 0xFFFFFF);
    put(fb, 8, 8, 0xFFFFFF);
    const Rect lower{0, 0, 5, 5};
    EXPECT_EQ(findChangedPels(fb, &lower, 1, f.shadow, 0, f.log), 1U);
    const Rect upper{5, 5, 10, 10};
    f.log.clear();
    EXPECT_EQ(findChangedPels(fb, &upper, 1, f.shadow, 0, f.log), 1U);
}

TEST(ChangedPels, TheFramebufferSitsAtTheWindowsBottomRows) {
    Framebuffer fb = canvas(4, 4);
    Fixture f(4, 4);
    put(fb, 0, 0, 0xFFFFFF);
    const Rect all{0, 0, 4, 4};
    findChangedPels(fb, &all, 1, f.shadow, 10, f.log);
    const std::map<std::pair<int, int>, uint32_t> expected{{{0, 13}, 0xFFFF}};
    EXPECT_EQ(f.logged(), expected);
}

TEST(ChangedPels, AFullLogOverflowsAndTheShadowStillFollows) {
    const LONG side = 100;  // 10,000 pels, more than the log holds
    Framebuffer fb = canvas(side, side);
    Fixture f(side, side);
    std::fill(fb.pels.begin(), fb.pels.end(), indexOf(0x0000FF));
    const Rect all{0, 0, side, side};
    EXPECT_EQ(findChangedPels(fb, &all, 1, f.shadow, 0, f.log), static_cast<size_t>(side * side));
    EXPECT_TRUE(f.log.overflowed());
    f.log.group();
    EXPECT_TRUE(f.log.runs().empty());
    f.log.clear();
    EXPECT_EQ(findChangedPels(fb, &all, 1, f.shadow, 0, f.log), 0U);
    EXPECT_FALSE(f.log.overflowed());

    // Written pels that find the log nearly full overflow it alike.
    std::fill(fb.pels.begin(), fb.pels.end(), indexOf(0x00FF00));
    const LONG rows = static_cast<LONG>(PointLog::MAX_POINTS) / side;
    const Rect most{0, 0, side, rows};
    ASSERT_EQ(findChangedPels(fb, &most, 1, f.shadow, 0, f.log), static_cast<size_t>(side * rows));
    ASSERT_FALSE(f.log.overflowed());
    fb.written.reserve(static_cast<size_t>(side));
    const LONG y = rows + 5;
    for (LONG x = 0; x < side; ++x) fb.written.note(x, y);
    EXPECT_EQ(findWrittenPels(fb, f.shadow, 0, f.log), static_cast<size_t>(side));
    EXPECT_TRUE(f.log.overflowed());
    for (LONG x = 0; x < side; ++x) {
        EXPECT_EQ(f.colours.pixel(f.shadow.get(x, side - 1 - y)), f.format.pixelOf(0x00FF00));
    }
}

TEST(ChangedPels, PointsAreGroupedOneRunPerColour) {
    Framebuffer fb = canvas(16, 1);
    Fixture f(16, 1);
    const uint32_t sequence[] = {0xFF0000, 0x00FF00, 0xFF0000, 0x0000FF, 0x00FF00, 0xFF0000};
    for (size_t i = 0; i < 6; ++i) put(fb, static_cast<LONG>(i), 0, sequence[i]);
    const Rect all{0, 0, 16, 1};
    findChangedPels(fb, &all, 1, f.shadow, 0, f.log);
    f.log.group();
    ASSERT_EQ(f.log.runs().size(), 3U);
    std::set<uint32_t> pixels;
    size_t total = 0;
    for (const PointLog::Run& run : f.log.runs()) {
        pixels.insert(f.colours.pixel(run.colour));
        for (size_t i = 0; i < run.count; ++i) {
            const xcb_point_t p = f.log.points()[run.first + i];
            EXPECT_EQ(f.format.pixelOf(fb.rgbAt(p.x, 0)), f.colours.pixel(run.colour));
        }
        total += run.count;
    }
    EXPECT_EQ(total, 6U);
    EXPECT_EQ(pixels.size(), 3U);
}

// The log keeps up to MAX_POINTS points in as many colours as the palette
// has, however they are shared out and interleaved, each in a run of its
// colour; one more point overflows it.
TEST(ChangedPels, TheLogHoldsItsPointsInAnyShareOfThePalettesColours) {
    constexpr size_t ALL = PointLog::MAX_POINTS;
    constexpr size_t COLOURS = PALETTE.size();
    const struct {
        const char* name;
        std::function<uint8_t(size_t)> colourOf;  // of the i-th point
    } cases[] = {
        {"one colour", [](size_t) { return uint8_t{3}; }},
        {"every colour in turn", [](size_t i) { return static_cast<uint8_t>(i % COLOURS); }},
        {"one point of each colour but one, the rest in that one",
         [](size_t i) { return static_cast<uint8_t>(i < COLOURS - 1 ? i + 1 : 0); }},
        {"the colours in turn and in long stretches",
         [](size_t i) {
             return static_cast<uint8_t>(i % 700 < 350 ? (i / 700) % COLOURS : i % COLOURS);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointLog log;
        for (int frame = 0; frame < 2; ++frame) {  // the same again after a clear
            log.clear();
            std::map<std::pair<int, int>, uint8_t> added;
            for (size_t i = 0; i < ALL; ++i) {
                const auto x = static_cast<int16_t>(i % 128), y = static_cast<int16_t>(i / 128);
                ASSERT_TRUE(log.add(x, y, c.colourOf(i))) << "point " << i;
                added[{x, y}] = c.colourOf(i);
            }
            ASSERT_FALSE(log.overflowed());
            log.group();
            std::map<std::pair<int, int>, uint8_t> sent;
            for (const PointLog::Run& run : log.runs()) {
                for (size_t i = 0; i < run.count; ++i) {
                    const xcb_point_t p = log.points()[run.first + i];
                    EXPECT_TRUE(sent.insert({{p.x, p.y}, run.colour}).second) << "sent twice";
                }
            }
            EXPECT_EQ(sent, added);
            EXPECT_FALSE(log.add(0, 0, c.colourOf(0)));
            EXPECT_TRUE(log.overflowed());
            log.group();
            EXPECT_TRUE(log.runs().empty());
        }
    }
}

TEST(ChangedPels, LitPelsOfTheShadowAreWhatAClearedWindowLacks) {
    Framebuffer fb = canvas(6, 6);
    Fixture f(6, 6);
    put(fb, 0, 5, 0xFFFF00);  // shadow row 0
    put(fb, 5, 0, 0xFFFF00);  // shadow row 5
    const Rect all{0, 0, 6, 6};
    findChangedPels(fb, &all, 1, f.shadow, 0, f.log);
    f.log.clear();
    EXPECT_EQ(findLitPels(f.shadow, 0, 0, 3, 3, 2, f.log), 1U);
    const std::map<std::pair<int, int>, uint32_t> expected{{{0, 2}, f.format.pixelOf(0xFFFF00)}};
    EXPECT_EQ(f.logged(), expected);
}

TEST(ChangedPels, StagedPelsAreTheServersPixelValues) {
    Framebuffer fb = canvas(3, 2);
    Fixture f(3, 2);
    put(fb, 0, 1, 0xFFFFFF);  // top row
    put(fb, 2, 0, 0xFF0000);
    const Rect all{0, 0, 3, 2};
    findChangedPels(fb, &all, 1, f.shadow, 0, f.log);
    uint16_t image[2][4] = {};
    stagePels(f.shadow, f.colours, 0, 0, 3, 2, 2, reinterpret_cast<uint8_t*>(image), 8);
    EXPECT_EQ(image[0][0], 0xFFFF);
    EXPECT_EQ(image[0][1], 0);
    EXPECT_EQ(image[1][2], 0xF800);
    EXPECT_EQ(image[0][3], 0);  // padding left alone
}

// Frames of streaks erased and drawn again one step on, crossing and
// sharing pels, in every colour of the palette, with now and then a
// frame that writes more pels than the list holds, or a fill: frame after
// frame, what is found is what a comparison of the whole framebuffer finds,
// and the shadow then shows exactly the framebuffer.
TEST(ChangedPels, TheWrittenPelsOrElseTheRectanglesFindEveryChange) {
    const LONG width = 64, height = 40;
    constexpr size_t CAPACITY = 300;
    Framebuffer fb = canvas(width, height);
    fb.written.reserve(CAPACITY);
    Fixture found(width, height), whole(width, height);
    DirtyRegion dirty;
    std::mt19937 random(7);
    struct Streak {
        POINTL tail, head;
        platform::Colour colour;
    };
    std::vector<Streak> streaks(30, Streak{{width / 2, height / 2}, {width / 2, height / 2}, {}});
    const Rect all{0, 0, width, height};
    int byWritten = 0, byRects = 0;
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        // Every seventh frame takes long steps: more pels than the list holds.
        const LONG reach = frame % 7 == 3 ? 40 : 7;
        for (const Streak& s : streaks)
            dirty.add(raster::drawLine(fb, s.tail, s.head, platform::Colour{}));
        for (Streak& s : streaks) {
            s.tail = s.head;
            s.head = POINTL{s.tail.x + static_cast<LONG>(random() % (2 * reach + 1)) - reach,
                            s.tail.y + static_cast<LONG>(random() % (2 * reach + 1)) - reach};
            // Every colour of the palette.
            s.colour =
                platform::paletteColour(static_cast<uint8_t>(random() % platform::PALETTE.size()));
            dirty.add(raster::drawLine(fb, s.tail, s.head, s.colour));
        }
        if (frame % 11 == 5)
            dirty.add(raster::fillRect(fb, RECTL{3, 3, 9, 6}, platform::paletteColour(3)));
        (fb.writtenComplete() ? byWritten : byRects) += 1;
        found.log.clear();
        whole.log.clear();
        EXPECT_EQ(findChanges(fb, dirty.rects(), dirty.count(), found.shadow, 3, found.log),
                  findChangedPels(fb, &all, 1, whole.shadow, 3, whole.log));
        EXPECT_EQ(found.logged(), whole.logged());
        for (LONG y = 0; y < height; ++y) {
            for (LONG x = 0; x < width; ++x) {
                ASSERT_EQ(found.colours.pixel(found.shadow.get(x, height - 1 - y)),
                          found.format.pixelOf(fb.rgbAt(x, y)))
                    << "at " << x << ", " << y;
            }
        }
        dirty.clear();
        fb.written.clear();
    }
    EXPECT_GT(byWritten, 40);
    EXPECT_GT(byRects, 8);
}

}  // namespace

namespace {

// The shadow holds the framebuffer's indices as they are: each colour of
// the palette, on odd and even pels, over what it showed before.
TEST(ChangedPels, EveryColourOfThePaletteIsShownAndKeptAsIs) {
    const LONG width = 40;
    Framebuffer fb = canvas(width, 3);
    Fixture f(width, 3);
    const LONG colours = static_cast<LONG>(PALETTE.size());
    for (LONG x = 1; x < colours; ++x) fb.indexRow(1)[2 * x - 1] = static_cast<uint8_t>(x);
    const Rect all{0, 0, width, 3};
    EXPECT_EQ(findChangedPels(fb, &all, 1, f.shadow, 0, f.log), static_cast<size_t>(colours - 1));
    // Over them, on the even pels between, every colour again the other way.
    for (LONG x = 1; x < colours; ++x) {
        fb.indexRow(1)[2 * x] = static_cast<uint8_t>(colours - x);
        fb.indexRow(1)[2 * x - 1] = static_cast<uint8_t>(colours - x);
    }
    f.log.clear();
    EXPECT_EQ(findChangedPels(fb, &all, 1, f.shadow, 0, f.log), 2u * (colours - 1));
    f.log.clear();
    EXPECT_EQ(findChangedPels(fb, &all, 1, f.shadow, 0, f.log), 0U);
    for (LONG x = 0; x < width; ++x) {
        EXPECT_EQ(f.colours.pixel(f.shadow.get(x, 1)), f.format.pixelOf(fb.rgbAt(x, 1)))
            << "pel " << x;
    }
}

}  // namespace
