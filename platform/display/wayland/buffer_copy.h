// SPDX-License-Identifier: MIT
// buffer_copy.h: pels between the framebuffer's rows and a wl_shm buffer.
//
// A shown buffer runs top row first, as wl_shm buffers do; the framebuffer's
// row y (y upward) is buffer row rowFromTop(y, height). The X byte of a shown pel
// is 0xFF: XRGB8888 says the compositor ignores it, but some read it as
// alpha (weston's screenshots do), and 0 there would show black.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/rect.h"
#include "platform/pm.h"

namespace platform::wayland {

// Sets the X byte of every pel of the rectangle (framebuffer coordinates,
// already clipped to the buffer) in a buffer of the given height and row
// length (pels).
void setOpaque(uint32_t* top, ptrdiff_t rowPels, LONG height, const Rect& rect);

// Copies the rectangle from one buffer to another of the same layout.
void copyRect(const uint32_t* fromTop, uint32_t* toTop, ptrdiff_t rowPels, LONG height,
              const Rect& rect);

// Copies the rectangle of the framebuffer (already clipped to it) into a
// buffer scale times its size each way, each pel a scale x scale block with
// its X byte set: on an output of that scale, one pel per output pixel.
// height is the buffer's, in its own pixels.
void copyScaledUp(const Framebuffer& fb, const Rect& rect, int32_t scale, uint32_t* top,
                  ptrdiff_t rowPels, LONG height);

// The same for single pels, each an entry as WrittenPels packs it
// (framebuffer coordinates inside the buffer).
void setOpaquePels(uint32_t* top, ptrdiff_t rowPels, LONG height, const uint32_t* entries,
                   size_t count);
void copyPels(const uint32_t* fromTop, uint32_t* toTop, ptrdiff_t rowPels, LONG height,
              const uint32_t* entries, size_t count);

}  // namespace platform::wayland
