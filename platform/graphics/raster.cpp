// SPDX-License-Identifier: MIT
// raster.cpp: lines, markers, character strings, pels and rectangles,
// aliased and clipped to the framebuffer.
#include "platform/graphics/raster.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "platform/graphics/rect.h"

namespace platform::raster {
namespace {

constexpr Rect EMPTY_RECT{};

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

// The box of the pels from (x0, y0) to (x1, y1), both included.
Rect boxOf(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    return Rect{static_cast<LONG>(std::min(x0, x1)), static_cast<LONG>(std::min(y0, y1)),
                static_cast<LONG>(std::max(x0, x1) + 1), static_cast<LONG>(std::max(y0, y1) + 1)};
}

// Marker patterns: 7 x 7 pels centred on the point, top row first, bit 6 the
// leftmost pel. Both are symmetric about their centre pel.
constexpr LONG MARKER_SIZE = 7;
constexpr LONG MARKER_HALF = MARKER_SIZE / 2;
constexpr uint8_t SMALL_CIRCLE_ROWS[MARKER_SIZE]{0x1C, 0x22, 0x41, 0x41, 0x41, 0x22, 0x1C};
constexpr uint8_t CROSS_ROWS[MARKER_SIZE]{0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41};
constexpr Bitmap SMALL_CIRCLE = bitmapOf(SMALL_CIRCLE_ROWS, MARKER_SIZE);
constexpr Bitmap CROSS = bitmapOf(CROSS_ROWS, MARKER_SIZE);

const Bitmap* markerPattern(LONG symbol) {
    switch (symbol) {
        case MARKSYM_SMALLCIRCLE:
            return &SMALL_CIRCLE;
        case MARKSYM_CROSS:
            return &CROSS;
        default:
            return nullptr;
    }
}

// The visible pels [first, last] of a line into pels of one kind.
template <class Pel>
Rect lineIn(PelRows<Pel> rows, Pel value, WrittenPels& written, const Framebuffer& fb, POINTL a,
            POINTL b) {
    const LineAxes l = axesOf(fb, a, b);
    // A line with both ends inside, as most are, lies inside all along.
    int64_t first = 0, last = l.majorLength;
    if (!(fb.contains(a.x, a.y) && fb.contains(b.x, b.y)) && !visibleRange(l, first, last)) {
        return EMPTY_RECT;
    }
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
    int64_t major = firstMajor;
    int64_t minor = firstMinor;
    const size_t pels = static_cast<size_t>(last - first + 1);
    if (uint32_t* notes = written.noteRun(pels)) {
        // The pel's address and its note move by a fixed step along each
        // axis, both inside the framebuffer all the way.
        const LONG x0 = static_cast<LONG>(l.xMajor ? major : minor);
        const LONG y0 = static_cast<LONG>(l.xMajor ? minor : major);
        Pel* pel = rows.row(y0) + x0;
        const ptrdiff_t stride = rows.stride;
        const ptrdiff_t majorStep = l.xMajor ? 1 : stride;
        const ptrdiff_t minorStep = l.xMajor ? l.step * stride : l.step;
        uint32_t note = WrittenPels::pack(x0, y0);
        const uint32_t majorNote = l.xMajor ? 1u : 1u << 16;
        const uint32_t minorNote =
            l.xMajor ? static_cast<uint32_t>(l.step) << 16 : static_cast<uint32_t>(l.step);
        for (size_t i = 0;;) {
            *pel = value;
            notes[i] = note;
            if (++i == pels) break;
            pel += majorStep;
            note += majorNote;
            remainder += twiceMinor;
            if (remainder >= twiceMajor) {
                remainder -= twiceMajor;
                minor += l.step;
                pel += minorStep;
                note += minorNote;
            }
        }
    } else {
        for (;;) {
            const LONG x = static_cast<LONG>(l.xMajor ? major : minor);
            const LONG y = static_cast<LONG>(l.xMajor ? minor : major);
            rows.row(y)[x] = value;
            written.note(x, y);
            if (major == l.m0 + last) break;
            ++major;
            remainder += twiceMinor;
            if (remainder >= twiceMajor) {
                remainder -= twiceMajor;
                minor += l.step;
            }
        }
    }

    const int64_t lastMajor = l.m0 + last;
    const int64_t lastMinor = minor;
    return l.xMajor ? boxOf(firstMajor, firstMinor, lastMajor, lastMinor)
                    : boxOf(firstMinor, firstMajor, lastMinor, lastMajor);
}

// Draws the bitmap into pels of one kind, bit 0 of its top row at
// (rightX, topY), clipped to width x height, and returns the box of the pels
// written: bit b of row r is the pel (rightX - b, topY - r).
template <class Pel>
Rect bitmapIn(PelRows<Pel> rows, Pel value, WrittenPels& written, LONG width, LONG height,
              int64_t rightX, int64_t topY, const Bitmap& bitmap) {
    if (rightX < 0 || rightX - 7 >= width) return EMPTY_RECT;
    // The bits whose pels lie inside the framebuffer's columns, and the rows
    // with set pels inside its rows.
    unsigned visible = 0xFFu;
    if (rightX < 7) visible &= (2u << rightX) - 1;
    if (rightX >= width) visible &= 0xFFu << (rightX - width + 1);
    int64_t r0 = std::max<int64_t>(bitmap.firstRow, topY - (height - 1));
    int64_t r1 = std::min<int64_t>(bitmap.lastRow, topY);
    if (r0 > r1) return EMPTY_RECT;
    unsigned columns = bitmap.columns;
    size_t pels = bitmap.pels;
    if (r0 != bitmap.firstRow || r1 != bitmap.lastRow || (columns & ~visible) != 0) {
        // Cut by an edge: the rows, columns and number of the pels inside.
        const int64_t from = r0, to = r1;
        columns = 0;
        pels = 0;
        for (int64_t r = from; r <= to; ++r) {
            const unsigned bits = bitmap.rows[r] & visible;
            if (bits == 0) continue;
            if (pels == 0) r0 = r;
            r1 = r;
            columns |= bits;
            pels += static_cast<size_t>(std::popcount(bits));
        }
        if (pels == 0) return EMPTY_RECT;
    }

    // The pels are noted in one run; when the list has no room for them all
    // it is incomplete from here on, and their notes are not kept.
    uint32_t unkept[Bitmap::MAX_PELS];
    uint32_t* notes = written.noteRun(pels);
    if (notes == nullptr) {
        written.markIncomplete();
        notes = unkept;
    }
    const auto right = static_cast<uint32_t>(rightX);
    for (int64_t r = r0; r <= r1; ++r) {
        const LONG y = static_cast<LONG>(topY - r);
        Pel* row = rows.row(y);
        // The note of (right, y): a pel's is that less its bit's number.
        const uint32_t note = WrittenPels::pack(0, y) + right;
        for (unsigned bits = bitmap.rows[r] & visible; bits != 0; bits &= bits - 1) {
            const auto b = static_cast<uint32_t>(std::countr_zero(bits));
            row[right - b] = value;
            *notes++ = note - b;
        }
    }
    return boxOf(rightX - (31 - std::countl_zero(columns)), topY - r1,
                 rightX - std::countr_zero(columns), topY - r0);
}

using font::ASCENT;
using font::CELL_HEIGHT;
using font::CELL_WIDTH;

template <class Pel>
Rect stringIn(PelRows<Pel> rows, Pel value, WrittenPels& written, LONG width, LONG height,
              POINTL start, const char* text, LONG count) {
    // 64-bit positions: a string may start near the end of the coordinate
    // range, where cell and row offsets would overflow 32 bits.
    const int64_t x0 = start.x;
    const int64_t topRowY = int64_t{start.y} + ASCENT - 1;
    if (topRowY < 0 || topRowY - (CELL_HEIGHT - 1) >= height) return EMPTY_RECT;

    // Only the characters whose cells meet the framebuffer are looked at, so
    // a long string far off to the side costs nothing.
    const int64_t firstNeeded = -x0 - (CELL_WIDTH - 1);
    const int64_t kFirst = firstNeeded <= 0 ? 0 : (firstNeeded + CELL_WIDTH - 1) / CELL_WIDTH;
    const int64_t lastSpan = int64_t{width} - 1 - x0;
    if (lastSpan < 0) return EMPTY_RECT;
    const int64_t kLast = std::min<int64_t>(count - 1, lastSpan / CELL_WIDTH);

    Rect box = EMPTY_RECT;
    for (int64_t k = kFirst; k <= kLast; ++k) {
        const Bitmap& glyph = font::glyphOf(static_cast<unsigned char>(text[k]));
        const int64_t rightX = x0 + k * CELL_WIDTH + CELL_WIDTH - 1;
        box = box.united(bitmapIn(rows, value, written, width, height, rightX, topRowY, glyph));
    }
    return box;
}

}  // namespace

// Each figure finds what it can from the geometry alone, then draws through
// withPels, which hands it the pels and the colour in the framebuffer's kind.

Rect drawLine(Framebuffer& fb, POINTL a, POINTL b, Colour colour) {
    if (!hasPels(fb)) return EMPTY_RECT;
    if (a.x == b.x && a.y == b.y) return setPel(fb, a, colour);
    return withPels(fb, colour, [&](auto rows, auto value) {
        return lineIn(rows, value, fb.written, fb, a, b);
    });
}

Rect drawMarker(Framebuffer& fb, POINTL centre, LONG symbol, Colour colour) {
    const auto* pattern = markerPattern(symbol);
    if (pattern == nullptr || !hasPels(fb)) return EMPTY_RECT;
    return withPels(fb, colour, [&](auto rows, auto value) {
        return bitmapIn(rows, value, fb.written, fb.width, fb.height,
                        int64_t{centre.x} + MARKER_HALF, int64_t{centre.y} + MARKER_HALF, *pattern);
    });
}

Rect drawString(Framebuffer& fb, POINTL start, const char* text, LONG count, Colour colour) {
    if (text == nullptr || count <= 0 || !hasPels(fb)) return EMPTY_RECT;
    return withPels(fb, colour, [&](auto rows, auto value) {
        return stringIn(rows, value, fb.written, fb.width, fb.height, start, text, count);
    });
}

Rect setPel(Framebuffer& fb, POINTL p, Colour colour) {
    if (!fb.contains(p.x, p.y)) return EMPTY_RECT;
    withPels(fb, colour, [&](auto rows, auto value) { rows.row(p.y)[p.x] = value; });
    fb.written.note(p.x, p.y);
    return boxOf(p.x, p.y, p.x, p.y);
}

Rect fillRect(Framebuffer& fb, const Rect& rect, Colour colour) {
    const Rect filled = rect.clipped(fb.width, fb.height);
    // A fill writes whole rows: its rectangle tells what changed.
    if (!filled.empty()) fb.written.markIncomplete();
    withPels(fb, colour, [&](auto rows, auto value) {
        for (LONG y = filled.bottom; y < filled.top; ++y) {
            std::fill(rows.row(y) + filled.left, rows.row(y) + filled.right, value);
        }
    });
    return filled;
}

bool isKnownMarker(LONG symbol) {
    return markerPattern(symbol) != nullptr;
}

}  // namespace platform::raster
