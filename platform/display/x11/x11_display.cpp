// SPDX-License-Identifier: MIT
// The frame's lifecycle, and the faults of the connection.
#include "platform/display/x11/x11_display.h"

#include "platform/display/x11/x11_connection.h"

namespace platform::x11 {

X11Display::X11Display(PresentPath path, ShownWindow shown) : path_(path), target_(shown) {
    presses_.reserve(MAX_PRESSES);
}

X11Display::~X11Display() {
    closeFrame();
    presenter_.close();
    if (connection_ != nullptr) xcb_disconnect(connection_);
    // SIGINT and SIGTERM stay caught: the display ends with the program, and
    // a close request that comes while it ends is no cause for another end.
}

void X11Display::checkConnection() {
    const int fault = xcb_connection_has_error(connection_);
    if (fault != 0) keepFailure(connectionFault(fault));
}

void X11Display::flush() {
    if (xcb_flush(connection_) <= 0) checkConnection();
}

bool X11Display::openFrame(const char* title, ULONG frameFlags, const AppIdentity& identity,
                           std::string& reason) {
    if (window_ != 0) return true;
    if (!connect(reason)) return false;
    if (given()) {
        // Neither made, named, placed nor mapped: drawn into as it is, with
        // whatever background it has.
        if (!takeGivenWindow(reason)) return false;
        presenter_.open(connection_, window_, depth_, format_, scanlinePad_, sharedMemory_, path_,
                        maxRequestBytes_, false);
        closing_ = false;
        flush();
        return true;
    }
    frameFlags_ = frameFlags;
    window_ = xcb_generate_id(connection_);
    const uint32_t black = format_.pixelOf(0);
    uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY |
                    XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
    const uint32_t values[] = {
        black, black, XCB_GRAVITY_BIT_FORGET,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_PRESS,
        colormap_};
    // Until it is placed the frame has no size; X needs one all the same.
    xcb_create_window(connection_, depth_, window_, screen_->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_, mask, values);
    setProperties(title, frameFlags, identity);
    presenter_.open(connection_, window_, depth_, format_, scanlinePad_, sharedMemory_, path_,
                    maxRequestBytes_, true);
    windowSize_ = reportedSize_ = SIZEL{1, 1};
    shown_ = false;
    closing_ = false;
    extents_ = Extents{};
    placingUntilNs_ = 0;
    flush();
    return true;
}

void X11Display::closeFrame() {
    if (window_ == 0) return;
    closing_ = true;
    presenter_.close();
    // A given window stays; the selection of its events ends with the
    // connection.
    if (!given()) xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
    window_ = 0;
    shown_ = false;
}

SIZEL X11Display::visibleClientSize(SIZEL clientSize) {
    if (screen_ == nullptr) return clientSize;
    return visiblePart(clientSize, screenWidth_, screenHeight_);
}

void X11Display::present(const Framebuffer& fb, const Rect* rects, size_t count) {
    if (window_ == 0 || windowGone_) return;
    presenter_.present(fb, rects, count, windowSize_.cy, resized_);
    resized_ = false;
}

}  // namespace platform::x11
