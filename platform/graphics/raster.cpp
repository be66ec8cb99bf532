// raster.cpp: lines, markers, pels and rectangles, aliased and clipped to the
// framebuffer.
#include "platform/graphics/raster.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace platform::raster {
namespace {

constexpr RECTL EMPTY_RECT{0, 0, 0, 0};

bool hasPels(const Framebuffer& fb) {
    return fb.width > 0 && fb.height > 0;
}

int64_t absolute(int64_t v) {
    return v < 0 ? -v : v;
}

// ceil(a * b / c) for a, b >= 0 and c > 0, exact over the whole range of
// line lengths: a and b may each be near 2^33, so the product needs 128 bits.
int64_t mulDivCeil(int64_t a, int64_t b, int64_t c) {
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * static_cast<uint64_t>(b);
    const unsigned __int128 d = static_cast<uint64_t>(c);
    return static_cast<int64_t>((p + d - 1) / d);
}

// One line in terms of its major axis m (the axis along which it is longer,
// x when both are equal) and its minor axis n, with m0 <= m1. Pel i, for
// i = 0 ... majorLength, lies at m0 + i, n0 + step * offset(i), where
//   offset(i) = floor((2 * i * minorLength + majorLength) / (2 * majorLength)),
// the minor coordinate rounded to the nearest pel, halves away from the
// starting end. Ordering the ends by the major coordinate makes the pels the
// same whichever end the caller names first.
struct LineAxes {
    bool xMajor;
    int64_t m0, n0;
    int64_t majorLength, minorLength;  // both >= 0
    int64_t step;                      // +1 or -1 along the minor axis
    int64_t majorSize, minorSize;      // framebuffer extent along each axis
};

LineAxes axesOf(const Framebuffer& fb, POINTL a, POINTL b) {
    const int64_t dx = int64_t{b.x} - a.x;
    const int64_t dy = int64_t{b.y} - a.y;
    LineAxes l{};
    l.xMajor = absolute(dx) >= absolute(dy);
    int64_t m0 = l.xMajor ? a.x : a.y, n0 = l.xMajor ? a.y : a.x;
    int64_t m1 = l.xMajor ? b.x : b.y, n1 = l.xMajor ? b.y : b.x;
    if (m1 < m0) {
        std::swap(m0, m1);
        std::swap(n0, n1);
    }
    l.m0 = m0;
    l.n0 = n0;
    l.majorLength = m1 - m0;
    l.minorLength = absolute(n1 - n0);
    l.step = n1 >= n0 ? 1 : -1;
    l.majorSize = l.xMajor ? fb.width : fb.height;
    l.minorSize = l.xMajor ? fb.height : fb.width;
    return l;
}

// Smallest i >= 0 whose offset(i) >= t, for 1 <= t <= minorLength.
int64_t firstIndexWithOffset(const LineAxes& l, int64_t t) {
    // offset(i) >= t  <=>  2 * i * minor >= (2 * t - 1) * major
    return mulDivCeil(2 * t - 1, l.majorLength, 2 * l.minorLength);
}

// The range [first, last] of pel indices that fall inside the framebuffer:
// the pels are never visited one by one outside it, so a line that is tens
// of thousands of pels long costs only its visible part.
bool visibleRange(const LineAxes& l, int64_t& first, int64_t& last) {
    first = std::max<int64_t>(0, -l.m0);
    last = std::min<int64_t>(l.majorLength, l.majorSize - 1 - l.m0);
    if (first > last) return false;

    // Offsets that keep the minor coordinate inside [0, minorSize - 1].
    const int64_t lowOffset = l.step > 0 ? -l.n0 : l.n0 - (l.minorSize - 1);
    const int64_t highOffset = l.step > 0 ? l.minorSize - 1 - l.n0 : l.n0;
    // offset(i) runs from 0 to minorLength, never decreasing.
    if (highOffset < 0 || lowOffset > l.minorLength) return false;
    if (lowOffset > 0) first = std::max(first, firstIndexWithOffset(l, lowOffset));
    if (highOffset < l.minorLength) {
        last = std::min(last, firstIndexWithOffset(l, highOffset + 1) - 1);
    }
    return first <= last;
}

RECTL boxOf(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    return RECTL{static_cast<LONG>(std::min(x0, x1)), static_cast<LONG>(std::min(y0, y1)),
                 static_cast<LONG>(std::max(x0, x1) + 1), static_cast<LONG>(std::max(y0, y1) + 1)};
}

// Marker patterns: 7 x 7 pels centred on the point, top row first, bit 6 the
// leftmost pel. Both are symmetric about their centre pel.
constexpr LONG MARKER_SIZE = 7;
constexpr LONG MARKER_HALF = MARKER_SIZE / 2;
constexpr std::array<uint8_t, MARKER_SIZE> SMALL_CIRCLE{0x1C, 0x22, 0x41, 0x41, 0x41, 0x22, 0x1C};
constexpr std::array<uint8_t, MARKER_SIZE> CROSS{0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41};

const std::array<uint8_t, MARKER_SIZE>* markerPattern(LONG symbol) {
    switch (symbol) {
        case MARKSYM_SMALLCIRCLE:
            return &SMALL_CIRCLE;
        case MARKSYM_CROSS:
            return &CROSS;
        default:
            return nullptr;
    }
}

// Sets steps + 1 pels from pel on, one step along the major axis each, and
// one along the minor axis too whenever the running remainder comes up to
// zero; the remainder is kept less twiceMajor, so that the test is a sign.
// Returns the minor steps taken.
inline int64_t walkLine(uint32_t* pel, ptrdiff_t majorStride, ptrdiff_t minorStride,
                        int64_t remainder, int64_t twiceMinor, int64_t twiceMajor, int64_t steps,
                        uint32_t rgb) {
    int64_t minorSteps = 0;
    *pel = rgb;
    for (; steps > 0; --steps) {
        // The sign taken as a mask, all ones when the step stays on its
        // minor coordinate, rather than compared: compilers turn the
        // comparison into a branch, and short lines step too irregularly
        // for one to be predicted.
        const int64_t stay = remainder + twiceMinor;
        const int64_t stays = stay >> 63;
        remainder = stay - twiceMajor + (twiceMajor & stays);
        minorSteps += 1 + stays;
        pel += majorStride + (minorStride & ~stays);
        *pel = rgb;
    }
    return minorSteps;
}

// Whole masks (all ones or none) and the choice between two values by one:
// short lines take their directions too irregularly for branches to be
// predicted, and compilers turn plain selections back into branches.
inline ptrdiff_t maskOf(bool when) {
    return -static_cast<ptrdiff_t>(when);
}
inline ptrdiff_t choose(ptrdiff_t mask, ptrdiff_t whenSet, ptrdiff_t otherwise) {
    return otherwise ^ ((whenSet ^ otherwise) & mask);
}

// A line with both ends in the framebuffer lies wholly inside it (the
// framebuffer is convex), so it needs no clipping: every pel from a to b,
// and the ends' box. The pels are those of offset(i) counted from the end
// with the lower major coordinate, halves rounding away from it. Counted
// from the other end, the same pels are the ones whose halves round toward
// the start, which is offset(i) with one less in the numerator: so the walk
// always starts at a, with the remainder one lower when a is the end with
// the higher major coordinate.
RECTL drawInsideLine(Framebuffer& fb, POINTL a, POINTL b, uint32_t rgb) {
    // Shifting a ptrdiff_t by this many bits leaves all ones when it is
    // negative: 63 on 64-bit machines, 31 on 32-bit ones (WebAssembly).
    constexpr int SIGN_SHIFT = std::numeric_limits<ptrdiff_t>::digits;
    // Both ends lie inside, so no difference can overflow.
    const ptrdiff_t dx = b.x - a.x;
    const ptrdiff_t dy = b.y - a.y;
    const ptrdiff_t xFalls = dx >> SIGN_SHIFT;  // all ones when b lies left of a
    const ptrdiff_t yFalls = dy >> SIGN_SHIFT;
    const ptrdiff_t adx = (dx ^ xFalls) - xFalls;
    const ptrdiff_t ady = (dy ^ yFalls) - yFalls;
    const ptrdiff_t xMajor = maskOf(adx >= ady);
    const ptrdiff_t majorLength = choose(xMajor, adx, ady);
    const ptrdiff_t minorLength = adx + ady - majorLength;

    // The steps from a toward b along x and y, then along the line's axes.
    const ptrdiff_t width = fb.stride();
    const ptrdiff_t stepX = xFalls | 1;
    const ptrdiff_t stepY = (width ^ yFalls) - yFalls;
    const ptrdiff_t majorStride = choose(xMajor, stepX, stepY);
    const ptrdiff_t minorStride = stepX + stepY - majorStride;
    const int64_t remainder = -majorLength + (majorStride >> SIGN_SHIFT);
    walkLine(fb.row(a.y) + a.x, majorStride, minorStride, remainder, 2 * minorLength,
             2 * majorLength, majorLength, rgb);
    return boxOf(a.x, a.y, b.x, b.y);
}

// A line that may leave the framebuffer: only its visible pels are walked.
// Kept out of line, so that the common line with both ends inside pays
// nothing for the registers this one needs.
__attribute__((noinline)) RECTL drawClippedLine(Framebuffer& fb, POINTL a, POINTL b, uint32_t rgb) {
    if (!hasPels(fb)) return EMPTY_RECT;
    const LineAxes l = axesOf(fb, a, b);
    if (l.majorLength == 0) return setPel(fb, a, rgb);

    int64_t first = 0, last = 0;
    if (!visibleRange(l, first, last)) return EMPTY_RECT;

    // The running form of offset(i) from the first visible pel on: the
    // numerator 2 * i * minor + major, kept as offset = numerator / twiceMajor
    // and its remainder. Only this first pel needs a division.
    const int64_t twiceMajor = 2 * l.majorLength;
    const int64_t twiceMinor = 2 * l.minorLength;
    int64_t offset = 0;
    int64_t remainder = l.majorLength;
    if (first > 0) {
        const unsigned __int128 numerator =
            static_cast<unsigned __int128>(first) * static_cast<uint64_t>(twiceMinor) +
            static_cast<uint64_t>(l.majorLength);
        offset = static_cast<int64_t>(numerator / static_cast<uint64_t>(twiceMajor));
        remainder = static_cast<int64_t>(numerator % static_cast<uint64_t>(twiceMajor));
    }

    const int64_t firstMajor = l.m0 + first;
    const int64_t firstMinor = l.n0 + l.step * offset;
    const int64_t width = fb.stride();
    const ptrdiff_t majorStride = l.xMajor ? 1 : width;
    const ptrdiff_t minorStride = l.xMajor ? l.step * width : l.step;
    uint32_t* const firstPel = l.xMajor ? fb.row(static_cast<LONG>(firstMinor)) + firstMajor
                                        : fb.row(static_cast<LONG>(firstMajor)) + firstMinor;
    const int64_t minorSteps = walkLine(firstPel, majorStride, minorStride, remainder - twiceMajor,
                                        twiceMinor, twiceMajor, last - first, rgb);

    const int64_t lastMajor = l.m0 + last;
    const int64_t lastMinor = firstMinor + l.step * minorSteps;
    return l.xMajor ? boxOf(firstMajor, firstMinor, lastMajor, lastMinor)
                    : boxOf(firstMinor, firstMajor, lastMinor, lastMajor);
}

}  // namespace

void prepareShortLineWalks(ptrdiff_t rowStride) {
    for (LONG row = 0; row < SHORT_LINE_SPAN; ++row) {
        for (LONG col = 0; col < SHORT_LINE_SPAN; ++col) {
            const ShortLine& line = SHORT_LINES.byDifference[row][col];
            ShortLineWalk& walk = shortLineWalks.byDifference[row][col];
            const ptrdiff_t plain = line.plainX + line.plainY * rowStride;
            const ptrdiff_t diagonal = line.diagonalX + line.diagonalY * rowStride;
            ptrdiff_t offset = 0;
            for (LONG k = 0; k < SHORT_LINE_STEPS; ++k) {
                if (k < line.stepCount) offset += (line.steps >> k) & 1u ? diagonal : plain;
                walk.offsets[k] = static_cast<int32_t>(offset);
            }
            walk.boxLeft = line.boxLeft;
            walk.boxBottom = line.boxBottom;
            walk.boxRight = line.boxRight;
            walk.boxTop = line.boxTop;
        }
    }
    shortLineWalks.rowStride = rowStride;
}

RECTL drawWalkedLine(Framebuffer& fb, POINTL a, POINTL b, uint32_t rgb) {
    if (fb.contains(a.x, a.y) && fb.contains(b.x, b.y)) return drawInsideLine(fb, a, b, rgb);
    return drawClippedLine(fb, a, b, rgb);
}

RECTL drawMarker(Framebuffer& fb, POINTL centre, LONG symbol, uint32_t rgb) {
    const auto* pattern = markerPattern(symbol);
    if (pattern == nullptr || !hasPels(fb)) return EMPTY_RECT;

    int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    for (LONG r = 0; r < MARKER_SIZE; ++r) {
        const int64_t y = int64_t{centre.y} + MARKER_HALF - r;
        if (y < 0 || y >= fb.height) continue;
        uint32_t* row = fb.row(static_cast<LONG>(y));
        for (LONG c = 0; c < MARKER_SIZE; ++c) {
            if (((*pattern)[r] & (0x40u >> c)) == 0) continue;
            const int64_t x = int64_t{centre.x} - MARKER_HALF + c;
            if (x < 0 || x >= fb.width) continue;
            row[x] = rgb;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (minX > maxX) return EMPTY_RECT;
    return boxOf(minX, minY, maxX, maxY);
}

RECTL setPel(Framebuffer& fb, POINTL p, uint32_t rgb) {
    if (!fb.contains(p.x, p.y)) return EMPTY_RECT;
    fb.row(p.y)[p.x] = rgb;
    return RECTL{p.x, p.y, p.x + 1, p.y + 1};
}

RECTL fillRect(Framebuffer& fb, const RECTL& rect, uint32_t rgb) {
    const LONG left = std::max<LONG>(rect.xLeft, 0);
    const LONG right = std::min<LONG>(rect.xRight, fb.width);
    const LONG bottom = std::max<LONG>(rect.yBottom, 0);
    const LONG top = std::min<LONG>(rect.yTop, fb.height);
    if (left >= right || bottom >= top) return EMPTY_RECT;
    for (LONG y = bottom; y < top; ++y) std::fill(fb.row(y) + left, fb.row(y) + right, rgb);
    return RECTL{left, bottom, right, top};
}

bool isKnownMarker(LONG symbol) {
    return markerPattern(symbol) != nullptr;
}

}  // namespace platform::raster
