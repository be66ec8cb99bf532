// SPDX-License-Identifier: MIT
// The canvas pels are where y upward meets y downward and 0x00RRGGBB meets
// R, G, B, A bytes: every pel of the canvas is checked, for canvases smaller
// and larger than the framebuffer, with rectangles inside, across the edges
// and empty.
#include "platform/display/web/canvas_pels.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/framebuffers.h"

namespace platform::web {
namespace {

constexpr uint32_t BLACK = 0;

// A colour that tells a pel from its neighbours and from the pels of the
// same column in the other rows of these small framebuffers.
Colour pelAt(LONG x, LONG y) {
    return paletteColour(static_cast<uint8_t>((x + 4 * y) % PALETTE.size()));
}

// Pels of the core's own, or lent, of that pattern.
struct Pels {
    Pels(LONG width, LONG height, bool lentPels) : lent(width, height) {
        own = test_pels::ownPels(width, height);
        Framebuffer& fb = lentPels ? lent.fb : own;
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x) test_pels::paint(fb, x, y, pelAt(x, y));
        shown = &fb;
    }
    test_pels::LentPels lent;
    Framebuffer own;
    const Framebuffer* shown = nullptr;
};

bool inside(const Rect& r, LONG x, LONG y) {
    return x >= r.left && x < r.right && y >= r.bottom && y < r.top;
}

struct Case {
    const char* name;
    LONG fbWidth, fbHeight;
    LONG canvasWidth, canvasHeight;
    std::vector<Rect> rects;
    std::vector<Rect> changed;  // rows counted from the top
};

TEST(CanvasPels, CopiesTheRectanglesWithRowsTurnedOverAndNothingElse) {
    const Case cases[] = {
        {"same size, one rectangle", 8, 6, 8, 6, {{1, 1, 4, 3}}, {{1, 3, 4, 5}}},
        {"whole", 8, 6, 8, 6, {{0, 0, 8, 6}}, {{0, 0, 8, 6}}},
        {"two, one empty", 8, 6, 8, 6, {{2, 2, 2, 5}, {5, 0, 8, 1}}, {{5, 5, 8, 6}}},
        {"across the edges", 8, 6, 8, 6, {{-3, 4, 20, 40}}, {{0, 0, 8, 2}}},
        {"wholly outside", 8, 6, 8, 6, {{8, 0, 12, 6}, {0, -5, 8, 0}}, {}},
        // The canvas is taller and wider: the framebuffer sits at its
        // lower-left corner, the rest stays black.
        {"larger canvas", 4, 3, 7, 5, {{0, 0, 4, 3}}, {{0, 2, 4, 5}}},
        // Smaller: only what both hold.
        {"smaller canvas", 8, 6, 5, 4, {{3, 2, 8, 6}}, {{3, 0, 5, 2}}},
    };
    for (const bool lent : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (lent ? ", lent pels" : ""));
            const Pels pels(c.fbWidth, c.fbHeight, lent);
            const Framebuffer& fb = *pels.shown;
            CanvasPels canvas;
            canvas.resize(c.canvasWidth, c.canvasHeight);
            std::vector<Rect> changed;
            canvas.copy(fb, c.rects.data(), c.rects.size(), changed);
            EXPECT_EQ(changed, c.changed);
            for (LONG row = 0; row < c.canvasHeight; ++row) {
                for (LONG x = 0; x < c.canvasWidth; ++x) {
                    const LONG y = c.canvasHeight - 1 - row;  // framebuffer row, upward
                    bool copied = x < c.fbWidth && y < c.fbHeight;
                    bool inAny = false;
                    for (const Rect& r : c.rects) inAny = inAny || inside(r, x, y);
                    const uint32_t expected = copied && inAny ? pelAt(x, y).rgb : BLACK;
                    ASSERT_EQ(canvas.rgbAt(x, row), expected) << "x " << x << " row " << row;
                }
            }
        }
    }
}

TEST(CanvasPels, BytesAreRedGreenBlueOpaque) {
    test_pels::LentPels lent(2, 1);  // lent pels may hold any colour
    lent.words = {0x112233, 0xA0B0C0};
    const Framebuffer& fb = lent.fb;
    CanvasPels canvas;
    canvas.resize(2, 1);
    std::vector<Rect> changed;
    const Rect all{0, 0, 2, 1};
    canvas.copy(fb, &all, 1, changed);
    const uint8_t* b = canvas.bytes();
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]}),
              (std::vector<int>{0x11, 0x22, 0x33, 0xFF, 0xA0, 0xB0, 0xC0, 0xFF}));
}

TEST(CanvasPels, ANewSizeStartsBlackAndANegativeOneIsEmpty) {
    const Framebuffer fb = test_pels::ownPels(3, 3, paletteColour(1));
    CanvasPels canvas;
    canvas.resize(3, 3);
    std::vector<Rect> changed;
    const Rect all{0, 0, 3, 3};
    canvas.copy(fb, &all, 1, changed);
    canvas.resize(4, 2);
    for (LONG row = 0; row < 2; ++row)
        for (LONG x = 0; x < 4; ++x) EXPECT_EQ(canvas.rgbAt(x, row), BLACK);
    canvas.resize(-5, 7);
    EXPECT_EQ(canvas.width(), 0);
    changed.clear();
    canvas.copy(fb, &all, 1, changed);
    EXPECT_TRUE(changed.empty());
}

}  // namespace
}  // namespace platform::web
