// SPDX-License-Identifier: MIT
// sdl_probe.cpp: the presentations of the SDL display, seen through the
// linker's --wrap in front of the shared window image's put and SDL's two.
#include <SDL.h>

#include <cstdint>

#include "bench/probe/probe.h"

namespace {

// Counts one presentation, one request per rectangle and the sum of their areas: rectangles of 10
// x 4 and 1 x 1 give 1, 2 and 41.
void noteUploads(const SDL_Rect* rects, int64_t count) {
    probeNotePresent(0);
    int64_t pels = 0;
    // One factor is widened first, so the product is taken in 64 bits, not in int.
    for (int64_t i = 0; i < count; ++i) pels += int64_t{rects[i].w} * rects[i].h;
    probeNoteUploads(1, count, pels);
}

}  // namespace

// SharedWindowImage::put(const SDL_Rect*, size_t, int).
extern "C" void __real__ZN8platform3sdl17SharedWindowImage3putEPK8SDL_Rectmi(void* image,
                                                                             const SDL_Rect* rects,
                                                                             size_t count,
                                                                             int rowOffset);
// The mangled name encodes the parameter types, so a change to put's signature must be repeated
// here or the linker no longer matches it. The image argument carries the member function's this
// pointer.
extern "C" void __wrap__ZN8platform3sdl17SharedWindowImage3putEPK8SDL_Rectmi(void* image,
                                                                             const SDL_Rect* rects,
                                                                             size_t count,
                                                                             int rowOffset) {
    __real__ZN8platform3sdl17SharedWindowImage3putEPK8SDL_Rectmi(image, rects, count, rowOffset);
    noteUploads(rects, static_cast<int64_t>(count));
}

extern "C" int __real_SDL_UpdateWindowSurface(SDL_Window* window);
// This call names no rectangles, so only the time is noted and the upload counts stay as they are.
extern "C" int __wrap_SDL_UpdateWindowSurface(SDL_Window* window) {
    const int result = __real_SDL_UpdateWindowSurface(window);
    probeNotePresent(0);
    return result;
}

extern "C" int __real_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects,
                                                   int count);
extern "C" int __wrap_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects,
                                                   int count) {
    // The real call runs first, so the note follows the presentation, and its result goes back
    // unchanged.
    const int result = __real_SDL_UpdateWindowSurfaceRects(window, rects, count);
    noteUploads(rects, count);
    return result;
}
