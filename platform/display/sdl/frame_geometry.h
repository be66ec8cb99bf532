// frame_geometry.h: from the platform's frame rectangles to SDL's client ones.
//
// The platform places a frame by its outer rectangle, decorations included,
// in desktop pels from the desktop's lower-left corner with y upward. SDL
// places and sizes the client area, in global pels with y downward. The window
// manager's decorations (SDL_GetWindowBordersSize) make the difference.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/pm.h"

namespace platform::sdl {

struct Borders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// The client rectangle that gives a frame of outer size cx x cy with its
// lower-left corner at (x, y) on the desktop. SDL cannot make an empty
// window, so each side is at least one pel.
SDL_Rect clientRectForFrame(LONG x, LONG y, LONG cx, LONG cy, const Borders& borders,
                            const SDL_Rect& desktop);

// The part of a client that can have pels: no more than the desktop shows.
SIZEL visiblePart(SIZEL client, const SDL_Rect& desktop);

// The timeout for SDL_WaitEventTimeout that ends at the deadline or just
// after it, never before: the time left rounded up to whole milliseconds, so
// that a wait never ends early and leaves a fraction of a millisecond to spin
// on. -1 (wait without end) for no deadline, 0 for a deadline already reached.
int waitTimeoutMs(int64_t deadlineNs, int64_t nowNs);

}  // namespace platform::sdl
