// SPDX-License-Identifier: MIT
// The Gpi calls draw through to the client's framebuffer, keep their
// attributes and ignore what they do not know.
#include <gtest/gtest.h>

#include "platform/core/introspection.h"
#include "platform/graphics/raster.h"
#include "tests/platform/core_fixture.h"

namespace quorvel_test {
namespace {

// Draws through Gpi and Win calls on the client window and reads the window's framebuffer back.
// The fixture creates the window, takes its first paint message and opens one presentation space,
// which the tests use alone or beside others on the same window. Whole pictures are checked by
// drawing the same figure with the rasterizer into a blank canvas and comparing the colour indexes
// pel by pel; single pels are checked by their rgb value. Position, colour and marker symbol
// belong to a space, while the framebuffer is shared by the spaces of the window.
platform::Colour colourOf(LONG index) {
    platform::Colour colour;
    EXPECT_TRUE(platform::raster::colourOf(index, colour)) << index;
    return colour;
}

// Gives the form that rgbAt returns, for checks of single pels; whole-buffer comparisons work on
// indexes instead.
uint32_t rgbOf(LONG index) {
    return colourOf(index).rgb;
}

class PresentationSpaceTest : public CoreTest {
protected:
    // The order matters: the space needs the device context of a client that createWindow has
    // made. A failed ASSERT here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        CoreTest::SetUp();
        createWindow();
        next();  // the placement's WM_PAINT
        SIZEL page{500, 400};
        // Both PU_PELS and GPIA_ASSOC are needed: GpiCreatePS returns NULLHANDLE when either is
        // missing, as the last test checks.
        hps = GpiCreatePS(hab, WinOpenWindowDC(client), &page, PU_PELS | GPIT_NORMAL | GPIA_ASSOC);
        ASSERT_NE(hps, NULLHANDLE);
        ASSERT_EQ(GpiSetDrawingMode(hps, DM_DRAW), TRUE);
    }
    // Ends whatever space hps names at that point, so a test that replaces its space must store
    // the new handle there. The result is not checked, since some tests leave a handle whose
    // window is already gone.
    void TearDown() override {
        GpiDestroyPS(hps);
        CoreTest::TearDown();
    }
    // Valid only while the client exists: clientFramebuffer returns null once the window is
    // destroyed, and this dereferences it.
    const platform::Framebuffer& fb() { return *platform::clientFramebuffer(client); }
    // The pels that are not black, as the same figure drawn into a canvas of
    // the framebuffer's size would give them.
    std::vector<uint8_t> expected(const std::function<void(platform::Framebuffer&)>& draw) {
        platform::Framebuffer canvas;
        canvas.width = fb().width;
        canvas.height = fb().height;
        // Index 0 is the background the tests start from. Taking the length from the real buffer
        // keeps the two vectors comparable element by element.
        canvas.pels.assign(fb().pels.size(), 0);
        draw(canvas);
        return canvas.pels;
    }

    HPS hps = NULLHANDLE;
};

// Each case pairs the Gpi calls with the rasterizer calls that must give the same pels, so the
// test checks the passing on of position, colour and symbol, not the shape of a figure.
TEST_F(PresentationSpaceTest, EachFigureDrawsWhatTheRasterizerDraws) {
    struct Case {
        const char* name;
        std::function<void(HPS)> call;
        std::function<void(platform::Framebuffer&)> same;
    };
    const platform::Colour red = colourOf(CLR_RED);
    const Case cases[] = {
        {"line from the current position",
         [](HPS h) {
             POINTL a{10, 20}, b{40, 31};
             GpiMove(h, &a);
             GpiLine(h, &b);
         },
         [&](platform::Framebuffer& c) {
             platform::raster::drawLine(c, {10, 20}, {40, 31}, red);
         }},
        {"lines chain through the current position",
         [](HPS h) {
             POINTL a{10, 20}, b{40, 31}, d{5, 60};
             GpiMove(h, &a);
             // Ends at (40, 31), which becomes the start of the next line to (5, 60).
             GpiLine(h, &b);
             GpiLine(h, &d);
         },
         [&](platform::Framebuffer& c) {
             platform::raster::drawLine(c, {10, 20}, {40, 31}, red);
             platform::raster::drawLine(c, {40, 31}, {5, 60}, red);
         }},
        {"cross marker by default",
         [](HPS h) {
             POINTL p{50, 50};
             GpiMarker(h, &p);
         },
         [&](platform::Framebuffer& c) {
             platform::raster::drawMarker(c, {50, 50}, MARKSYM_CROSS, red);
         }},
        {"small circle marker",
         [](HPS h) {
             POINTL p{50, 50};
             GpiSetMarker(h, MARKSYM_SMALLCIRCLE);
             GpiMarker(h, &p);
         },
         [&](platform::Framebuffer& c) {
             platform::raster::drawMarker(c, {50, 50}, MARKSYM_SMALLCIRCLE, red);
         }},
        {"characters, as many as counted",
         [](HPS h) {
             POINTL p{30, 40};
             // The count rules, not the terminator: 2 of the three characters are drawn, so the
             // expected text is \"15\".
             GpiCharStringAt(h, &p, 2, "152");
         },
         [&](platform::Framebuffer& c) {
             platform::raster::drawString(c, {30, 40}, "15", 2, red);
         }},
        {"one pel",
         [](HPS h) {
             POINTL p{3, 4};
             GpiSetPel(h, &p);
         },
         [&](platform::Framebuffer& c) {
             platform::raster::setPel(c, {3, 4}, red);
         }},
        {"line clipped at the framebuffer",
         [](HPS h) {
             POINTL a{-30, -30}, b{600, 500};
             GpiMove(h, &a);
             GpiLine(h, &b);
         },
         [&](platform::Framebuffer& c) {
             // The rasterizer gets the same unclipped end points, so clipping has to leave the
             // same pels on both sides.
             platform::raster::drawLine(c, {-30, -30}, {600, 500}, red);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Right and top are exclusive, so width and height themselves cover the last column and
        // row.
        RECTL all{0, 0, fb().width, fb().height};
        WinFillRect(hps, &all, CLR_BLACK);
        // Attributes outlast a call: without this reset, the cases after the small circle would
        // start with that symbol.
        GpiSetMarker(hps, MARKSYM_CROSS);
        GpiSetColor(hps, CLR_RED);
        c.call(hps);
        std::vector<uint8_t> want = expected(c.same);
        EXPECT_EQ(fb().pels, want);
        // Two blank pictures would also compare equal, so the expected one must hold at least one
        // red pel.
        EXPECT_NE(std::count(want.begin(), want.end(), red.index), 0);
    }
}

// No attribute is set before the marker, so the picture shows the defaults of a new space.
TEST_F(PresentationSpaceTest, NewSpaceDrawsInNeutralWithCrosses) {
    POINTL p{20, 20};
    GpiMarker(hps, &p);
    std::vector<uint8_t> want = expected([](platform::Framebuffer& c) {
        platform::raster::drawMarker(c, {20, 20}, MARKSYM_CROSS, colourOf(CLR_NEUTRAL));
    });
    EXPECT_EQ(fb().pels, want);
}

TEST_F(PresentationSpaceTest, UnknownColourAndMarkerAreIgnored) {
    // Neither value is a default, so a refused call that reset the attribute, rather than keeping
    // it, would show in the marker drawn below.
    ASSERT_EQ(GpiSetColor(hps, CLR_GREEN), TRUE);
    ASSERT_EQ(GpiSetMarker(hps, MARKSYM_SMALLCIRCLE), TRUE);
    EXPECT_EQ(GpiSetColor(hps, 1234), FALSE);
    EXPECT_EQ(GpiSetColor(hps, -99), FALSE);
    EXPECT_EQ(GpiSetMarker(hps, 999), FALSE);
    EXPECT_EQ(GpiSetDrawingMode(hps, 2), FALSE);
    POINTL p{60, 60};
    GpiMarker(hps, &p);
    std::vector<uint8_t> want = expected([](platform::Framebuffer& c) {
        platform::raster::drawMarker(c, {60, 60}, MARKSYM_SMALLCIRCLE, colourOf(CLR_GREEN));
    });
    EXPECT_EQ(fb().pels, want);
    // This corner is away from the marker at (60, 60); comparing the whole buffer again shows that
    // the refused fill wrote nothing.
    RECTL r{0, 0, 5, 5};
    EXPECT_EQ(WinFillRect(hps, &r, 1234), FALSE);
    EXPECT_EQ(fb().pels, want);
}

TEST_F(PresentationSpaceTest, MarkerAndStringMoveTheCurrentPosition) {
    struct Case {
        const char* name;
        std::function<void(HPS)> call;
    };
    const Case cases[] = {
        {"marker",
         [](HPS h) {
             POINTL p{70, 80};
             GpiMarker(h, &p);
         }},
        {"string",
         [](HPS h) {
             POINTL p{70, 80};
             GpiCharStringAt(h, &p, 1, "7");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECTL all{0, 0, fb().width, fb().height};
        WinFillRect(hps, &all, CLR_BLACK);
        // A start far from (70, 80) makes the two possible lines easy to tell apart.
        POINTL start{1, 1};
        GpiMove(hps, &start);
        c.call(hps);
        // Changed only after the call under test, so that the line's pels differ from those of the
        // marker or character.
        GpiSetColor(hps, CLR_YELLOW);
        POINTL end{90, 80};
        GpiLine(hps, &end);
        // The line runs from (70, 80), not from (1, 1) through (45, 40).
        EXPECT_EQ(fb().rgbAt(90, 80), rgbOf(CLR_YELLOW));
        EXPECT_EQ(fb().rgbAt(80, 80), rgbOf(CLR_YELLOW));
        EXPECT_EQ(fb().rgbAt(45, 40), 0u);
        // Otherwise the next case would draw its own figure in yellow, and its pels could pass for
        // the line's.
        GpiSetColor(hps, CLR_NEUTRAL);
    }
}

TEST_F(PresentationSpaceTest, SetPelLeavesTheCurrentPosition) {
    POINTL start{10, 10}, pel{100, 100}, end{20, 10};
    GpiMove(hps, &start);
    GpiSetPel(hps, &pel);
    // From (10, 10) the line passes (15, 10). Had the pel moved the position, it would come from
    // (100, 100) and miss that point.
    GpiLine(hps, &end);
    EXPECT_EQ(fb().rgbAt(15, 10), rgbOf(CLR_NEUTRAL));
}

TEST_F(PresentationSpaceTest, FillGoesThroughAnyPresentationSpaceOfTheWindow) {
    display->expose(RECTL{0, 0, 30, 30});
    takeDisplayInput();
    RECTL update{};
    HPS paint = WinBeginPaint(client, NULLHANDLE, &update);
    ASSERT_NE(paint, NULLHANDLE);
    EXPECT_EQ(WinFillRect(hps, &update, CLR_BLUE), TRUE);
    // Covers pels 29 and 30 each way. It overwrites the blue at (29, 29) and reaches (30, 30),
    // outside the update rectangle, so the fill is not cut to that rectangle.
    RECTL corner{29, 29, 31, 31};
    EXPECT_EQ(WinFillRect(paint, &corner, CLR_RED), TRUE);
    WinEndPaint(paint);
    // Right and top exclusive.
    EXPECT_EQ(fb().rgbAt(0, 0), rgbOf(CLR_BLUE));
    EXPECT_EQ(fb().rgbAt(28, 28), rgbOf(CLR_BLUE));
    EXPECT_EQ(fb().rgbAt(29, 29), rgbOf(CLR_RED));
    EXPECT_EQ(fb().rgbAt(30, 30), rgbOf(CLR_RED));
    EXPECT_EQ(fb().rgbAt(31, 31), 0u);
    EXPECT_EQ(fb().rgbAt(30, 0), 0u);
}

TEST_F(PresentationSpaceTest, DestroyedSpaceDrawsNothing) {
    ASSERT_EQ(GpiDestroyPS(hps), TRUE);
    // A copy, since fb() refers to the live buffer.
    std::vector<uint8_t> before = fb().pels;
    POINTL a{10, 10}, b{50, 50};
    EXPECT_EQ(GpiSetColor(hps, CLR_WHITE), FALSE);
    EXPECT_EQ(GpiMove(hps, &a), FALSE);
    EXPECT_EQ(GpiLine(hps, &b), GPI_ERROR);
    EXPECT_EQ(GpiMarker(hps, &a), GPI_ERROR);
    EXPECT_EQ(GpiCharStringAt(hps, &a, 1, "1"), GPI_ERROR);
    EXPECT_EQ(GpiSetPel(hps, &a), GPI_ERROR);
    RECTL r{0, 0, 100, 100};
    EXPECT_EQ(WinFillRect(hps, &r, CLR_WHITE), FALSE);
    EXPECT_EQ(fb().pels, before);
    EXPECT_EQ(GpiDestroyPS(hps), FALSE);
    // A new space takes the slot, but the old handle still reaches nothing.
    SIZEL page{500, 400};
    HPS newer = GpiCreatePS(hab, WinOpenWindowDC(client), &page, PU_PELS | GPIA_ASSOC);
    ASSERT_NE(newer, NULLHANDLE);
    EXPECT_NE(newer, hps);
    EXPECT_EQ(GpiSetPel(hps, &a), GPI_ERROR);
    EXPECT_EQ(fb().pels, before);
    // Hands the new space to TearDown, which would otherwise be given the dead handle.
    hps = newer;
}

TEST_F(PresentationSpaceTest, SpaceOfADestroyedWindowDrawsNothing) {
    WinDestroyWindow(frame);
    frame = NULLHANDLE;
    POINTL p{1, 1};
    EXPECT_EQ(GpiSetPel(hps, &p), GPI_ERROR);
    EXPECT_EQ(GpiLine(hps, &p), GPI_ERROR);
    // Asked for directly, as fb() would dereference the null.
    EXPECT_EQ(platform::clientFramebuffer(client), nullptr);
}

// Calls that alternate between spaces, or follow a space that has just
// ended, each reach their own space: none is taken for the one used before.
TEST_F(PresentationSpaceTest, SpacesUsedInTurnKeepTheirOwnColourAndPosition) {
    SIZEL page{500, 400};
    HPS other = GpiCreatePS(hab, WinOpenWindowDC(client), &page, PU_PELS | GPIA_ASSOC);
    ASSERT_NE(other, NULLHANDLE);
    // Two level lines, at heights 10 and 30. Setting up both spaces before drawing either means
    // that a mixed-up position or colour shows at the ends.
    POINTL a{10, 10}, b{20, 10}, c{10, 30}, d{20, 30};
    ASSERT_EQ(GpiSetColor(hps, CLR_RED), TRUE);
    ASSERT_EQ(GpiMove(hps, &a), TRUE);
    ASSERT_EQ(GpiSetColor(other, CLR_BLUE), TRUE);
    ASSERT_EQ(GpiMove(other, &c), TRUE);
    EXPECT_EQ(GpiLine(hps, &b), GPI_OK);
    EXPECT_EQ(GpiLine(other, &d), GPI_OK);
    EXPECT_EQ(fb().rgbAt(10, 10), rgbOf(CLR_RED));
    EXPECT_EQ(fb().rgbAt(20, 10), rgbOf(CLR_RED));
    EXPECT_EQ(fb().rgbAt(10, 30), rgbOf(CLR_BLUE));
    EXPECT_EQ(fb().rgbAt(20, 30), rgbOf(CLR_BLUE));

    // A paint space, drawn through and ended, fails afterwards while the
    // window's own space still draws from where its last line ended.
    HPS paint = WinBeginPaint(client, NULLHANDLE, nullptr);
    ASSERT_NE(paint, NULLHANDLE);
    POINTL e{30, 50};
    EXPECT_EQ(GpiSetPel(paint, &e), GPI_OK);
    ASSERT_EQ(WinEndPaint(paint), TRUE);
    POINTL f{40, 50};
    EXPECT_EQ(GpiSetPel(paint, &f), GPI_ERROR);
    EXPECT_EQ(fb().rgbAt(40, 50), 0u);
    // The first line left this space at (20, 10), so the new one runs straight up through (20,
    // 13).
    POINTL g{20, 15};
    EXPECT_EQ(GpiLine(hps, &g), GPI_OK);
    EXPECT_EQ(fb().rgbAt(20, 13), rgbOf(CLR_RED));

    // The other space ended just after a call through it.
    ASSERT_EQ(GpiDestroyPS(other), TRUE);
    EXPECT_EQ(GpiLine(other, &a), GPI_ERROR);
    EXPECT_EQ(GpiMove(other, &a), FALSE);
}

TEST_F(PresentationSpaceTest, OneDeviceContextPerWindow) {
    HDC dc = WinOpenWindowDC(client);
    EXPECT_NE(dc, NULLHANDLE);
    EXPECT_EQ(WinOpenWindowDC(client), dc);
    EXPECT_EQ(WinOpenWindowDC(frame), NULLHANDLE);
    SIZEL page{500, 400};
    // Only pel units associated with the device context are offered.
    EXPECT_EQ(GpiCreatePS(hab, dc, &page, GPIA_ASSOC), NULLHANDLE);
    EXPECT_EQ(GpiCreatePS(hab, dc, &page, PU_PELS), NULLHANDLE);
}

}  // namespace
}  // namespace quorvel_test
