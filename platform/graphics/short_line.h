// short_line.h: short lines inside the framebuffer, their pels from tables.
//
// The streaks of an animation are a few pels long, and for them the set-up
// of a walk that keeps a running remainder costs more than the pels. A line
// whose ends lie inside the framebuffer and less than SHORT_LINE_LIMIT pels
// apart along each axis takes its steps instead from a table made at compile
// time, indexed by the ends' differences and worked out from the same
// rounding rule as the walk (raster.cpp), so the pels are the same. From it,
// for the row stride of the framebuffer drawn into, comes where each pel
// lies from the first, and the line is a fixed run of stores. Inline, so
// that the presentation space's GpiLine draws a streak and adds its box to
// the changed bounds without a call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/framebuffer.h"
#include "platform/pm.h"

namespace platform::raster {

constexpr LONG SHORT_LINE_LIMIT = 16;
constexpr LONG SHORT_LINE_SPAN = 2 * SHORT_LINE_LIMIT - 1;  // differences -15 ... 15

// How a short line walks from its first end a toward b: each step goes one
// pel along the major axis (plain) or along both axes (diagonal), given in
// x and y pels. There are stepCount steps, and bit k of steps says whether
// the step to pel k + 1 is diagonal. The line's box, right and top
// exclusive, lies at a plus the box offsets.
struct ShortLine {
    uint16_t steps;
    int8_t plainX, plainY;
    int8_t diagonalX, diagonalY;
    uint8_t stepCount;  // the major length
    int8_t boxLeft, boxBottom, boxRight, boxTop;
};

// offset(i) of the rule: pel i from the end with the lower major coordinate
// lies offset(i) pels along the minor axis, rounded to the nearest pel,
// halves away from that end.
constexpr LONG shortLineOffset(LONG i, LONG major, LONG minor) {
    return major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
}

constexpr ShortLine shortLineOf(LONG dx, LONG dy) {
    const LONG adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;  // x when both are equal
    const LONG major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    const int8_t signX = dx < 0 ? -1 : 1, signY = dy < 0 ? -1 : 1;
    // Walking from a toward b, a is the end with the higher major
    // coordinate when the major difference is negative: the rule's steps
    // then come in reverse.
    const bool fromHigh = (xMajor ? dx : dy) < 0;
    ShortLine line{};
    line.stepCount = static_cast<uint8_t>(major);
    for (LONG k = 0; k < major; ++k) {
        if (shortLineOffset(k + 1, major, minor) != shortLineOffset(k, major, minor)) {
            line.steps |= static_cast<uint16_t>(1u << (fromHigh ? major - 1 - k : k));
        }
    }
    line.plainX = xMajor ? signX : 0;
    line.plainY = xMajor ? 0 : signY;
    line.diagonalX = signX;
    line.diagonalY = signY;
    line.boxLeft = static_cast<int8_t>(dx < 0 ? dx : 0);
    line.boxBottom = static_cast<int8_t>(dy < 0 ? dy : 0);
    line.boxRight = static_cast<int8_t>((dx > 0 ? dx : 0) + 1);
    line.boxTop = static_cast<int8_t>((dy > 0 ? dy : 0) + 1);
    return line;
}

struct ShortLineTable {
    ShortLine byDifference[SHORT_LINE_SPAN][SHORT_LINE_SPAN];  // [dy + 15][dx + 15]
};

constexpr ShortLineTable makeShortLineTable() {
    ShortLineTable table{};
    for (LONG row = 0; row < SHORT_LINE_SPAN; ++row) {
        for (LONG col = 0; col < SHORT_LINE_SPAN; ++col) {
            table.byDifference[row][col] =
                shortLineOf(col - (SHORT_LINE_LIMIT - 1), row - (SHORT_LINE_LIMIT - 1));
        }
    }
    return table;
}

inline constexpr ShortLineTable SHORT_LINES = makeShortLineTable();

// Every short line in pels of one framebuffer row stride: where each of its
// pels after the first lies from the first, made from the table above again
// when a line is drawn into a framebuffer whose rows lie otherwise apart. A
// program draws into one client, so that is once for each change of its
// width. Past a line's last pel the offsets repeat it, so that a line can
// set a fixed number of pels, without a branch on its length: setting a pel
// twice in the same colour changes nothing. One line's entry fills one
// cache line.
constexpr LONG SHORT_LINE_STEPS = SHORT_LINE_LIMIT - 1;
// Lines this long or shorter along their major axis (all streaks of the
// dots program are) set this many pels after the first; longer ones set
// the rest too.
constexpr LONG SHORT_LINE_COMMON_STEPS = 10;

struct alignas(64) ShortLineWalk {
    int32_t offsets[SHORT_LINE_STEPS];
    int8_t boxLeft, boxBottom, boxRight, boxTop;
};

struct ShortLineWalks {
    ptrdiff_t rowStride = 0;  // none yet
    ShortLineWalk byDifference[SHORT_LINE_SPAN][SHORT_LINE_SPAN];
};

// Framebuffers with rows further apart walk their lines instead: the
// offsets stay in 32 bits.
constexpr ptrdiff_t SHORT_LINE_MAX_ROW_STRIDE = 1 << 24;

inline ShortLineWalks shortLineWalks;

// Makes shortLineWalks for the row stride (not 0, and no further from 0
// than SHORT_LINE_MAX_ROW_STRIDE).
void prepareShortLineWalks(ptrdiff_t rowStride);

// Draws the line from a to b and gives its box (right and top exclusive)
// when both ends lie inside the framebuffer, the line is short and the
// walks are made for the framebuffer's row stride; else draws nothing and
// returns false. It makes no call, so a caller that inlines it need save
// no registers for one.
__attribute__((always_inline)) inline bool drawPreparedShortLine(Framebuffer& fb, POINTL a,
                                                                 POINTL b, uint32_t rgb,
                                                                 RECTL& box) {
    // Unsigned comparisons: a negative coordinate compares as a large one.
    // The answers are numbers, joined by & without a branch for each.
    const auto below = [](LONG v, LONG size) -> unsigned {
        return static_cast<ULONG>(v) < static_cast<ULONG>(size);
    };
    if (!(below(a.x, fb.width) & below(b.x, fb.width) & below(a.y, fb.height) &
          below(b.y, fb.height))) {
        return false;
    }
    // Both ends lie inside, so neither difference can overflow.
    const ULONG col = static_cast<ULONG>(b.x - a.x + (SHORT_LINE_LIMIT - 1));
    const ULONG row = static_cast<ULONG>(b.y - a.y + (SHORT_LINE_LIMIT - 1));
    if ((col >= SHORT_LINE_SPAN) | (row >= SHORT_LINE_SPAN)) return false;

    const ptrdiff_t stride = fb.stride();
    if (stride != shortLineWalks.rowStride) return false;

    const ShortLineWalk& line = shortLineWalks.byDifference[row][col];
    box = RECTL{a.x + line.boxLeft, a.y + line.boxBottom, a.x + line.boxRight, a.y + line.boxTop};
    uint32_t* const first = fb.row(0) + a.y * stride + a.x;
    *first = rgb;
    // Unrolled: a fixed run of stores, each from its own offset.
#pragma GCC unroll 16
    for (LONG k = 0; k < SHORT_LINE_COMMON_STEPS; ++k) first[line.offsets[k]] = rgb;
    // Longer along x or y than the common streak.
    const ULONG far = SHORT_LINE_LIMIT - 1 - SHORT_LINE_COMMON_STEPS;
    const ULONG farSpan = 2 * SHORT_LINE_COMMON_STEPS;
    if ((col - far > farSpan) | (row - far > farSpan)) {
#pragma GCC unroll 16
        for (LONG k = SHORT_LINE_COMMON_STEPS; k < SHORT_LINE_STEPS; ++k) {
            first[line.offsets[k]] = rgb;
        }
    }
    return true;
}

// The same, making the walks first when the framebuffer's rows lie apart
// otherwise than those of the last one.
inline bool drawShortLine(Framebuffer& fb, POINTL a, POINTL b, uint32_t rgb, RECTL& box) {
    const ptrdiff_t stride = fb.stride();
    if (stride != shortLineWalks.rowStride) {
        if (stride == 0 || stride > SHORT_LINE_MAX_ROW_STRIDE ||
            stride < -SHORT_LINE_MAX_ROW_STRIDE) {
            return false;
        }
        prepareShortLineWalks(stride);
    }
    return drawPreparedShortLine(fb, a, b, rgb, box);
}

}  // namespace platform::raster
