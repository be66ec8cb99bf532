// SPDX-License-Identifier: MIT
// Character strings in the built-in font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas.h"
#include "platform/graphics/font.h"
#include "platform/graphics/raster.h"

namespace {

using namespace raster_test;
using platform::Framebuffer;
using platform::raster::drawString;

// The pels of a picture given top row first, '#' for ink, its top-left pel
// at (left, top).
PelSet pelsOfArt(LONG left, LONG top, const std::vector<std::string>& art) {
    PelSet pels;
    // Rows of the art run downward while y counts upward, so y falls as r grows: with top = 11,
    // the last of nine rows (r = 8) lands on y = 3.
    for (size_t r = 0; r < art.size(); ++r) {
        for (size_t c = 0; c < art[r].size(); ++c) {
            if (art[r][c] == '#')
                pels.insert({left + static_cast<LONG>(c), top - static_cast<LONG>(r)});
        }
    }
    return pels;
}

RECTL drawText(Framebuffer& fb, POINTL start, const std::string& text,
               platform::Colour colour = INK) {
    // The count comes from the string's size, not from a terminator, so a std::string holding a
    // zero byte would be passed on whole.
    return drawString(fb, start, text.data(), static_cast<LONG>(text.size()), colour);
}

TEST(StringTest, CapitalStandsOnTheBaseline) {
    Framebuffer fb = makeCanvas(12, 16);
    const RECTL box = drawText(fb, {2, 3}, "A");
    // Baseline y = 3: the letter's lowest row is the baseline row.
    const PelSet expected = pelsOfArt(2, 11,
                                      {"...##...",  //
                                       "..#..#..",  //
                                       ".#....#.",  //
                                       ".#....#.",  //
                                       ".#....#.",  //
                                       ".######.",  //
                                       ".#....#.",  //
                                       ".#....#.",  //
                                       ".#....#."});
    EXPECT_EQ(inkedPels(fb), expected) << picture(fb);
    expectBox(box, expected);
}

TEST(StringTest, DescenderGoesBelowTheBaseline) {
    Framebuffer fb = makeCanvas(10, 14);
    drawText(fb, {1, 4}, "g");
    // The baseline y = 4 is the sixth row of the art (9 - 5), which leaves the last two rows at y
    // = 3 and 2, below the start point.
    const PelSet expected = pelsOfArt(1, 9,
                                      {"..###.#.",  // top of the small letters
                                       ".#...#..",  //
                                       ".#...#..",  //
                                       "..###...",  //
                                       ".#......",  //
                                       "..####..",  // baseline
                                       ".#....#.",  // below the baseline
                                       "..####.."});
    EXPECT_EQ(inkedPels(fb), expected) << picture(fb);
}

TEST(StringTest, TwoCharacterLabelAdvancesOneCell) {
    Framebuffer fb = makeCanvas(20, 14);
    const RECTL box = drawText(fb, {1, 2}, "15");
    const PelSet expected = pelsOfArt(1, 10,
                                      {"...#.....######.",  //
                                       "..##.....#......",  //
                                       ".#.#.....#......",  //
                                       "...#.....#.###..",  //
                                       "...#.....##...#.",  //
                                       "...#..........#.",  //
                                       "...#..........#.",  //
                                       "...#.....#....#.",  //
                                       ".#####....####.."});
    // The art above is laid out for cells of 8 columns, with the '5' starting at its ninth
    // character. This check names the cause if the cell width ever changes.
    EXPECT_EQ(platform::font::CELL_WIDTH, 8);
    EXPECT_EQ(inkedPels(fb), expected) << picture(fb);
    expectBox(box, expected);
}

TEST(StringTest, OnlyTheCountedCharactersAreDrawn) {
    // In the last case the literals are split because an escape would otherwise swallow the digit:
    // "\05" is one octal escape and "\x015" one hexadecimal escape, whereas here the text is '1',
    // a zero byte and '5', three characters in all.
    const struct {
        const char* name;
        const char* text;
        LONG count;
        const char* sameAs;  // the string that covers the same pels
    } cases[] = {
        {"count 0", "15", 0, ""},
        {"negative count", "15", -1, ""},
        {"very negative count", "15", INT32_MIN, ""},
        {"count shorter than the text", "15", 1, "1"},
        {"spaces draw nothing", "   ", 3, ""},
        {"a terminator inside the count is a box",
         "1\0"
         "5",
         3,
         "1\x01"
         "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Framebuffer fb = makeCanvas(30, 16), reference = makeCanvas(30, 16);
        const RECTL box = drawString(fb, {1, 3}, c.text, c.count, INK);
        // sameAs becomes a std::string by way of its terminator, so it cannot hold a zero byte
        // itself. The last case therefore uses \x01, which draws the same box.
        drawText(reference, {1, 3}, c.sameAs);
        EXPECT_EQ(fb.pels, reference.pels) << picture(fb);
        expectBox(box, inkedPels(fb));
    }
    Framebuffer fb = makeCanvas(10, 10);
    // A null text draws nothing and reports an empty box even with a positive count.
    EXPECT_TRUE(emptyRect(drawString(fb, {1, 3}, nullptr, 5, INK)));
    EXPECT_TRUE(allPels(fb, BACKGROUND));
}

TEST(StringTest, BytesOutsidePrintableAsciiDrawTheBox) {
    Framebuffer box = makeCanvas(10, 16);
    drawText(box, {1, 3}, "\x01");
    // The box is checked against the art once here and then serves as the reference for the other
    // bytes.
    const PelSet boxPels = inkedPels(box);
    EXPECT_EQ(boxPels, pelsOfArt(1, 11,
                                 {"#.#.#.#.",  //
                                  "........",  //
                                  "#.....#.",  //
                                  "........",  //
                                  "#.....#.",  //
                                  "........",  //
                                  "#.....#.",  //
                                  "........",  //
                                  "#.#.#.#."}))
        << picture(box);
    // \x1f and \x7f lie just outside the printable range of 0x20 to 0x7e. \x80 and \xff are
    // negative where char is signed, so a lookup has to treat them as unsigned. Tab and newline
    // get no layout meaning.
    for (const char* byte : {"\x1f", "\x7f", "\x80", "\xff", "\t", "\n"}) {
        SCOPED_TRACE(::testing::Message() << "byte " << int(static_cast<unsigned char>(*byte)));
        Framebuffer fb = makeCanvas(10, 16);
        drawText(fb, {1, 3}, byte);
        EXPECT_EQ(inkedPels(fb), boxPels);
    }
}

TEST(StringTest, EveryPrintableCharacterStaysInItsCell) {
    // Starts at 33 because the space, 32, has no pels and would fail the check that something is
    // drawn.
    for (int c = 33; c <= 126; ++c) {
        SCOPED_TRACE(::testing::Message() << "character " << static_cast<char>(c));
        // The cell covers columns 2 to 9 of 12, so a pel straying sideways by one or two columns
        // is still recorded instead of being clipped away.
        Framebuffer fb = makeCanvas(12, 17);
        const std::string text(1, static_cast<char>(c));
        drawText(fb, {2, 4}, text);
        const PelSet pels = inkedPels(fb);
        EXPECT_FALSE(pels.empty());
        for (const auto& [x, y] : pels) {
            EXPECT_GE(x, 2);
            EXPECT_LT(x, 2 + platform::font::CELL_WIDTH);
            EXPECT_GE(y, 4 - platform::font::DESCENT);
            EXPECT_LT(y, 4 + platform::font::ASCENT);
        }
    }
}

TEST(StringTest, ClippedStringShowsThePartInside) {
    const std::string text = "Quorvel 15 gj";
    Framebuffer whole = makeCanvas(160, 60);
    drawText(whole, {40, 25}, text);
    // A 12 x 10 canvas placed over the whole one at (ox, oy) must see the
    // same pels: the start moves by the opposite offset.
    for (LONG oy = 10; oy <= 40; oy += 3) {
        // The 13 characters take 13 * 8 = 104 columns, x = 40 to 143. The views run from 26 to
        // 146, so the first and the last lie wholly beside the text, and the step of 5 against a
        // cell of 8 cuts the glyphs at varying columns.
        for (LONG ox = 26; ox <= 150; ox += 5) {
            SCOPED_TRACE(::testing::Message() << "view at " << ox << "," << oy);
            Framebuffer fb = makeCanvas(12, 10);
            // At ox = 66 the start is x = -26: three whole cells and two columns of the fourth
            // fall off the left edge, and drawing must resume in the middle of that glyph.
            const RECTL box = drawText(fb, {40 - ox, 25 - oy}, text);
            PelSet expected;
            for (const auto& [x, y] : inkedPels(whole)) {
                if (x >= ox && x < ox + 12 && y >= oy && y < oy + 10)
                    expected.insert({x - ox, y - oy});
            }
            ASSERT_EQ(inkedPels(fb), expected) << picture(fb);
            expectBox(box, expected);
        }
    }
}

TEST(StringTest, StartsFarOutsideDrawNothing) {
    const std::string text = "15";
    // Two characters take 16 columns, so a start at x = -16 ends at column -1, just outside, and x
    // = 20 is the first column past the right edge. From INT32_MAX, adding a cell width would
    // overflow 32 bits.
    const POINTL starts[] = {{INT32_MIN, 5}, {INT32_MAX, 5}, {5, INT32_MIN}, {5, INT32_MAX},
                             {-16, 5},       {20, 5},        {5, -11},       {5, 22}};
    for (const POINTL& s : starts) {
        SCOPED_TRACE(::testing::Message() << "start " << s.x << "," << s.y);
        Framebuffer fb = makeCanvas(20, 20);
        EXPECT_TRUE(emptyRect(drawText(fb, s, text)));
        EXPECT_TRUE(allPels(fb, BACKGROUND));
    }
}

}  // namespace
