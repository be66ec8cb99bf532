// SPDX-License-Identifier: MIT
// virtual_display.h: a headless display with a virtual clock.
//
// No window system: a desktop of fixed size, a frame with fixed decorations,
// clocks that move only when told, and input injected by code. Tests and the
// replay tool run on it; nothing in it sleeps.
//
// Frame decorations as frame_decorations.h draws them: a sizing border, and
// a title bar when the creation flags ask for one (a frame placed before any
// is opened has one). A client larger than the desktop keeps its size, but
// only the part on the desktop has pels.
//
// When the core has nothing to do it calls waitInput; the display then runs
// its idle handler (if any), which may inject input or move the clock. With no
// handler, the clock jumps to the deadline; with no handler and no deadline,
// waitInput returns false, as nothing can ever happen. A waitInput that would
// not block (input is queued, or the deadline is not in the future) only hands
// over the queued input and never runs the idle handler, so the handler sees
// the queue only when the core has gone idle.
//
// The part of a client on the desktop is counted from the client's lower-left
// corner (FrameDecorations::BORDER pels inside the frame's) to the desktop's right and top
// edges.
//
// Screen mode (checkScreen(), or QUORVEL_CHECK_SCREEN=1 in the environment
// when the display is made), for tests: the display keeps a screen of its
// own, into which present() copies only the rectangles it is given, as a
// window system would, and after every present, and whenever the core waits
// with nothing to do, the screen must equal the framebuffer; else the
// process ends with one line on standard error and SIGABRT. While the
// framebuffer's list of written pels is complete, the screen takes only
// those pels, as the X11 display's comparison does, and each that changed
// must lie inside the rectangles. In this mode the display also lends the
// core its pels, as below.
//
// After lendPelsTopRowFirst() the display lends the core the client's pels
// (see Display::lendPels) stored top row first, as a window system's image
// is: the same drawing must then come out with rows the other way round in
// memory.
#pragma once

#include <functional>

#include "platform/display/display.h"

namespace platform {

class VirtualDisplay : public Display {
public:
    static constexpr LONG DESKTOP_CX = 1024;
    static constexpr LONG DESKTOP_CY = 768;
    // The written pels the screen mode asks for: as many as the X11
    // display does, so that the same frames take the same path.
    static constexpr size_t SCREEN_WRITTEN_PELS = 2048;

    // Called when the core waits for input; returns false when it has nothing
    // more to give (the display then behaves as without a handler).
    using IdleHandler = std::function<bool(VirtualDisplay&)>;
    // Called after each present, with the whole framebuffer.
    using PresentHandler = std::function<void(const Framebuffer&)>;

    VirtualDisplay();
    ~VirtualDisplay() override;

    void setIdleHandler(IdleHandler handler);
    void setPresentHandler(PresentHandler handler);
    // Makes openFrame fail with this reason (to test a missing display).
    void failOpenFrame(std::string reason);
    // From the next framebuffer on, lends the core pels stored top row first
    // (or, given false, lends none again).
    void lendPelsTopRowFirst(bool lend = true);
    // Screen mode, for the windows made from now on (see above).
    void checkScreen();

    // Input, queued for the core's next look at the display.
    void pressButton1(LONG x, LONG y);
    void pressButton2(LONG x, LONG y);
    void resizeClient(LONG cx, LONG cy);  // the user sizes the frame to this client
    void expose(const Rect& rect);
    void requestClose();

    // Clocks. The calendar clock moves with the monotonic one.
    void advanceClock(int64_t ns);
    void setCalendar(int64_t utcSeconds, int32_t hundredths);

    // State of the on-screen frame, for tests.
    bool frameOpen() const;
    bool frameShown() const;
    Rect frameRect() const;  // desktop pels, y upward
    SIZEL clientSize() const;
    size_t presentCount() const;

    // Display
    bool openFrame(const char* title, ULONG frameFlags, const AppIdentity& identity,
                   std::string& reason) override;
    void closeFrame() override;
    SIZEL placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) override;
    SIZEL visibleClientSize(SIZEL clientSize) override;
    LentPels lendPels(SIZEL visible) override;
    void present(const Framebuffer& fb, const Rect* rects, size_t count) override;
    // Only the screen mode looks at the rectangles.
    bool presentsChangedRects() const override;
    size_t writtenPelsWanted() const override;
    bool waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) override;
    int64_t monotonicNs() override;
    void utcNow(int64_t& seconds, int32_t& hundredths) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
