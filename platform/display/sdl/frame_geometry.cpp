/*
 * Converts between the platform's units and SDL's: frame rectangles to client rectangles, and
 * nanosecond deadlines to millisecond timeouts. The functions keep no state, so results depend on
 * the arguments alone.
 */
#include "platform/display/sdl/frame_geometry.h"

#include <algorithm>
#include <climits>

#include "platform/display/display.h"

namespace platform::sdl {

SDL_Rect clientRectForFrame(LONG x, LONG y, LONG cx, LONG cy, const Borders& borders,
                            const SDL_Rect& desktop) {
    // 64-bit on the way: frame coordinates may be anywhere in 32 bits.
    const int64_t outerLeft = int64_t{desktop.x} + x;
    // The frame's top edge is y + cy: on a desktop 1080 high at 0, y 100 and cy 400 give row 580.
    const int64_t outerTop = int64_t{desktop.y} + desktop.h - (int64_t{y} + cy);
    const int64_t width = int64_t{cx} - borders.left - borders.right;
    const int64_t height = int64_t{cy} - borders.top - borders.bottom;
    auto toInt = [](int64_t v) {
        // Half the int range leaves room to add a position and a size without overflow.
        return static_cast<int>(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2));
    };
    return SDL_Rect{toInt(outerLeft + borders.left), toInt(outerTop + borders.top),
                    toInt(std::max<int64_t>(width, 1)), toInt(std::max<int64_t>(height, 1))};
}

SIZEL visiblePart(SIZEL client, const SDL_Rect& desktop) {
    return SIZEL{std::clamp<LONG>(client.cx, 0, std::max(desktop.w, 0)),
                 std::clamp<LONG>(client.cy, 0, std::max(desktop.h, 0))};
}

int waitTimeoutMs(int64_t deadlineNs, int64_t nowNs) {
    if (deadlineNs == NO_DEADLINE) return -1;
    if (deadlineNs <= nowNs) return 0;
    // Unsigned, because the signed difference could overflow if nowNs were negative.
    const uint64_t left = static_cast<uint64_t>(deadlineNs) - static_cast<uint64_t>(nowNs);
    const uint64_t ms = (left + 999'999) / 1'000'000;
    return static_cast<int>(std::min<uint64_t>(ms, INT_MAX));
}

}  // namespace platform::sdl
