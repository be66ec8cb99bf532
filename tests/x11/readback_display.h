// SPDX-License-Identifier: MIT
// readback_display.h: an X11 display that reads its window back after each
// presentation (GetImage, which the server answers only after the requests
// before it) and compares it pel for pel with the framebuffer.
//
// SIGUSR2 stops the checks and SIGUSR1 starts them again (while another
// window covers part of this one, GetImage reads that window's pels). A
// difference ends the program with status 3 and a line on stderr. After each
// presentation "presented P checked C unchecked U exposed E" goes to stdout
// (U: the presentations made while the checks were stopped, E: the
// exposures read), so that a test can wait for frames and for these moments
// rather than for time; at the end "readback: N presents checked, M points,
// P puts".
#pragma once

#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/display/x11/x11_display.h"

namespace readback {

using platform::x11::PresentPath;
using platform::x11::ShownWindow;
using platform::x11::X11Display;

inline volatile sig_atomic_t checking = 1;

extern "C" inline void startChecks(int) {
    checking = 1;
}
extern "C" inline void stopChecks(int) {
    checking = 0;
}

inline void takeCheckSignals() {
    signal(SIGUSR1, startChecks);
    signal(SIGUSR2, stopChecks);
}

// The presentation path named on a command line, or false.
inline bool pathNamed(const char* name, PresentPath& path) {
    if (std::strcmp(name, "shm") == 0) {
        path = PresentPath::SharedPuts;
    } else if (std::strcmp(name, "core") == 0) {
        path = PresentPath::CorePuts;
    } else if (std::strcmp(name, "auto") == 0) {
        path = PresentPath::Automatic;
    } else {
        return false;
    }
    return true;
}

class CheckedDisplay : public X11Display {
public:
    explicit CheckedDisplay(PresentPath path, ShownWindow shown = {}) : X11Display(path, shown) {}
    ~CheckedDisplay() override {
        const platform::x11::PresentStats& stats = presentStats();
        std::printf("readback: %ld presents checked, %ld points, %ld puts\n", checked_,
                    static_cast<long>(stats.points), static_cast<long>(stats.puts));
        std::fflush(stdout);
    }

    void present(const platform::Framebuffer& fb, const platform::Rect* rects,
                 size_t count) override {
        // Read once, before the presentation: one counted without a check
        // has none under way after it, whenever the signal comes.
        const bool checks = checking != 0;
        X11Display::present(fb, rects, count);
        if (!checks) {
            ++unchecked_;
        } else if (fb.width > 0 && fb.height > 0) {
            check(fb);
        }
        std::printf("presented %ld checked %ld unchecked %ld exposed %ld\n", ++presented_, checked_,
                    unchecked_, exposed_);
        std::fflush(stdout);
    }

    // Counts the exposures the display has read (and repaired, as it reads
    // them): a test that uncovers the window waits for one before checking.
    bool waitInput(int64_t deadlineNs, std::vector<platform::InputEvent>& out) override {
        const size_t before = out.size();
        const bool alive = X11Display::waitInput(deadlineNs, out);
        for (size_t i = before; i < out.size(); ++i)
            if (out[i].kind == platform::InputEvent::Kind::Expose) ++exposed_;
        return alive;
    }

private:
    void check(const platform::Framebuffer& fb) {
        const SIZEL window = windowSize();
        const int32_t rowOffset = window.cy - fb.height;
        if (rowOffset < 0 || window.cx < fb.width) return;
        // The window's size as the server has it once the image is taken,
        // asked right behind it. The server may have changed the size after
        // this presentation (a window manager, xdotool): then the window
        // shows what it cleared or kept of the old size, not yet this
        // display's answer, which comes at the presentation after the
        // display hears of it.
        const xcb_get_image_cookie_t imageAsked =
            xcb_get_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, this->window(), 0,
                          static_cast<int16_t>(rowOffset), static_cast<uint16_t>(fb.width),
                          static_cast<uint16_t>(fb.height), ~0U);
        const xcb_get_geometry_cookie_t geometryAsked =
            xcb_get_geometry(connection(), this->window());
        xcb_generic_error_t* error = nullptr;
        xcb_get_image_reply_t* image = xcb_get_image_reply(connection(), imageAsked, &error);
        std::free(error);
        error = nullptr;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection(), geometryAsked, &error);
        std::free(error);
        const bool sizeKnown =
            geometry != nullptr && geometry->width == window.cx && geometry->height == window.cy;
        std::free(geometry);
        if (image == nullptr || !sizeKnown) {
            // The window changed size since: the next presentation shows it.
            std::free(image);
            return;
        }
        const uint8_t* data = xcb_get_image_data(image);
        const int bytes = pixelFormat().bytesPerPixel();
        const size_t stride =
            static_cast<size_t>(xcb_get_image_data_length(image)) / static_cast<size_t>(fb.height);
        long differ = 0;
        LONG firstX = 0, firstY = 0;
        uint32_t shown = 0, wanted = 0;
        for (LONG y = 0; y < fb.height; ++y) {
            const uint8_t* row = data + static_cast<size_t>(fb.height - 1 - y) * stride;
            for (LONG x = 0; x < fb.width; ++x) {
                uint32_t value = 0;
                std::memcpy(&value, row + static_cast<size_t>(x) * static_cast<size_t>(bytes),
                            static_cast<size_t>(bytes));
                const uint32_t expected = pixelFormat().storedOf(fb.rgbAt(x, y));
                const uint32_t mask = bytes == 4 ? 0xFFFFFFFFU : (1U << (8 * bytes)) - 1;
                if (((value ^ expected) & mask & depthMask()) != 0) {
                    if (differ++ == 0) {
                        firstX = x;
                        firstY = y;
                        shown = value;
                        wanted = expected;
                    }
                }
            }
        }
        std::free(image);
        ++checked_;
        if (differ > 0) {
            std::fprintf(stderr,
                         "readback: %ld pels differ after present %ld, the first at (%d, %d): "
                         "window 0x%x, framebuffer 0x%x\n",
                         differ, checked_, static_cast<int>(firstX), static_cast<int>(firstY),
                         shown, wanted);
            _exit(3);
        }
    }

    // The bits of a stored pel that the depth uses.
    uint32_t depthMask() const {
        return pixelFormat().bitsPerPixel() == 32 ? 0xFFFFFFFFU >> (32 - depth()) : 0xFFFFFFFFU;
    }
    int depth() const { return windowDepth(); }

    long presented_ = 0;
    long checked_ = 0;
    long unchecked_ = 0;
    long exposed_ = 0;
};

}  // namespace readback
