// SPDX-License-Identifier: MIT
// Placement and resizing (WM_SIZE, CS_SIZEREDRAW), invalid regions and the
// paint bracket, and clients larger than the desktop.
#include <gtest/gtest.h>

#include "platform/core/introspection.h"
#include "platform/display/frame_decorations.h"
#include "tests/platform/core_fixture.h"

namespace quorvel_test {
namespace {

using platform::FrameDecorations;
using platform::VirtualDisplay;

// The frame is placed at 500 by 400 in these tests. A border lies on each side, 4 pels wide by the
// positions used below, so the client is 500 - 8 = 492 wide; in height the title bar goes as well.
constexpr LONG CLIENT_CX = 500 - 2 * FrameDecorations::BORDER;
constexpr LONG CLIENT_CY = 400 - 2 * FrameDecorations::BORDER - FrameDecorations::TITLE_BAR;

// platform::invalidRect gives the core's own rectangle type, with other field names, which
// converts to RECTL when passed here.
bool sameRect(const RECTL& a, const RECTL& b) {
    return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

std::string describe(const RECTL& r) {
    return std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + "," +
           std::to_string(r.xRight) + "," + std::to_string(r.yTop);
}

class PaintAndSizeTest : public CoreTest {};

TEST_F(PaintAndSizeTest, PlacementSendsSizeInsideTheCallAndInvalidatesUnderSizeRedraw) {
    createWindow(CS_SIZEREDRAW, false);
    EXPECT_TRUE(receivedOf(WM_SIZE).empty());
    EXPECT_TRUE(sameRect(platform::invalidRect(client), RECTL{}));
    WinSetWindowPos(frame, NULLHANDLE, 10, 10, 500, 400, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    std::vector<Received> sizes = receivedOf(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    // Old size in mp1, new in mp2, each packed as two 16-bit halves; before the first placement
    // the client was 0 by 0.
    EXPECT_EQ(sizes[0].mp1, 0u);
    EXPECT_EQ(sizes[0].mp2, MPFROM2SHORT(CLIENT_CX, CLIENT_CY));
    EXPECT_TRUE(sameRect(platform::invalidRect(client), RECTL{0, 0, CLIENT_CX, CLIENT_CY}));
    EXPECT_TRUE(display->frameShown());
    // Right and top are exclusive: 10 + 500 and 10 + 400.
    EXPECT_TRUE(sameRect(display->frameRect(), RECTL{10, 10, 510, 410}));

    // The same placement again changes no size: no WM_SIZE.
    WinSetWindowPos(frame, NULLHANDLE, 10, 10, 500, 400, SWP_SIZE | SWP_MOVE);
    EXPECT_EQ(receivedOf(WM_SIZE).size(), 1u);
}

TEST_F(PaintAndSizeTest, ResizeInputSendsOldAndNewSize) {
    createWindow();
    display->resizeClient(300, 200);
    next(false);  // WM_SIZE is sent while the queue looks at the display
    std::vector<Received> sizes = receivedOf(WM_SIZE);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[1].mp1, MPFROM2SHORT(CLIENT_CX, CLIENT_CY));
    EXPECT_EQ(sizes[1].mp2, MPFROM2SHORT(300, 200));
    EXPECT_EQ(platform::clientWindowSize(client).cx, 300);
    EXPECT_EQ(platform::clientFramebuffer(client)->width, 300);
    EXPECT_EQ(platform::clientFramebuffer(client)->height, 200);
}

TEST_F(PaintAndSizeTest, SizeRedrawDecidesWhetherAResizeInvalidates) {
    struct Case {
        const char* name;
        ULONG style;
        bool invalidAfterResize;
    };
    const Case cases[] = {{"size redraw", CS_SIZEREDRAW, true}, {"no style", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the first round no window has been made yet and this does nothing; later it removes
        // the one of the round before.
        WinDestroyWindow(frame);
        createWindow(c.style);
        HPS paint = WinBeginPaint(client, NULLHANDLE, nullptr);  // validate the placement's
        WinEndPaint(paint);
        display->resizeClient(100, 50);
        takeDisplayInput();
        // A region left from the placement would be clipped to 100 by 50 and look like a fresh
        // one, which is why it was validated first.
        EXPECT_EQ(platform::invalidRect(client).right, c.invalidAfterResize ? 100 : 0);
    }
}

TEST_F(PaintAndSizeTest, BeginPaintTakesTheRegionAndEndsThePaintMessages) {
    createWindow();
    // Fetched but not dispatched, so the invalid region is still there for the WinBeginPaint
    // below.
    QMSG qmsg = next(false);
    EXPECT_EQ(qmsg.msg, ULONG{WM_PAINT});
    RECTL update{};
    HPS paint = WinBeginPaint(client, NULLHANDLE, &update);
    EXPECT_NE(paint, NULLHANDLE);
    EXPECT_TRUE(sameRect(update, RECTL{0, 0, CLIENT_CX, CLIENT_CY})) << describe(update);
    EXPECT_TRUE(sameRect(platform::invalidRect(client), RECTL{}));
    EXPECT_EQ(WinEndPaint(paint), TRUE);
    EXPECT_EQ(WinEndPaint(paint), FALSE);  // the paint presentation space is gone
    // Valid again: no more WM_PAINT, and with nothing else the loop ends.
    EXPECT_EQ(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0), FALSE);
}

TEST_F(PaintAndSizeTest, ExposedRectanglesMergeAndAreClippedToTheClient) {
    struct Case {
        const char* name;
        std::vector<RECTL> exposed;
        RECTL update;
    };
    // The region is a single rectangle, so two exposures give their bounds: left min(5, 100) = 5,
    // bottom min(6, 2) = 2, right max(20, 110) = 110, top max(30, 8) = 30. The outside case starts
    // at column CLIENT_CX, the first past the exclusive right edge.
    const Case cases[] = {
        {"one rectangle", {{5, 6, 20, 30}}, {5, 6, 20, 30}},
        {"two merge to their bounds", {{5, 6, 20, 30}, {100, 2, 110, 8}}, {5, 2, 110, 30}},
        {"clipped at every edge", {{-5, -6, 1000, 2000}}, {0, 0, CLIENT_CX, CLIENT_CY}},
        {"inverted does nothing", {{20, 20, 10, 10}}, {0, 0, 0, 0}},
        {"empty does nothing", {{20, 20, 20, 30}}, {0, 0, 0, 0}},
        {"outside does nothing", {{CLIENT_CX, 0, CLIENT_CX + 9, 9}}, {0, 0, 0, 0}},
    };
    createWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties what the placement or the case before left, or it would merge into this case.
        WinEndPaint(WinBeginPaint(client, NULLHANDLE, nullptr));
        for (const RECTL& r : c.exposed) display->expose(r);
        takeDisplayInput();
        // Values no case expects, so that an empty result shows WinBeginPaint wrote zeros.
        RECTL update{-1, -1, -1, -1};
        WinEndPaint(WinBeginPaint(client, NULLHANDLE, &update));
        EXPECT_TRUE(sameRect(update, c.update)) << describe(update);
    }
}

TEST_F(PaintAndSizeTest, ShrinkingClipsTheRegionGatheredBefore) {
    createWindow();
    display->resizeClient(40, 30);
    takeDisplayInput();
    // The whole old client was invalid; what is left is the new client.
    RECTL update{};
    WinEndPaint(WinBeginPaint(client, NULLHANDLE, &update));
    EXPECT_TRUE(sameRect(update, RECTL{0, 0, 40, 30})) << describe(update);
}

// In the core's own pels and in lent ones, and from one kind to the other
// when the display starts or stops lending between the two sizes.
TEST_F(PaintAndSizeTest, ResizeKeepsTheOverlappingPelsAndBlackensNewOnes) {
    struct Case {
        const char* name;
        bool lentBefore, lentAfter;
    };
    const Case cases[] = {
        {"own pels", false, false},
        {"lent pels", true, true},
        {"own pels, then lent", false, true},
        {"lent pels, then own", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the window is made, as the choice between own and lent pels falls when the
        // framebuffer is sized.
        display->lendPelsTopRowFirst(c.lentBefore);
        createWindow();
        HDC hdc = WinOpenWindowDC(client);
        SIZEL page{500, 400};
        HPS hps = GpiCreatePS(hab, hdc, &page, PU_PELS | GPIA_ASSOC);
        RECTL all{0, 0, CLIENT_CX, CLIENT_CY};
        WinFillRect(hps, &all, CLR_WHITE);
        // Placed unevenly, near the bottom left and inside the 10 rows that survive the resize, so
        // that swapped axes, flipped rows or keeping the wrong end of the client would show.
        RECTL corner{3, 2, 5, 4};
        WinFillRect(hps, &corner, CLR_RED);
        const platform::Framebuffer* fb = platform::clientFramebuffer(client);
        ASSERT_EQ(fb->lent(), c.lentBefore);
        // Read back rather than written as constants; the checks make sure that white, red and the
        // black of new pels can be told apart.
        const uint32_t white = fb->rgbAt(0, 0);
        const uint32_t red = fb->rgbAt(3, 2);
        ASSERT_NE(white, 0u);
        ASSERT_NE(red, white);

        display->lendPelsTopRowFirst(c.lentAfter);
        // Wider and lower at once, so one resize tests both new columns and dropped rows.
        display->resizeClient(CLIENT_CX + 20, 10);
        takeDisplayInput();
        // Fetched again, since the resize may have put another kind of pels in its place.
        fb = platform::clientFramebuffer(client);
        ASSERT_EQ(fb->lent(), c.lentAfter);
        ASSERT_EQ(fb->width, CLIENT_CX + 20);
        ASSERT_EQ(fb->height, 10);
        for (LONG y = 0; y < 10; ++y) {
            for (LONG x = 0; x < fb->width; ++x) {
                const bool inCorner = x >= 3 && x < 5 && y >= 2 && y < 4;
                const uint32_t kept = inCorner ? red : white;
                // Pel (4, 3) must be red, (0, 0) white, and (492, 0), in the first new column,
                // black.
                ASSERT_EQ(fb->rgbAt(x, y), x < CLIENT_CX ? kept : 0u) << x << "," << y;
            }
        }
        GpiDestroyPS(hps);
        WinDestroyWindow(frame);
        frame = NULLHANDLE;
    }
}

TEST_F(PaintAndSizeTest, ClientLargerThanTheDesktopHasPelsOnlyOnTheDesktop) {
    createWindow();
    WinSetWindowPos(frame, NULLHANDLE, 10, 10, 65535 + 2 * FrameDecorations::BORDER,
                    65535 + 2 * FrameDecorations::BORDER + FrameDecorations::TITLE_BAR, SWP_SIZE);
    // 65535 by 65535 packed: the largest size that the two 16-bit halves can carry.
    EXPECT_EQ(receivedOf(WM_SIZE).back().mp2, 0xFFFFFFFFu);
    SIZEL size = platform::clientWindowSize(client);
    EXPECT_EQ(size.cx, 65535);
    EXPECT_EQ(size.cy, 65535);
    // The client's corner is at (14, 14): the rest of the desktop.
    const platform::Framebuffer* fb = platform::clientFramebuffer(client);
    EXPECT_EQ(fb->width, VirtualDisplay::DESKTOP_CX - 14);
    EXPECT_EQ(fb->height, VirtualDisplay::DESKTOP_CY - 14);
    // On a desktop of 1024 by 768 that is 1010 * 754 = 761540 pels, not the 4 billion or so of the
    // reported size.
    EXPECT_EQ(fb->pels.size(), static_cast<size_t>(fb->width) * fb->height);

    // The update rectangle is the whole client as reported; filling it
    // touches only the pels that exist.
    RECTL update{};
    HPS paint = WinBeginPaint(client, NULLHANDLE, &update);
    EXPECT_TRUE(sameRect(update, RECTL{0, 0, 65535, 65535})) << describe(update);
    HDC hdc = WinOpenWindowDC(client);
    SIZEL page{500, 400};
    HPS hps = GpiCreatePS(hab, hdc, &page, PU_PELS | GPIA_ASSOC);
    EXPECT_EQ(WinFillRect(hps, &update, CLR_WHITE), TRUE);
    WinEndPaint(paint);
    GpiDestroyPS(hps);
}

// Each case moves the frame partly off the desktop, validates, then moves it back to (10, 10);
// what is invalid after that is what came back on. From the top edge, 768 - 604 = 164 rows had
// stayed on the desktop. From the corner the uncovered part is an L, whose bounds are the whole
// client.
TEST_F(PaintAndSizeTest, MovingOntoTheDesktopInvalidatesThePelsThatComeOnIt) {
    struct Case {
        const char* name;
        LONG fromX, fromY;
        RECTL uncovered;
    };
    // The client's corner lies 4 pels inside the frame's; at x = 900 only
    // 1024 - 904 = 120 of its 492 columns are on the desktop.
    const Case cases[] = {
        {"from the right edge", 900, 10, {120, 0, CLIENT_CX, CLIENT_CY}},
        {"from the top edge", 10, 600, {0, 768 - 604, CLIENT_CX, CLIENT_CY}},
        {"from the corner", 900, 600, {0, 0, CLIENT_CX, CLIENT_CY}},
    };
    createWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With SWP_MOVE alone the two zeros for the size are ignored.
        WinSetWindowPos(frame, NULLHANDLE, c.fromX, c.fromY, 0, 0, SWP_MOVE);
        WinEndPaint(WinBeginPaint(client, NULLHANDLE, nullptr));
        size_t sizes = receivedOf(WM_SIZE).size();
        WinSetWindowPos(frame, NULLHANDLE, 10, 10, 0, 0, SWP_MOVE);
        EXPECT_EQ(receivedOf(WM_SIZE).size(), sizes);  // the size did not change
        EXPECT_TRUE(sameRect(platform::invalidRect(client), c.uncovered))
            << describe(platform::invalidRect(client));
    }
}

TEST_F(PaintAndSizeTest, ZeroSizedClient) {
    createWindow();
    display->resizeClient(0, 0);
    takeDisplayInput();
    EXPECT_EQ(receivedOf(WM_SIZE).back().mp2, 0u);
    // The framebuffer still exists, with no pels in it.
    EXPECT_TRUE(platform::clientFramebuffer(client)->pels.empty());
    EXPECT_TRUE(sameRect(platform::invalidRect(client), RECTL{}));
}

TEST_F(PaintAndSizeTest, PresentsTheChangedRectanglesWhenTheQueueGoesIdle) {
    createWindow();
    size_t framesBefore = display->presentCount();
    HDC hdc = WinOpenWindowDC(client);
    SIZEL page{500, 400};
    HPS hps = GpiCreatePS(hab, hdc, &page, PU_PELS | GPIA_ASSOC);
    std::vector<uint8_t> shown;
    // Copies the pels at the moment they are presented, so the check below sees what was shown and
    // not later drawing.
    display->setPresentHandler([&](const platform::Framebuffer& fb) { shown = fb.pels; });
    POINTL pel{7, 8};
    GpiSetPel(hps, &pel);
    EXPECT_EQ(display->presentCount(), framesBefore);  // nothing shown while drawing
    runLoop();                                         // WM_PAINT, then idle
    EXPECT_EQ(display->presentCount(), framesBefore + 1);
    ASSERT_FALSE(shown.empty());
    // One value per pel, rows from the bottom up: pel (7, 8) is at 8 * 492 + 7 = 3943.
    EXPECT_NE(shown[8 * CLIENT_CX + 7], 0u);
    // Nothing changed since: a second idle presents nothing.
    runLoop();
    EXPECT_EQ(display->presentCount(), framesBefore + 1);
    GpiDestroyPS(hps);
}

}  // namespace
}  // namespace quorvel_test
