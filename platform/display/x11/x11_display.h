// SPDX-License-Identifier: MIT
// x11_display.h: the frame as a real desktop window, straight on the X
// protocol through XCB.
//
// openFrame() connects, picks the screen's visual (TrueColor of any depth,
// or a colour map in which it allocates the colours a program can draw),
// and makes the window with what the window manager reads: the title,
// WM_CLASS and the icon from the program's identity, the Motif hints of the
// frame's controls, WM_DELETE_WINDOW and _NET_WM_PING, _NET_WM_PID and
// WM_CLIENT_MACHINE. placeFrame() places the outer rectangle: it asks for
// the client and maps the window when asked, without waiting for anything.
// The client's size is whatever the server last reported (ConfigureNotify),
// a size the window manager imposes included, and a change reaches the core
// as a resize. Under a window manager the decorations it says it draws
// (_NET_FRAME_EXTENTS, asked for with _NET_REQUEST_FRAME_EXTENTS where the
// manager supports it) are watched for a placement period after the window
// shows, or until the user's first press: each change fits the client again
// so that the outer frame is the rectangle asked for. The screen's size is
// followed as it changes (ConfigureNotify on the root window, as RandR
// resizes it). present() hands the changes to the WindowPresenter.
//
// waitInput() sleeps in one ppoll on the connection until input arrives or
// the deadline; it reads only what has arrived and makes no round trip.
// SIGINT and SIGTERM are a close request like the window manager's, from
// before connecting: one that comes at any other time ends the next wait at
// once, and one that the display cannot take because the server hangs (a
// stopped server, a grab, a full connection) ends the process soon after
// with status 1 (posix/ready_wait.h). A close request goes ahead of everything else that came with
// it, and at most MAX_PRESSES button presses are taken per wait: a flood of clicks cannot hold a
// close back.
//
// Every X error, a lost connection and a window destroyed by another client
// are the display's failure: the next wait returns false.
//
// Given a window it did not make (ShownWindow: the root window, or another
// client's by its id, as a screensaver daemon gives its hacks), the display
// draws into it as it finds it (x11_given_window.cpp): it makes, places,
// sizes, maps, names and decorates nothing and sets no property; it selects
// only exposures and structure events, takes the window's visual, colour
// map, depth and size and follows its resizes, and presents through the
// same WindowPresenter. When such a window is destroyed after a close
// signal has come, that is the close, not a failure: a daemon ends its hack
// and then its window.
#pragma once

#include <xcb/xcb.h>

#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/x11/frame_hints.h"
#include "platform/display/x11/window_presenter.h"
#include "platform/display/x11/x11_atoms.h"
#include "platform/display/x11/x11_connection.h"
#include "platform/graphics/rect.h"
#include "platform/owned/malloc_owned.h"

namespace platform::x11 {

// The window the display shows the framebuffer in: a frame window of its
// own, made, named and placed as the programs' frame; or a window it did
// not make, the screen's root window or another client's given by its id.
struct ShownWindow {
    enum class Kind { OwnFrame, Root, ById };
    Kind kind = Kind::OwnFrame;
    uint32_t id = 0;  // ById: the window
};

class X11Display : public Display {
public:
    static constexpr size_t MAX_PRESSES = 64;

    explicit X11Display(PresentPath path = PresentPath::Automatic, ShownWindow shown = {});
    ~X11Display() override;
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    bool openFrame(const char* title, ULONG frameFlags, const AppIdentity& identity,
                   std::string& reason) override;
    void closeFrame() override;
    SIZEL placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) override;
    SIZEL visibleClientSize(SIZEL clientSize) override;
    void present(const Framebuffer& fb, const Rect* rects, size_t count) override;
    size_t writtenPelsWanted() const override { return WindowPresenter::WRITTEN_PELS; }
    // The presenter compares the written pels; it needs the rectangles only
    // when their list is not complete (a first paint, a fill), and then
    // their bounds do, which cost nothing to keep. Forced puts upload the
    // rectangles one by one.
    bool presentsChangedRects() const override {
        return path_ == PresentPath::SharedPuts || path_ == PresentPath::CorePuts;
    }
    // Points go by the written pels alone; forced puts by the rectangles.
    bool presentsWrittenPelsAlone() const override { return !presentsChangedRects(); }
    bool waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) override;

    // For tests and benchmarks: the connection, the window and what the
    // presentations sent.
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t window() const { return window_; }
    const PixelFormat& pixelFormat() const { return format_; }
    SIZEL windowSize() const { return windowSize_; }
    int windowDepth() const { return depth_; }
    const PresentStats& presentStats() const { return presenter_.stats(); }
    bool usesSharedMemory() const { return presenter_.usesSharedMemory(); }

private:
    bool connect(std::string& reason);
    // The pixel format of the visual and colour map the window has; what
    // names the window in a reason.
    bool chooseVisual(xcb_visualid_t visualId, xcb_colormap_t colormap, const std::string& what,
                      std::string& reason);
    // Takes the root window or the given one (target_): checked, with its
    // visual and size, its events selected.
    bool takeGivenWindow(std::string& reason);
    bool given() const { return target_.kind != ShownWindow::Kind::OwnFrame; }
    // A cell of the colour map for each colour a program can draw.
    bool allocateColours(int bitsPerPixel, bool swap, std::string& reason);
    void setProperties(const char* title, ULONG frameFlags, const AppIdentity& identity);
    void setProperty(xcb_atom_t property, xcb_atom_t type, uint8_t format, const void* data,
                     size_t count);
    // Asks for the client's place; the size the server then reports counts.
    void configure(const ClientPlace& place);
    // Whether the frame is still being placed: fitted again to the
    // decorations as the window manager says what they take.
    bool placing();
    // Reads _NET_FRAME_EXTENTS without waiting: asked now, taken once the
    // answer has arrived.
    void askExtents();
    void takeExtents();
    void sendToRoot(xcb_atom_t type, uint32_t data0);
    void handle(const xcb_generic_event_t& event);
    void handleClientMessage(const xcb_client_message_event_t& message);
    void takeQueued();
    void flush();
    // Checks the connection after a reply or a flush; keeps the failure if lost.
    void checkConnection();
    template <typename Reply>
    // The reply, owned; none, the failure kept, for the error or the lost
    // connection that took its place.
    MallocOwned<Reply> checked(Reply* reply, xcb_generic_error_t* error) {
        MallocOwned<Reply> owned(reply);
        if (const MallocOwned<xcb_generic_error_t> failed{error}) {
            keepFailure(describeError(*failed));
            return nullptr;
        }
        if (owned == nullptr) {
            checkConnection();
            keepFailure("lost the connection to the X server");
        }
        return owned;
    }
    void finishBatch(std::vector<InputEvent>& out);

    PresentPath path_;
    ShownWindow target_;
    // A given window another client destroyed after a close signal: nothing
    // more is drawn, and the errors of what was sent for it are no fault.
    bool windowGone_ = false;
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_visualid_t visual_ = 0;
    xcb_colormap_t colormap_ = 0;
    uint8_t depth_ = 0;
    uint8_t scanlinePad_ = 32;
    PixelFormat format_;
    bool sharedMemory_ = false;
    size_t maxRequestBytes_ = 0;
    xcb_atom_t atoms_[ATOM_COUNT]{};
    bool windowManager_ = false;
    bool extentsOnRequest_ = false;  // it answers _NET_REQUEST_FRAME_EXTENTS
    // The screen's size, followed as it changes.
    int32_t screenWidth_ = 0;
    int32_t screenHeight_ = 0;
    bool screenResized_ = false;
    // The outer frame the core placed (its lower-left corner on the desktop,
    // y upward, and its size), and the client's place asked for.
    LONG frameX_ = 0;
    LONG frameY_ = 0;
    LONG frameCx_ = 0;
    LONG frameCy_ = 0;
    ClientPlace placed_;
    // Until when the frame is fitted again to the decorations (0: no more),
    // and the read of them under way.
    int64_t placingUntilNs_ = 0;
    bool extentsAsked_ = false;
    xcb_get_property_cookie_t extentsCookie_{};
    bool shown_ = false;
    bool closing_ = false;
    Extents extents_;
    ULONG frameFlags_ = 0;
    int fd_ = -1;
    // The client's size as the server last said, and as the core knows it.
    SIZEL windowSize_{0, 0};
    SIZEL reportedSize_{0, 0};
    bool resized_ = false;
    // What has arrived since the last wait returned.
    std::vector<InputEvent> presses_;
    bool closeArrived_ = false;
    bool exposeArrived_ = false;
    Rect exposed_;  // y upward, client pels
    WindowPresenter presenter_;
};

}  // namespace platform::x11
