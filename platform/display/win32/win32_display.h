// SPDX-License-Identifier: MIT
// win32_display.h: the frame as a window of Windows' own (Win32 GDI).
//
// The client's framebuffer is the window's picture (native_window.h), lent
// to the core; present() shows the changed rectangles from it. The window
// is placed from the lower-left corner of the work area of the primary
// monitor, the frame's controls as its flags ask, with the program's icon.
// On a monitor of 192 DPI or more (the program is aware of each monitor's
// DPI, through its manifest) each pel is a block of DPI / 96 pixels a side,
// so that the picture stays sharp; sizes and positions stay in pels.
//
// waitInput() is MsgWaitForMultipleObjectsEx on the window's messages and a
// waitable timer set to the core's deadline. The close control, Alt+F4, the
// system menu's Close, WM_CLOSE from another program and the end of the
// session are a close; a window destroyed by anything but the display is
// its failure (for a screen saver's preview, whose parent takes it along
// when the settings close, a close).
#pragma once

#include <vector>

#include "platform/display/display.h"
#include "platform/display/win32/native_window.h"

namespace platform::win32 {

class Win32Display : public Display {
public:
    explicit Win32Display(ShownWindow shown = ShownWindow{});
    ~Win32Display() override;
    Win32Display(const Win32Display&) = delete;
    Win32Display& operator=(const Win32Display&) = delete;

    bool openFrame(const char* title, ULONG frameFlags, const AppIdentity& identity,
                   std::string& reason) override;
    void closeFrame() override;
    SIZEL placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) override;
    SIZEL visibleClientSize(SIZEL clientSize) override;
    LentPels lendPels(SIZEL visible) override;
    void present(const Framebuffer& fb, const Rect* rects, size_t count) override;
    bool waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) override;

protected:
    const NativeWindow& window() const { return window_; }

private:
    ShownWindow shown_;
    NativeWindow window_;
    SIZEL clientSize_{0, 0};
    std::vector<WindowEvent> events_;
    std::vector<PelRect> rects_;
};

}  // namespace platform::win32
