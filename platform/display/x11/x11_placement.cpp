// SPDX-License-Identifier: MIT
// Placing the frame: the client asked for at once, and fitted again to the
// window manager's decorations as it says what they take.
#include <xcb/xcbext.h>

#include <algorithm>

#include "platform/display/x11/x11_display.h"

namespace platform::x11 {

namespace {

// How long after the window is shown its frame is fitted again to the
// window manager's decorations as they change, unless the user acts first.
constexpr int64_t PLACEMENT_PERIOD_NS = 2'000'000'000;

}  // namespace

void X11Display::configure(const ClientPlace& place) {
    placed_ = place;
    uint32_t hints[18];
    normalHintsFor(place, frameFlags_, hints);
    setProperty(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, hints, 18);
    const uint32_t values[] = {static_cast<uint32_t>(static_cast<int32_t>(place.x)),
                               static_cast<uint32_t>(static_cast<int32_t>(place.y)), place.width,
                               place.height};
    xcb_configure_window(connection_, window_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
}

bool X11Display::placing() {
    return placingUntilNs_ != 0 && monotonicNs() < placingUntilNs_;
}

void X11Display::askExtents() {
    // The latest answer is the one that counts.
    if (extentsAsked_) xcb_discard_reply(connection_, extentsCookie_.sequence);
    extentsCookie_ = xcb_get_property(connection_, 0, window_, atoms_[NET_FRAME_EXTENTS],
                                      XCB_ATOM_CARDINAL, 0, 4);
    extentsAsked_ = true;
}

void X11Display::takeExtents() {
    if (!extentsAsked_) return;
    void* answer = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(connection_, extentsCookie_.sequence, &answer, &error) == 0) return;
    extentsAsked_ = false;
    const auto reply = checked(static_cast<xcb_get_property_reply_t*>(answer), error);
    if (reply == nullptr) return;
    const bool found = reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
                       xcb_get_property_value_length(reply.get()) == 16;
    Extents extents = extents_;
    if (found) {
        const uint32_t* words = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        auto side = [](uint32_t v) { return static_cast<int32_t>(std::min<uint32_t>(v, 4096)); };
        extents = Extents{side(words[0]), side(words[1]), side(words[2]), side(words[3])};
    }
    const bool changed = extents.left != extents_.left || extents.right != extents_.right ||
                         extents.top != extents_.top || extents.bottom != extents_.bottom;
    extents_ = extents;
    // The outer frame is fitted again to the rectangle asked for; a manager
    // that sizes windows itself keeps its size all the same.
    if (changed && placing()) {
        configure(clientForFrame(frameX_, frameY_, frameCx_, frameCy_, extents_, screenHeight_));
    }
}

void X11Display::sendToRoot(xcb_atom_t type, uint32_t data0) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window_;
    message.type = type;
    message.data.data32[0] = data0;
    xcb_send_event(connection_, 0, screen_->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
}

SIZEL X11Display::placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) {
    if (window_ == 0) return SIZEL{0, 0};
    if (given()) {
        // Its place, size and map state are its owner's: the client is the
        // window as it is now.
        reportedSize_ = windowSize_;
        return windowSize_;
    }
    frameX_ = x;
    frameY_ = y;
    frameCx_ = cx;
    frameCy_ = cy;
    configure(clientForFrame(x, y, cx, cy, extents_, screenHeight_));
    if (show && !shown_) {
        shown_ = true;
        if (windowManager_) {
            // The decorations are the manager's: they are watched while the
            // window is being placed, and the frame is fitted again to them
            // as they change. The window shows at once all the same.
            const uint32_t watch[] = {XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                      XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_PROPERTY_CHANGE};
            xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, watch);
            placingUntilNs_ = monotonicNs() + PLACEMENT_PERIOD_NS;
            if (extentsOnRequest_) sendToRoot(atoms_[NET_REQUEST_FRAME_EXTENTS], 0);
            askExtents();
        }
        xcb_map_window(connection_, window_);
        // The frame becomes the active window (SWP_ACTIVATE), from an
        // application.
        if (windowManager_) sendToRoot(atoms_[NET_ACTIVE_WINDOW], 1);
    }
    // The size asked for, until the server reports another (ConfigureNotify).
    windowSize_ = SIZEL{placed_.width, placed_.height};
    // What the core gets back now is no resize for later.
    reportedSize_ = windowSize_;
    flush();
    return windowSize_;
}

}  // namespace platform::x11
