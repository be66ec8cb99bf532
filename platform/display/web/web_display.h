// SPDX-License-Identifier: MIT
// web_display.h: the frame as an element of a web page, for a build with
// emscripten.
//
// The page (quorvel-page.js) draws the frame around an HTML canvas, which is
// the client: a title bar with the title and the controls the creation flags
// ask for, and a sizing border. The desktop is the page's viewport, with
// (0, 0) at its lower-left corner and y upward, one pel a CSS pixel; the
// frame's decorations are those of frame_decorations.h, as on the virtual
// display. The
// canvas is shown at one CSS pixel a pel, so on a zoomed page the browser
// scales it, without smoothing.
//
// A frame that does not fit the viewport below the page's heading is made
// the largest that does by the page, which then reports the new client size
// as when the user sizes the frame.
//
// The page turns its input into events the display takes (page_input.h): a
// press of the left button or a tap (button 1), of the right button or a
// long press (button 2) on the canvas, a new client size when the user sizes
// the frame, and a close
// request from the frame's close control or when the page goes away
// (pagehide). present() copies the changed rectangles into the canvas pels
// (canvas_pels.h) and the page puts each one on the canvas.
//
// The program's loop blocks as on the desktop: waitInput() is one wait in the
// page (Asyncify), which gives the browser control until the deadline or the
// first input, whichever comes first.
//
// The clocks are the browser's: performance.now() and Date.now(). The zone
// is the browser's offset from UTC when the program starts, as a POSIX TZ
// without daylight rules (TZ is set unless it already is), so that the local
// time DosGetDateTime reads is the browser's and the seed comes back as the
// current calendar second. A page may fix the clock instead (for tests: the
// calendar reads a given second, and the monotonic clock moves one timer
// period at each of the page's ticks and never by itself).
#pragma once

#include <vector>

#include "platform/display/display.h"
#include "platform/display/frame_decorations.h"
#include "platform/display/web/canvas_pels.h"

namespace platform::web {

class WebDisplay : public Display {
public:
    // How far a tick of a fixed clock moves it: the programs' timer period.
    static constexpr int64_t TICK_NS = 50'000'000;

    WebDisplay();

    bool openFrame(const char* title, ULONG frameFlags, const AppIdentity& identity,
                   std::string& reason) override;
    void closeFrame() override;
    SIZEL placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) override;
    SIZEL visibleClientSize(SIZEL clientSize) override;
    void present(const Framebuffer& fb, const Rect* rects, size_t count) override;
    bool waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) override;
    int64_t monotonicNs() override;
    void utcNow(int64_t& seconds, int32_t& hundredths) override;

private:
    // Moves what the page has queued to out; false when there was nothing.
    bool collect(std::vector<InputEvent>& out);

    bool open_ = false;
    FrameDecorations decorations_;
    CanvasPels canvas_;
    std::vector<Rect> changed_;
    // The fixed clock, when the page fixes it.
    bool fixedClock_ = false;
    int64_t fixedCalendarSeconds_ = 0;
    int64_t fixedNowNs_ = 0;
};

}  // namespace platform::web
