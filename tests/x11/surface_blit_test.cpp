// The blit is where y upward meets y downward: every pel of the surface is
// checked, for surfaces smaller and larger than the framebuffer and for
// surface formats that need a conversion.
#include "platform/display/sdl/surface_blit.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform::sdl {
namespace {

// Checks blitToSurface by giving each framebuffer pel a value that encodes its position, filling
// the surface with this sentinel, and reading the surface back after the blit. makeFramebuffer and
// makeSurface prepare the two sides, and surfacePel undoes the surface format so that the tests
// compare plain 0xRRGGBB values. The sentinel's blue is 0x56 and pelAt's is 0x80, so a copied pel
// cannot pass for an untouched one.
constexpr uint32_t UNTOUCHED = 0x00123456;

// A pel value that tells its framebuffer position apart: red = x, green = y.
uint32_t pelAt(LONG x, LONG y) {
    // Holds for coordinates 0..255; a larger y would run into the red byte. pelAt(7, 7) is
    // 0x070780.
    return (static_cast<uint32_t>(x) << 16) | (y << 8) | 0x80;
}

Framebuffer makeFramebuffer(LONG width, LONG height) {
    Framebuffer fb;
    fb.width = width;
    fb.height = height;
    fb.pels.resize(static_cast<size_t>(width) * height);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) fb.row(y)[x] = pelAt(x, y);
    return fb;
}

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr makeSurface(int width, int height, Uint32 format) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format),
                       &SDL_FreeSurface);
    // Mapped through the surface's own format, so that surfacePel reads UNTOUCHED back whatever
    // the channel order.
    SDL_FillRect(surface.get(), nullptr,
                 SDL_MapRGB(surface->format, (UNTOUCHED >> 16) & 0xFF, (UNTOUCHED >> 8) & 0xFF,
                            UNTOUCHED & 0xFF));
    return surface;
}

uint32_t surfacePel(const SDL_Surface* surface, int x, int row) {
    // The pitch is in bytes and may include padding: five RGB24 pels take 15 bytes, which SDL
    // rounds up to a multiple of four.
    const auto* p = static_cast<const Uint8*>(surface->pixels) + row * surface->pitch +
                    x * surface->format->BytesPerPixel;
    Uint32 raw = 0;
    switch (surface->format->BytesPerPixel) {
        case 4:
            raw = *reinterpret_cast<const Uint32*>(p);
            break;
        case 3:
            raw = p[0] | (p[1] << 8) | (p[2] << 16);  // little-endian byte order
            break;
        default:
            // Unlike FAIL(), this may stand in a function that returns a value; the test goes on
            // with raw still 0.
            ADD_FAILURE() << "unexpected pel size";
    }
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(raw, surface->format, &r, &g, &b);
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// One blit of a single rectangle. The right and top edges of rect are exclusive: {1, 1, 4, 3}
// covers x 1..3 and y 1..2, which on a surface 5 pels high is rows 2..3, so the update is {1, 2,
// 3, 2}.
struct BlitCase {
    const char* name;
    LONG fbWidth, fbHeight;
    int surfaceWidth, surfaceHeight;
    RECTL rect;  // framebuffer pels, y upward
    bool expectUpdate;
    SDL_Rect expectedUpdate;  // surface pels, y downward
};

class BlitTest : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BlitTest, CopiesExactlyTheRectangleFlipped) {
    const BlitCase& c = GetParam();
    const Framebuffer fb = makeFramebuffer(c.fbWidth, c.fbHeight);
    SurfacePtr surface = makeSurface(c.surfaceWidth, c.surfaceHeight, SDL_PIXELFORMAT_RGB888);
    SDL_Rect updated{};
    const size_t n = blitToSurface(fb, &c.rect, 1, surface.get(), &updated);
    // Fatal on a mismatch, because the checks below rely on whether updated was filled in.
    ASSERT_EQ(n, c.expectUpdate ? 1u : 0u);
    if (c.expectUpdate) {
        EXPECT_EQ(updated.x, c.expectedUpdate.x);
        EXPECT_EQ(updated.y, c.expectedUpdate.y);
        EXPECT_EQ(updated.w, c.expectedUpdate.w);
        EXPECT_EQ(updated.h, c.expectedUpdate.h);
    }
    // Every surface pel: inside the update it shows the framebuffer pel whose
    // row counts up from the surface's last row, elsewhere it is untouched.
    for (int row = 0; row < c.surfaceHeight; ++row) {
        for (int x = 0; x < c.surfaceWidth; ++x) {
            const bool inside = c.expectUpdate && x >= updated.x && x < updated.x + updated.w &&
                                row >= updated.y && row < updated.y + updated.h;
            // Counted from the surface's height, not the framebuffer's. With 3 framebuffer rows on
            // a surface of 6, rows 3..5 show y 2..0 and rows 0..2 stay untouched.
            const LONG fbY = c.surfaceHeight - 1 - row;
            const uint32_t expected = inside ? pelAt(x, fbY) : UNTOUCHED;
            ASSERT_EQ(surfacePel(surface.get(), x, row), expected)
                << "surface pel " << x << "," << row;
        }
    }
}

// The last case lies inside the framebuffer but wholly beyond the surface, so it must report no
// update. GoogleTest makes the name part of the test's name: it must be unique and without spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BlitTest,
    ::testing::Values(
        BlitCase{"WholeSameSize", 5, 4, 5, 4, {0, 0, 5, 4}, true, {0, 0, 5, 4}},
        BlitCase{"BottomRowGoesToLastRow", 5, 4, 5, 4, {0, 0, 5, 1}, true, {0, 3, 5, 1}},
        BlitCase{"TopRowGoesToFirstRow", 5, 4, 5, 4, {0, 3, 5, 4}, true, {0, 0, 5, 1}},
        BlitCase{"InnerRectangle", 6, 5, 6, 5, {1, 1, 4, 3}, true, {1, 2, 3, 2}},
        BlitCase{"SurfaceTallerAnchorsAtBottom", 4, 3, 4, 6, {0, 0, 4, 3}, true, {0, 3, 4, 3}},
        BlitCase{"SurfaceWiderKeepsRightPart", 3, 3, 6, 3, {0, 0, 3, 3}, true, {0, 0, 3, 3}},
        BlitCase{"SurfaceShorterDropsTopRows", 4, 6, 4, 3, {0, 0, 4, 6}, true, {0, 0, 4, 3}},
        BlitCase{"SurfaceNarrowerDropsRightPels", 6, 3, 4, 3, {2, 0, 6, 3}, true, {2, 0, 2, 3}},
        BlitCase{
            "RectangleBeyondFramebufferClipped", 4, 4, 4, 4, {-2, -3, 9, 9}, true, {0, 0, 4, 4}},
        BlitCase{"EmptyRectangle", 4, 4, 4, 4, {2, 2, 2, 3}, false, {}},
        BlitCase{"InvertedRectangle", 4, 4, 4, 4, {3, 3, 1, 1}, false, {}},
        BlitCase{"RectangleOutsideSurface", 6, 6, 3, 3, {4, 4, 6, 6}, false, {}}),
    [](const ::testing::TestParamInfo<BlitCase>& info) { return info.param.name; });

// The parameterised cases use RGB888, whose colour bits match the framebuffer's. These formats add
// exchanged red and blue, an alpha byte, which surfacePel leaves out of the comparison, and
// three-byte pels.
TEST(BlitFormats, ConvertsToTheSurfaceFormat) {
    const Uint32 formats[] = {SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_ARGB8888,
                              SDL_PIXELFORMAT_RGB24};
    const Framebuffer fb = makeFramebuffer(5, 3);
    for (Uint32 format : formats) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SurfacePtr surface = makeSurface(5, 3, format);
        const RECTL all{0, 0, 5, 3};
        SDL_Rect updated{};
        ASSERT_EQ(blitToSurface(fb, &all, 1, surface.get(), &updated), 1u);
        for (int row = 0; row < 3; ++row)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(surfacePel(surface.get(), x, row), pelAt(x, 2 - row))
                    << "surface pel " << x << "," << row;
    }
}

TEST(BlitRectangles, SkipsEmptyOnesAndKeepsTheOrder) {
    const Framebuffer fb = makeFramebuffer(8, 8);
    SurfacePtr surface = makeSurface(8, 8, SDL_PIXELFORMAT_RGB888);
    // The middle rectangle has equal left and right edges, hence no width although it is 3 pels
    // high.
    const RECTL rects[] = {{0, 0, 2, 2}, {5, 5, 5, 8}, {6, 6, 8, 8}};
    SDL_Rect updated[3]{};
    ASSERT_EQ(blitToSurface(fb, rects, 3, surface.get(), updated), 2u);
    // Updates are packed: y 0..1 of 8 rows becomes rows 6..7 in entry 0, and entry 1 belongs to
    // the third rectangle, not to the empty one.
    EXPECT_EQ(updated[0].y, 6);
    EXPECT_EQ(updated[1].x, 6);
    EXPECT_EQ(updated[1].y, 0);
    // Framebuffer pel (5, 6), which the empty rectangle would cover if its right edge were
    // inclusive.
    EXPECT_EQ(surfacePel(surface.get(), 5, 1), UNTOUCHED);
    EXPECT_EQ(surfacePel(surface.get(), 7, 0), pelAt(7, 7));
}

}  // namespace
}  // namespace platform::sdl
