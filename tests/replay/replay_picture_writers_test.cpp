// SPDX-License-Identifier: MIT
// The GIF and PNG writers: sizes, orientation, colours, and the GIF's
// merging of equal frames and storing only what changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/palette.h"
#include "tests/replay/picture_reading.h"
#include "tests/support/framebuffers.h"
#include "tools/replay/gif_writer.h"
#include "tools/replay/png_writer.h"

namespace {

using platform::Colour;
using platform::paletteColour;
using test_pels::paint;

// Draws small framebuffers with known pels, passes them through the GIF and PNG writers into
// temporary files, reads the files back and compares the result pel by pel. The marked picture has
// different edges, so a flipped or mirrored image cannot pass. The GIF fixture starts its writer
// during set-up; a test then adds frames and finishes once, after which the same stream is rewound
// and read. Both kinds of framebuffer are tried, those with their own palette pels and those with
// lent colour pels.
constexpr Colour BLACK = paletteColour(0);
constexpr Colour WHITE = paletteColour(1);
constexpr Colour BLUE = paletteColour(2);
constexpr Colour RED = paletteColour(3);

platform::Framebuffer filled(LONG width, LONG height, Colour colour) {
    return test_pels::ownPels(width, height, colour);
}

// A picture whose every pel tells where it is: the bottom row red, the top
// row blue, the left column white, the rest black.
void mark(platform::Framebuffer& fb) {
    for (LONG x = 0; x < fb.width; ++x) {
        paint(fb, x, 0, RED);
        paint(fb, x, fb.height - 1, BLUE);
    }
    // Leaves out the first and last row, so the left corners stay red and blue.
    for (LONG y = 1; y < fb.height - 1; ++y) paint(fb, 0, y, WHITE);
}

platform::Framebuffer marked(LONG width, LONG height) {
    platform::Framebuffer fb = filled(width, height, BLACK);
    mark(fb);
    return fb;
}

// The picture as a viewer shows it: row 0 is the top of the client.
void expectShows(const pictures::Picture& picture, const platform::Framebuffer& fb) {
    // Sizes are compared first so that the loops stay inside the picture. A failed ASSERT leaves
    // only this function, and the calling test goes on.
    ASSERT_EQ(picture.width, fb.width);
    ASSERT_EQ(picture.height, fb.height);
    for (LONG y = 0; y < fb.height; ++y) {
        for (LONG x = 0; x < fb.width; ++x) {
            ASSERT_EQ(picture.at(x, fb.height - 1 - y), fb.rgbAt(x, y))
                << "client pel " << x << "," << y;
        }
    }
}

class GifWriterTest : public testing::Test {
protected:
    void SetUp() override {
        file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        writer.start(file);
    }
    void TearDown() override {
        if (file != nullptr) std::fclose(file);
    }
    void add(const platform::Framebuffer& fb) {
        std::string error;
        ASSERT_TRUE(writer.addFrame(fb, error)) << error;
    }
    // To be called once, after the last add: it finishes the GIF, then reads it from the start of
    // the same stream.
    pictures::Gif finishAndRead() {
        std::string error;
        EXPECT_TRUE(writer.finish(error)) << error;
        std::rewind(file);
        pictures::Gif gif;
        EXPECT_TRUE(pictures::readGif(file, gif, error)) << error;
        return gif;
    }

    std::FILE* file = nullptr;
    // The time of one frame in hundredths of a second; the delays expected below are multiples of
    // it.
    replay::GifWriter writer{5};
};

TEST_F(GifWriterTest, FirstFrameIsTheWholePictureTopRowFirst) {
    platform::Framebuffer fb = marked(7, 5);
    add(fb);
    // Lent pels, top row first, give the same picture: one image standing
    // for both frames.
    test_pels::LentPels lent(7, 5);
    mark(lent.fb);
    add(lent.fb);
    pictures::Gif gif = finishAndRead();
    EXPECT_EQ(gif.width, 7);
    EXPECT_EQ(gif.height, 5);
    EXPECT_TRUE(gif.loops);
    ASSERT_EQ(gif.images.size(), 1u);
    // Two equal frames of 5 each.
    EXPECT_EQ(gif.images[0].delayCs, 10);
    expectShows(gif.images[0].canvas, fb);
}

TEST_F(GifWriterTest, EqualFramesLengthenTheOneBefore) {
    platform::Framebuffer a = marked(6, 4);
    platform::Framebuffer b = a;
    paint(b, 3, 1, RED);
    add(a);
    add(a);
    add(a);
    add(b);
    add(b);
    pictures::Gif gif = finishAndRead();
    // Counts the frames added, not the images stored: five frames become two images, lasting 3 * 5
    // = 15 and 2 * 5 = 10.
    EXPECT_EQ(writer.frameCount(), 5);
    ASSERT_EQ(gif.images.size(), 2u);
    EXPECT_EQ(gif.images[0].delayCs, 15);
    EXPECT_EQ(gif.images[1].delayCs, 10);
    expectShows(gif.images[1].canvas, b);
}

TEST_F(GifWriterTest, LaterFramesHoldOnlyTheChangedRectangle) {
    platform::Framebuffer a = filled(10, 8, BLACK);
    platform::Framebuffer b = a;
    paint(b, 2, 1, WHITE);  // client (2, 1) and (5, 3): rows 6 and 4 from the top
    paint(b, 5, 3, BLUE);
    platform::Framebuffer c = b;
    paint(c, 9, 7, RED);  // the top-right corner only
    add(a);
    add(b);
    add(c);
    pictures::Gif gif = finishAndRead();
    ASSERT_EQ(gif.images.size(), 3u);
    const pictures::GifImage& second = gif.images[1];
    // The smallest rectangle around both changed pels: columns 2 to 5 make a width of 4, and rows
    // 4 to 6 from the top a height of 3. The unchanged pels inside it must still show correctly on
    // the canvas.
    EXPECT_EQ(second.left, 2);
    EXPECT_EQ(second.top, 4);
    EXPECT_EQ(second.width, 4);
    EXPECT_EQ(second.height, 3);
    expectShows(second.canvas, b);
    const pictures::GifImage& third = gif.images[2];
    EXPECT_EQ(third.left, 9);
    EXPECT_EQ(third.top, 0);
    EXPECT_EQ(third.width, 1);
    EXPECT_EQ(third.height, 1);
    expectShows(third.canvas, c);
}

// A sized client keeps its lower-left corner on the picture's.
TEST_F(GifWriterTest, OtherSizesKeepTheLowerLeftCorner) {
    // The first frame fixes the GIF's size at 6 by 5. It is white so that any pel of it left
    // behind by the smaller frame would show.
    add(filled(6, 5, WHITE));
    platform::Framebuffer smaller = marked(3, 2);
    add(smaller);
    add(marked(9, 9));
    pictures::Gif gif = finishAndRead();
    ASSERT_EQ(gif.images.size(), 3u);
    EXPECT_EQ(gif.width, 6);
    EXPECT_EQ(gif.height, 5);

    // What the smaller client does not cover is black, not the white of the frame before.
    platform::Framebuffer expected = filled(6, 5, BLACK);
    for (LONG y = 0; y < smaller.height; ++y) {
        for (LONG x = 0; x < smaller.width; ++x) expected.indexRow(y)[x] = smaller.indexRow(y)[x];
    }
    expectShows(gif.images[1].canvas, expected);

    platform::Framebuffer larger = marked(9, 9);
    platform::Framebuffer cut = filled(6, 5, BLACK);
    // Of the 9 by 9 client only the lowest 5 rows and the leftmost 6 columns remain, so its blue
    // top row is cut away.
    for (LONG y = 0; y < 5; ++y) {
        for (LONG x = 0; x < 6; ++x) cut.indexRow(y)[x] = larger.indexRow(y)[x];
    }
    expectShows(gif.images[2].canvas, cut);
}

// Lent pels may hold any colour.
TEST_F(GifWriterTest, ColoursOutsideThePaletteTakeTheNearest) {
    test_pels::LentPels lent(2, 1);
    // A red and a blue that are a little off the palette's own. With one row, the order of rows
    // plays no part.
    lent.words = {0xf01010, 0x1010e0};
    add(lent.fb);
    pictures::Gif gif = finishAndRead();
    ASSERT_EQ(gif.images.size(), 1u);
    EXPECT_EQ(gif.images[0].canvas.at(0, 0), RED.rgb);
    EXPECT_EQ(gif.images[0].canvas.at(1, 0), BLUE.rgb);
}

// The delay of a GIF frame has 16 bits: a long still picture is split
// rather than let its time wrap.
TEST_F(GifWriterTest, ALongStillPictureKeepsItsWholeTime) {
    platform::Framebuffer fb = marked(3, 3);
    // 65535 / 5 = 13107 frames just fill one delay. Three more bring the total to 65550, which
    // needs at least two images.
    const int frames = 65535 / 5 + 3;
    for (int i = 0; i < frames; ++i) add(fb);
    pictures::Gif gif = finishAndRead();
    ASSERT_GE(gif.images.size(), 2u);
    int total = 0;
    for (const auto& image : gif.images) {
        // A split must not leave an image without any time.
        EXPECT_GT(image.delayCs, 0);
        total += image.delayCs;
        expectShows(image.canvas, fb);
    }
    EXPECT_EQ(total, 5 * frames);
}

TEST_F(GifWriterTest, NoFrameIsAFailure) {
    std::string error;
    EXPECT_FALSE(writer.finish(error));
    EXPECT_FALSE(error.empty());
}

class PngWriterTest : public testing::Test {
protected:
    void SetUp() override {
        file = std::tmpfile();
        ASSERT_NE(file, nullptr);
    }
    void TearDown() override { std::fclose(file); }
    std::FILE* file = nullptr;
};

TEST_F(PngWriterTest, WritesEveryPelTopRowFirst) {
    platform::Framebuffer own = marked(13, 6);
    paint(own, 7, 2, paletteColour(16));
    test_pels::LentPels lent(13, 6);
    mark(lent.fb);
    // The pel is no palette colour, so a PNG writer that reduced lent pels to the palette would
    // fail here.
    lent.fb.lentRow(2)[7] = 0x123456;  // any colour of lent pels is kept exactly
    for (const platform::Framebuffer* fb : {&own, &lent.fb}) {
        SCOPED_TRACE(fb->lent() ? "lent pels" : "own pels");
        // Each framebuffer gets a stream of its own, so the second PNG is not written behind the
        // first.
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        std::string error;
        ASSERT_TRUE(replay::writePng(out, *fb, error)) << error;
        std::rewind(out);
        pictures::Picture picture;
        ASSERT_TRUE(pictures::readPng(out, picture, error)) << error;
        std::fclose(out);
        expectShows(picture, *fb);
    }
}

TEST_F(PngWriterTest, RefusesAClientWithoutPels) {
    std::string error;
    EXPECT_FALSE(replay::writePng(file, filled(0, 10, BLACK), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(replay::writePng(file, filled(10, 0, BLACK), error));
    // The refusal has to come before the first byte goes out, and after both calls the stream
    // still stands at its start.
    EXPECT_EQ(std::ftell(file), 0L) << "nothing written";
}

}  // namespace
