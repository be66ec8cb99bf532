// surface_blit.h: copies changed rectangles of a framebuffer onto an SDL surface.
//
// This is the one place where the platform's y-upward rows meet SDL's
// y-downward ones. The framebuffer's row 0 is the client's bottom row, and the
// client's bottom row is the surface's last row, so the framebuffer is anchored
// at the surface's lower-left corner whatever the two sizes are: a surface
// that is taller or wider than the framebuffer keeps its other pels, and one
// that is smaller gets only the part of each rectangle that fits.
#pragma once

#include <SDL.h>

#include <cstddef>

#include "platform/graphics/framebuffer.h"
#include "platform/pm.h"

namespace platform::sdl {

// Copies the given framebuffer rectangles (y upward, right and top
// exclusive) onto the surface, converting to the surface's pel format, and
// writes to updated the surface rectangles (y downward) that changed, for
// SDL_UpdateWindowSurfaceRects. updated must have room for count entries.
// Returns how many were written: empty and fully clipped rectangles give none.
size_t blitToSurface(const Framebuffer& fb, const RECTL* rects, size_t count, SDL_Surface* surface,
                     SDL_Rect* updated);

}  // namespace platform::sdl
