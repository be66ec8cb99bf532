// SPDX-License-Identifier: MIT
// display.h: the seam between the window manager core and what shows windows.
//
// The display owns the frame's on-screen window, its input and the clocks;
// the core owns the queue, the framebuffer and all drawing. The core calls a
// display only from the thread that runs the message queue.
//
// Coordinates given to and by a display are desktop or client pels with y
// upward; a display whose window system counts rows downward flips both
// ways: the pels it shows and the input it reports (press.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/app_identity.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/rect.h"
#include "platform/pm.h"
#include "platform/time/system_clock.h"

namespace platform {

struct InputEvent {
    enum class Kind {
        Button1Down,  // x, y: client pel, y upward
        Button2Down,  // x, y: client pel, y upward
        Resize,       // x, y: the client's new width and height
        Expose,       // rect: client area to repaint, right and top exclusive
        Close,        // the user asked to close the frame
    };
    Kind kind;
    LONG x = 0;
    LONG y = 0;
    Rect rect{};
};

constexpr int64_t NO_DEADLINE = INT64_MAX;

class Display {
public:
    virtual ~Display() = default;

    // Creates the frame's on-screen window, not yet shown, named and given
    // its icon after the program's identity. On failure returns false with a
    // short reason (one line, no trailing newline).
    virtual bool openFrame(const char* title, ULONG frameFlags, const AppIdentity& identity,
                           std::string& reason) = 0;
    // Destroys the on-screen window; nothing happens if none is open.
    virtual void closeFrame() = 0;

    // Places the frame's outer rectangle, decorations included, in desktop
    // pels (lower-left corner of the screen, y upward), shows it when asked
    // and returns the client size that results.
    virtual SIZEL placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) = 0;

    // How much of a client of the given size can have pels: the part that
    // lies on the desktop. Never larger than the client.
    virtual SIZEL visibleClientSize(SIZEL clientSize) = 0;

    // Pels for the framebuffer of the client the display shows, which the
    // display shows as they are, so that present() copies none: visible.cx x
    // visible.cy pels, all black, row y (y upward) at origin + y * stride.
    // The pels lent by the call before stay valid until present() or the
    // next call, so the core can copy from them. No pels (origin nullptr):
    // the core keeps its own.
    struct LentPels {
        uint32_t* origin = nullptr;
        ptrdiff_t stride = 0;
    };
    virtual LentPels lendPels(SIZEL visible) {
        (void)visible;
        return LentPels{};
    }

    // Shows the given changed rectangles of the client's framebuffer
    // (framebuffer pels, y upward, right and top exclusive, already clipped).
    // Called by the core when its queue has gone idle and something changed.
    // For a display that presents the written pels alone (below), while
    // their list is complete it tells what changed, and no rectangles come
    // (count 0): the core then never merges them.
    virtual void present(const Framebuffer& fb, const Rect* rects, size_t count) = 0;
    // Whether present() uses the rectangles one by one. A display that takes
    // the whole framebuffer says no, and the core then keeps only the bounds
    // of what changed (one rectangle), which costs next to nothing a figure.
    virtual bool presentsChangedRects() const { return true; }
    // How many of the pels written since the last present the framebuffers
    // of the display's client list (Framebuffer::written), for a present()
    // that compares pel by pel with its own picture of the window: it may
    // look at those pels alone while the list is complete, and at the
    // rectangles when not. 0, none: the rectangles alone.
    virtual size_t writtenPelsWanted() const { return 0; }
    // Whether present(), while the list of written pels is complete, goes by
    // it alone and needs no rectangles (it is then given none). A display
    // that damages or checks the rectangles says no.
    virtual bool presentsWrittenPelsAlone() const { return false; }

    // Appends the input that has arrived to out. Blocks until input arrives
    // or the monotonic clock reaches deadlineNs (NO_DEADLINE: no timeout);
    // a deadline in the past only collects what is already there. Returns
    // false when nothing can ever arrive any more (the core then ends its
    // loop as for WM_QUIT): with failure() set when the display failed.
    virtual bool waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) = 0;

    // Monotonic time in nanoseconds; the machine's own unless the display
    // keeps a clock of its own.
    virtual int64_t monotonicNs() { return systemMonotonicNs(); }
    // Calendar time: seconds since 1970-01-01 00:00:00 UTC and hundredths.
    virtual void utcNow(int64_t& seconds, int32_t& hundredths) {
        systemUtcNow(seconds, hundredths);
    }

    // Why the display cannot go on (one line, no trailing newline), once it
    // has failed; empty until then. A display that fails in any call keeps
    // the first reason, and its next waitInput returns false.
    const std::string& failure() const { return failure_; }

protected:
    void keepFailure(const std::string& reason) {
        if (failure_.empty()) failure_ = reason;
    }
    bool failed() const { return !failure_.empty(); }

private:
    std::string failure_;
};

}  // namespace platform
