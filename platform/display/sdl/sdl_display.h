// sdl_display.h: the frame as a real desktop window, through SDL2.
//
// present() shows only the changed rectangles. On a local X server the
// client's framebuffer is an image shared with the server (lendPels, see
// shared_window_image.h), shown without a copy; elsewhere the rectangles are
// copied onto SDL's software window surface
// (framebuffer acceleration off: with Mesa installed SDL would otherwise draw
// it through software OpenGL at many times the cost), shown with one
// SDL_UpdateWindowSurfaceRects call.
//
// The frame's controls follow its creation flags (see x11_frame.h); they are
// set after the surface exists, since SDL may make a new X window for it, and
// before the window is shown. placeFrame() places the outer rectangle: it
// shows the window first when asked, reads the window manager's decorations
// within a bounded wait (none without a window manager) and sizes and moves
// the client to what remains.
//
// waitInput() takes what has arrived and otherwise sleeps once, until input
// comes or the deadline is reached, never earlier. On X11 it waits on the X
// connection itself (SDL's own wait leaves a stale wake-up window behind that
// gets a ClientMessage after the window is gone: a BadWindow error at exit).
// SIGINT and SIGTERM reach the program as SDL_QUIT and are a close request
// like the window manager's; they are held back outside the wait, so that
// one that comes between two waits ends the next wait at once, and from the
// display's end on, so that one that comes while the program ends does not
// kill it.
#pragma once

#include <SDL.h>
#include <signal.h>

#include <vector>

#include "platform/display/display.h"
#include "platform/display/sdl/event_translator.h"
#include "platform/display/sdl/frame_geometry.h"
#include "platform/display/sdl/shared_window_image.h"
#include "platform/display/sdl/x11_frame.h"

namespace platform::sdl {

class SdlDisplay : public Display {
public:
    SdlDisplay();
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    bool openFrame(const char* title, ULONG frameFlags, std::string& reason) override;
    void closeFrame() override;
    SIZEL placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) override;
    SIZEL visibleClientSize(SIZEL clientSize) override;
    LentPels lendPels(SIZEL visible) override;
    void present(const Framebuffer& fb, const RECTL* rects, size_t count) override;
    bool waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) override;
    int64_t monotonicNs() override;
    void utcNow(int64_t& seconds, int32_t& hundredths) override;

private:
    bool startVideo(std::string& reason);
    SDL_Rect desktopBounds() const;
    void moveClient(LONG x, LONG y, LONG cx, LONG cy);
    bool readBorders();
    bool collectInput(std::vector<InputEvent>& out);
    // Shows changed rectangles of a framebuffer in the shared image.
    void presentLent(const Framebuffer& fb, const RECTL* rects, size_t count);

    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    bool shown_ = false;
    X11Connection connection_;
    // The signal mask outside SDL, which lets SIGINT and SIGTERM through.
    sigset_t waitMask_{};
    Borders borders_;
    EventTranslator translator_;
    std::vector<SDL_Rect> updated_;
    // The client's pels while the X server shares them; once it refuses,
    // the core keeps its own and SDL's surface shows them.
    SharedWindowImage shared_;
    bool lendingFailed_ = false;
    // The surface last drawn on; a new one (after a resize) starts black.
    SDL_Surface* surface_ = nullptr;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
};

}  // namespace platform::sdl
