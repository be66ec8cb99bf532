// SPDX-License-Identifier: MIT
// native_window.h: the Win32 window itself, its picture and its messages.
//
// Behind this header is all that speaks to Windows (native_window.cpp
// includes windows.h), and nothing of pm.h, whose names Windows' headers
// also use: the display (win32_display.h) speaks to the core, this to
// Windows. Sizes and positions here are pels, y upward, from the lower-left
// corner of the work area of the primary monitor (desktop pels), except
// where pixels are said; a pel is scale x scale pixels.
//
// The picture is a bottom-up 32-bit DIB: its rows lie bottom row first, as
// the core's framebuffer rows do, so it is lent to the core as it is, and a
// present copies from it into the window exactly the changed rectangles
// (BitBlt, or StretchBlt by the integer scale). WM_PAINT is answered from
// it too, without the core, since it holds what was last presented. The
// picture stays anchored at the client's lower-left corner while the window
// has another size than the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::win32 {

// Which window is shown, and what its input does.
struct ShownWindow {
    enum class Kind {
        Frame,       // a top-level window with the frame controls asked for
        FullScreen,  // a screen saver: every monitor, topmost, no cursor; a
                     // key, a button or a move of the mouse is a close
        Preview,     // a child filling `parent`'s client, without input; the
                     // parent going is a close
    };
    Kind kind = Kind::Frame;
    uintptr_t parent = 0;  // the parent window's handle (Preview)
};

// The frame's controls: what the frame flags ask for.
struct FrameControls {
    bool titleBar = false;
    bool systemMenu = false;
    bool minimise = false;
    bool maximise = false;
    bool sizingBorder = false;
    bool taskList = false;
};

struct WindowEvent {
    enum class Kind {
        Button1,  // x, y: the pel pressed, y downward from the client's top
        Button2,
        Size,  // x, y: the client's new size in pels
        Close,
    };
    Kind kind;
    int32_t x = 0;
    int32_t y = 0;
};

// A rectangle of pels, y upward, right and top exclusive.
struct PelRect {
    int32_t left, bottom, right, top;
};

class NativeWindow {
public:
    NativeWindow();
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    // Makes the window, not yet shown; title in UTF-8. False with the reason.
    bool open(const char* title, const ShownWindow& shown, const FrameControls& controls,
              std::string& reason);
    // Destroys the window and its pictures; nothing happens when none is open.
    void close();
    bool isOpen() const;

    // Places the frame's outer rectangle (desktop pels), or for a full-screen
    // or preview window its one place, shows it when asked, and gives the
    // client's size in pels.
    void place(int32_t x, int32_t y, int32_t cx, int32_t cy, bool show, int32_t& clientCx,
               int32_t& clientCy);

    // A picture of width x height pels, all black, bottom row first with
    // width pels a row, which the window shows from now on; the one before
    // stays readable until the next present() or makePicture(). nullptr
    // with the reason when it cannot be made.
    uint32_t* makePicture(int32_t width, int32_t height, std::string& reason);
    uint32_t* picture() const;
    int32_t pictureWidth() const;
    int32_t pictureHeight() const;

    // Shows the given rectangles of the picture in the window.
    void present(const PelRect* rects, size_t count);

    // Handles the messages that have arrived, waiting for more until the
    // monotonic clock (systemMonotonicNs) reaches deadlineNs or one gives an
    // event, which is appended to out. INT64_MAX: no deadline. False when
    // the window failed (the reason in failure).
    bool wait(int64_t deadlineNs, std::vector<WindowEvent>& out, std::string& failure);

    // The window's handle, and pixels a pel.
    uintptr_t handle() const;
    int32_t scale() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace platform::win32
