// SPDX-License-Identifier: MIT
#include "platform/display/x11/frame_hints.h"

#include <algorithm>

namespace platform::x11 {

namespace {

constexpr uint32_t HINTS_FUNCTIONS = 1U << 0;
constexpr uint32_t HINTS_DECORATIONS = 1U << 1;

constexpr uint32_t FUNCTION_RESIZE = 1U << 1;
constexpr uint32_t FUNCTION_MOVE = 1U << 2;
constexpr uint32_t FUNCTION_MINIMIZE = 1U << 3;
constexpr uint32_t FUNCTION_MAXIMIZE = 1U << 4;
constexpr uint32_t FUNCTION_CLOSE = 1U << 5;

constexpr uint32_t DECORATION_BORDER = 1U << 1;
constexpr uint32_t DECORATION_RESIZE_HANDLES = 1U << 2;
constexpr uint32_t DECORATION_TITLE = 1U << 3;
constexpr uint32_t DECORATION_MENU = 1U << 4;
constexpr uint32_t DECORATION_MINIMIZE = 1U << 5;
constexpr uint32_t DECORATION_MAXIMIZE = 1U << 6;

// WM_SIZE_HINTS flags.
constexpr uint32_t US_POSITION = 1U << 0;
constexpr uint32_t US_SIZE = 1U << 1;
constexpr uint32_t P_POSITION = 1U << 2;
constexpr uint32_t P_SIZE = 1U << 3;
constexpr uint32_t P_MIN_SIZE = 1U << 4;
constexpr uint32_t P_MAX_SIZE = 1U << 5;
constexpr uint32_t P_WIN_GRAVITY = 1U << 9;
constexpr uint32_t STATIC_GRAVITY = 10;

int16_t toPosition(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

uint16_t toSize(int64_t v) {
    return static_cast<uint16_t>(std::clamp<int64_t>(v, 1, INT16_MAX));
}

}  // namespace

MotifHints motifHintsFor(ULONG frameFlags) {
    MotifHints hints;
    hints.flags = HINTS_FUNCTIONS | HINTS_DECORATIONS;
    // Every frame can be moved; a frame can be closed through its system menu.
    hints.functions = FUNCTION_MOVE;
    hints.decorations = DECORATION_BORDER;
    if (frameFlags & FCF_SIZEBORDER) {
        hints.functions |= FUNCTION_RESIZE;
        hints.decorations |= DECORATION_RESIZE_HANDLES;
    }
    if (frameFlags & FCF_TITLEBAR) hints.decorations |= DECORATION_TITLE;
    if (frameFlags & FCF_SYSMENU) {
        hints.functions |= FUNCTION_CLOSE;
        hints.decorations |= DECORATION_MENU;
    }
    if (frameFlags & FCF_MINBUTTON) {
        hints.functions |= FUNCTION_MINIMIZE;
        hints.decorations |= DECORATION_MINIMIZE;
    }
    if (frameFlags & FCF_MAXBUTTON) {
        hints.functions |= FUNCTION_MAXIMIZE;
        hints.decorations |= DECORATION_MAXIMIZE;
    }
    return hints;
}

ClientPlace clientForFrame(LONG x, LONG y, LONG cx, LONG cy, const Extents& extents,
                           int32_t screenHeight) {
    // 64-bit on the way: frame coordinates may be anywhere in 32 bits.
    const int64_t outerLeft = x;
    int64_t outerTop = int64_t{screenHeight} - (int64_t{y} + cy);
    // The frame's top edge, its title bar, stays on the screen, where the
    // frame can still be moved and closed: a frame that does not fit below
    // it (a screen smaller than the frame) hangs from the screen's top.
    if (outerTop < 0) outerTop = 0;
    return ClientPlace{toPosition(outerLeft + extents.left), toPosition(outerTop + extents.top),
                       toSize(int64_t{cx} - extents.left - extents.right),
                       toSize(int64_t{cy} - extents.top - extents.bottom)};
}

SIZEL visiblePart(SIZEL client, int32_t screenWidth, int32_t screenHeight) {
    return SIZEL{std::clamp<LONG>(client.cx, 0, std::max(screenWidth, 0)),
                 std::clamp<LONG>(client.cy, 0, std::max(screenHeight, 0))};
}

void normalHintsFor(const ClientPlace& place, ULONG frameFlags, uint32_t words[18]) {
    std::fill(words, words + 18, 0U);
    words[0] = US_POSITION | US_SIZE | P_POSITION | P_SIZE | P_WIN_GRAVITY;
    words[1] = static_cast<uint32_t>(static_cast<int32_t>(place.x));
    words[2] = static_cast<uint32_t>(static_cast<int32_t>(place.y));
    words[3] = place.width;
    words[4] = place.height;
    if ((frameFlags & FCF_SIZEBORDER) == 0) {
        words[0] |= P_MIN_SIZE | P_MAX_SIZE;
        words[5] = words[7] = place.width;
        words[6] = words[8] = place.height;
    }
    words[17] = STATIC_GRAVITY;
}

}  // namespace platform::x11
