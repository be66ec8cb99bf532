// SPDX-License-Identifier: MIT
// present_probe: a known picture through the Wayland display, for the test
// that compares the compositor's screenshot with the framebuffer.
//
//     present_probe FILE [FRAMES]
//
// Opens the frame, draws a first picture (a few coloured rectangles) and then
// a run of FRAMES frames (80 unless given) that each
// change a few rectangles (filled, erased, single pels) or draw a few lines,
// whose written pels the framebuffer lists, presenting each and waiting a
// little between them, so that every frame is drawn in a buffer brought up
// to date from the one shown before, by rectangles or by written pels. Then writes the framebuffer
// to FILE (rows top first, one little-endian 0x00RRGGBB word a pel), says
// "ready WIDTH HEIGHT" on stdout and waits for a close (status 1), presenting
// nothing more: a request to repaint is not followed, so with no frames the
// compositor keeps the first picture as it was first presented.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/app_identity.h"
#include "platform/display/posix/ready_wait.h"
#include "platform/display/wayland/wayland_display.h"
#include "platform/graphics/raster.h"

namespace {

using platform::Framebuffer;

// One of the eight colours after black.
platform::Colour someColour(uint32_t random) {
    return platform::paletteColour(static_cast<uint8_t>(1 + random));
}

uint32_t seed = 2026;
uint32_t nextRandom(uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
}

void fill(Framebuffer& fb, const RECTL& r, platform::Colour colour) {
    platform::raster::fillRect(fb, r, colour);
}

// A rectangle of up to 40 x 40 pels away from the edges, which stay black.
RECTL someRect(const Framebuffer& fb) {
    const LONG w = 1 + static_cast<LONG>(nextRandom(40));
    const LONG h = 1 + static_cast<LONG>(nextRandom(40));
    const LONG x = 1 + static_cast<LONG>(nextRandom(static_cast<uint32_t>(fb.width - w - 1)));
    const LONG y = 1 + static_cast<LONG>(nextRandom(static_cast<uint32_t>(fb.height - h - 1)));
    return RECTL{x, y, x + w, y + h};
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc == 3 ? std::atoi(argv[2]) : 80;
    if (argc < 2 || argc > 3 || frames < 0) {
        std::fprintf(stderr, "usage: present_probe FILE [FRAMES]\n");
        return 2;
    }
    static const platform::AppIdentity identity{"present_probe", "io.github.quorvel.PresentProbe",
                                                nullptr, 0};
    platform::catchCloseSignals();
    platform::wayland::WaylandDisplay display;
    std::string reason;
    if (!display.openFrame("Quorvel", FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MAXBUTTON,
                           identity, reason)) {
        std::fprintf(stderr, "present_probe: cannot open a window: %s\n", reason.c_str());
        return 2;
    }
    const SIZEL size = display.placeFrame(10, 10, 500, 400, true);
    if (size.cx < 100 || size.cy < 100) {
        std::fprintf(stderr, "present_probe: client of %ld x %ld\n", static_cast<long>(size.cx),
                     static_cast<long>(size.cy));
        return 2;
    }
    Framebuffer fb;
    fb.width = size.cx;
    fb.height = size.cy;
    const auto lent = display.lendPels(size);
    if (lent.origin != nullptr) {
        fb.lentOrigin = lent.origin;
        fb.lentStride = lent.stride;
    } else {
        fb.pels.assign(static_cast<size_t>(size.cx * size.cy), 0);
    }
    std::vector<platform::InputEvent> input;
    const platform::Rect whole = platform::Rect::ofSize(fb.width, fb.height);
    fb.written.reserve(display.writtenPelsWanted());
    fb.written.markIncomplete();
    for (int i = 0; i < 6; ++i) fill(fb, someRect(fb), someColour(nextRandom(8)));
    display.present(fb, &whole, 1);
    fb.written.clear();
    for (int frame = 0; frame < frames; ++frame) {
        platform::Rect changed[3];
        if (frame % 4 != 3) {
            // Three lines, in colours or black, across what came before.
            for (platform::Rect& box : changed) {
                const RECTL r = someRect(fb);
                const platform::Colour colour =
                    frame % 5 == 0 ? platform::Colour{} : someColour(nextRandom(8));
                box = platform::raster::drawLine(fb, {r.xLeft, r.yBottom}, {r.xRight, r.yTop},
                                                 colour);
            }
            display.present(fb, changed, 3);
            fb.written.clear();
            display.waitInput(display.monotonicNs() + 15'000'000, input);
            continue;
        }
        changed[0] = someRect(fb);
        fill(fb, changed[0], someColour(nextRandom(8)));
        changed[1] = someRect(fb);
        // Every third frame erases, the others paint over.
        fill(fb, changed[1], frame % 3 == 0 ? platform::Colour{} : someColour(nextRandom(8)));
        changed[2] = someRect(fb);
        changed[2].right = changed[2].left + 1;
        changed[2].top = changed[2].bottom + 1;
        fill(fb, changed[2], someColour(nextRandom(8)));
        display.present(fb, changed, 3);
        fb.written.clear();
        display.waitInput(display.monotonicNs() + 15'000'000, input);
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) return 2;
    for (LONG y = fb.height - 1; y >= 0; --y) {
        for (LONG x = 0; x < fb.width; ++x) {
            const uint32_t pel = fb.rgbAt(x, y);
            const unsigned char bytes[4] = {static_cast<unsigned char>(pel),
                                            static_cast<unsigned char>(pel >> 8),
                                            static_cast<unsigned char>(pel >> 16), 0};
            std::fwrite(bytes, 1, 4, out);
        }
    }
    if (std::fclose(out) != 0) return 2;
    std::printf("ready %ld %ld\n", static_cast<long>(fb.width), static_cast<long>(fb.height));
    std::fflush(stdout);
    for (;;) {
        input.clear();
        display.waitInput(platform::NO_DEADLINE, input);
        for (const auto& event : input)
            if (event.kind == platform::InputEvent::Kind::Close) return 1;
    }
}
