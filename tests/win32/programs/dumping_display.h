// SPDX-License-Identifier: MIT
// dumping_display.h: the Win32 display, and on request a dump of the
// framebuffer after a present, for the tests to compare with a screenshot
// of the window.
//
// The requests go through files in the folder QUORVEL_DUMP_DIR names: after
// a present, when "request" is there, the display writes the framebuffer to
// "frame" (a binary PPM, rows top first, through "frame.tmp" renamed) and
// removes "request"; then it holds the program, handling the window's
// messages (WM_PAINT, WM_SIZE) but giving the core nothing, until the test
// has removed "frame". The input that came meanwhile goes to the core then.
// When "destroy" is there after a present, the display's window is destroyed
// from under it (and "destroy" removed), as no other program can.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/display/win32/win32_display.h"
#include "tests/win32/programs/host_windows.h"

namespace dumping {

inline bool exists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

class DumpingDisplay : public platform::win32::Win32Display {
public:
    DumpingDisplay(platform::win32::ShownWindow shown, std::string folder)
        : Win32Display(shown), folder_(std::move(folder)) {}

    void present(const platform::Framebuffer& fb, const platform::Rect* rects,
                 size_t count) override {
        Win32Display::present(fb, rects, count);
        if (folder_.empty()) return;
        if (exists(folder_ + "\\destroy")) {
            std::remove((folder_ + "\\destroy").c_str());
            destroyWindow(window().handle());
        }
        if (!exists(folder_ + "\\request")) return;
        write(fb);
        std::remove((folder_ + "\\request").c_str());
        while (exists(folder_ + "\\frame")) {
            if (!Win32Display::waitInput(monotonicNs() + 10'000'000, held_)) break;
        }
    }

    bool waitInput(int64_t deadlineNs, std::vector<platform::InputEvent>& out) override {
        if (!held_.empty()) {
            out.insert(out.end(), held_.begin(), held_.end());
            held_.clear();
            deadlineNs = 0;  // only what is there already
        }
        return Win32Display::waitInput(deadlineNs, out);
    }

private:
    void write(const platform::Framebuffer& fb) {
        const std::string temporary = folder_ + "\\frame.tmp";
        std::FILE* f = std::fopen(temporary.c_str(), "wb");
        if (f == nullptr) return;
        std::fprintf(f, "P6\n%d %d\n255\n", static_cast<int>(fb.width),
                     static_cast<int>(fb.height));
        std::vector<unsigned char> row(static_cast<size_t>(fb.width) * 3);
        for (LONG y = fb.height - 1; y >= 0; --y) {
            for (LONG x = 0; x < fb.width; ++x) {
                const uint32_t rgb = fb.rgbAt(x, y);
                row[3 * x] = static_cast<unsigned char>(rgb >> 16);
                row[3 * x + 1] = static_cast<unsigned char>(rgb >> 8);
                row[3 * x + 2] = static_cast<unsigned char>(rgb);
            }
            std::fwrite(row.data(), 1, row.size(), f);
        }
        if (std::fclose(f) == 0) std::rename(temporary.c_str(), (folder_ + "\\frame").c_str());
    }

    std::string folder_;
    std::vector<platform::InputEvent> held_;
};

}  // namespace dumping
