// SPDX-License-Identifier: MIT
#include "platform/display/win32/win32_display.h"

#include <algorithm>

#include "platform/display/press.h"

namespace platform::win32 {

// Puts a native window behind the display interface: it lends the window's picture as pel storage,
// copies changed rectangles into it when the core drew elsewhere, and turns window events into
// input events. The client size last given by placeFrame() or a size event stays in clientSize_,
// against which presses are judged. A picture that cannot be made is kept as a failure by
// lendPels(), and the next waitInput() then returns false without waiting.
Win32Display::Win32Display(ShownWindow shown) : shown_(shown) {
    events_.reserve(64);
}

Win32Display::~Win32Display() {
    closeFrame();
}

bool Win32Display::openFrame(const char* title, ULONG frameFlags, const AppIdentity&,
                             std::string& reason) {
    // The window's icon is the program's resource (native_window.cpp).
    FrameControls controls;
    controls.titleBar = (frameFlags & FCF_TITLEBAR) != 0;
    controls.systemMenu = (frameFlags & FCF_SYSMENU) != 0;
    controls.minimise = (frameFlags & FCF_MINBUTTON) != 0;
    controls.maximise = (frameFlags & FCF_MAXBUTTON) != 0;
    controls.sizingBorder = (frameFlags & FCF_SIZEBORDER) != 0;
    controls.taskList = (frameFlags & FCF_TASKLIST) != 0;
    return window_.open(title, shown_, controls, reason);
}

void Win32Display::closeFrame() {
    window_.close();
    clientSize_ = SIZEL{0, 0};
}

SIZEL Win32Display::placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) {
    int32_t width = 0;
    int32_t height = 0;
    window_.place(x, y, cx, cy, show, width, height);
    // Both values start at zero, so the size kept and returned is 0 x 0 unless place() fills them
    // in.
    clientSize_ = SIZEL{width, height};
    return clientSize_;
}

SIZEL Win32Display::visibleClientSize(SIZEL clientSize) {
    // The picture holds the whole client: Windows asks for what comes back
    // into view (WM_PAINT), and the picture answers.
    return clientSize;
}

Display::LentPels Win32Display::lendPels(SIZEL visible) {
    // A closed window or an empty size lends nothing without being a failure, unlike a picture
    // that cannot be made.
    if (!window_.isOpen() || visible.cx <= 0 || visible.cy <= 0) return LentPels{};
    std::string reason;
    uint32_t* pels = window_.makePicture(visible.cx, visible.cy, reason);
    if (pels == nullptr) {
        // The core keeps its own pels; the next wait ends the run.
        keepFailure(reason);
        return LentPels{};
    }
    return LentPels{pels, visible.cx};
}

void Win32Display::present(const Framebuffer& fb, const Rect* rects, size_t count) {
    uint32_t* picture = window_.picture();
    if (picture == nullptr || count == 0) return;
    const LONG width = window_.pictureWidth();
    const LONG height = window_.pictureHeight();
    // The rectangles lie in the framebuffer, which has the picture's size
    // unless a picture for a new size could not be made: the run then ends.
    if (fb.width != width || fb.height != height) return;
    // When the core drew straight into the picture, its pels are already in place and only the
    // rectangles have to be passed on.
    const bool lent = fb.lentOrigin == picture;
    rects_.clear();
    for (size_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        if (!lent) {
            // Top and right are exclusive: bottom 2 and top 5 copy rows 2, 3 and 4, each beginning
            // y * width pels into the picture.
            for (LONG y = r.bottom; y < r.top; ++y) {
                uint32_t* to = picture + y * width;
                for (LONG x = r.left; x < r.right; ++x) to[x] = fb.rgbAt(x, y);
            }
        }
        rects_.push_back(PelRect{r.left, r.bottom, r.right, r.top});
    }
    window_.present(rects_.data(), rects_.size());
}

bool Win32Display::waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) {
    if (failed()) return false;
    events_.clear();
    std::string failure;
    const bool alive = window_.wait(deadlineNs, events_, failure);
    // Events gathered before the wait reported a failure are still translated, so out may hold
    // input even when the result is false.
    for (const WindowEvent& e : events_) {
        switch (e.kind) {
            case WindowEvent::Kind::Button1:
            case WindowEvent::Kind::Button2: {
                const auto kind = e.kind == WindowEvent::Kind::Button1
                                      ? InputEvent::Kind::Button1Down
                                      : InputEvent::Kind::Button2Down;
                // A press for which pressOnClient() gives nothing is dropped. Size events update
                // clientSize_ within this same loop, so a press is judged against the size in
                // force at its place in the sequence; handling sizes separately would break that.
                if (auto press = pressOnClient(kind, e.x, e.y, clientSize_)) out.push_back(*press);
                break;
            }
            case WindowEvent::Kind::Size: {
                clientSize_ = SIZEL{e.x, e.y};
                InputEvent size{InputEvent::Kind::Resize};
                size.x = e.x;
                size.y = e.y;
                out.push_back(size);
                break;
            }
            case WindowEvent::Kind::Close:
                out.push_back(InputEvent{InputEvent::Kind::Close});
                break;
        }
    }
    if (!alive) {
        keepFailure(failure);
        return false;
    }
    return true;
}

}  // namespace platform::win32
