#include "platform/display/sdl/surface_blit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform::sdl {

namespace {

// The framebuffer's word layout, 0x00RRGGBB, in SDL's naming.
constexpr Uint32 FRAMEBUFFER_FORMAT = SDL_PIXELFORMAT_RGB888;

bool copiesVerbatim(Uint32 format) {
    // Same layout in a 32-bit word; the top byte is ignored on a window surface.
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

size_t blitToSurface(const Framebuffer& fb, const RECTL* rects, size_t count, SDL_Surface* surface,
                     SDL_Rect* updated) {
    if (surface == nullptr || surface->pixels == nullptr) return 0;
    const LONG surfaceWidth = surface->w;
    const LONG surfaceHeight = surface->h;
    // The surface's rows, bottom first, start at row surfaceHeight - 1; only
    // rows that exist in both can be copied.
    const LONG width = std::min(fb.width, surfaceWidth);
    const LONG height = std::min(fb.height, surfaceHeight);
    const Uint32 format = surface->format->format;
    const bool verbatim = copiesVerbatim(format);
    const int bytesPerPel = surface->format->BytesPerPixel;
    auto* pixels = static_cast<Uint8*>(surface->pixels);

    size_t written = 0;
    for (size_t i = 0; i < count; ++i) {
        const LONG left = std::max<LONG>(rects[i].xLeft, 0);
        const LONG right = std::min(rects[i].xRight, width);
        const LONG bottom = std::max<LONG>(rects[i].yBottom, 0);
        const LONG top = std::min(rects[i].yTop, height);
        if (left >= right || bottom >= top) continue;
        const LONG pels = right - left;
        for (LONG y = bottom; y < top; ++y) {
            const LONG surfaceRow = surfaceHeight - 1 - y;
            const uint32_t* source = fb.row(y) + left;
            Uint8* target = pixels + static_cast<size_t>(surfaceRow) * surface->pitch +
                            static_cast<size_t>(left) * bytesPerPel;
            if (verbatim) {
                std::memcpy(target, source, static_cast<size_t>(pels) * sizeof(uint32_t));
            } else {
                SDL_ConvertPixels(pels, 1, FRAMEBUFFER_FORMAT, source,
                                  static_cast<int>(pels * sizeof(uint32_t)), format, target,
                                  surface->pitch);
            }
        }
        updated[written++] = SDL_Rect{left, surfaceHeight - top, pels, top - bottom};
    }
    return written;
}

}  // namespace platform::sdl
