// SPDX-License-Identifier: MIT
// Placing the frame: the window manager's decorations, read within a
// bounded wait, and the client fitted to what remains.
#include <algorithm>
#include <cstdlib>

#include "platform/display/x11/x11_display.h"

namespace platform::x11 {

namespace {

// How long placeFrame waits for the window manager to decorate and size the
// window.
constexpr int64_t PLACEMENT_WAIT_NS = 1'000'000'000;

}  // namespace

void X11Display::configure(const ClientPlace& place) {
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

bool X11Display::readExtents(int64_t deadlineNs) {
    // Asked for before the window is shown; set by the window manager as it
    // decorates the window, which then gets a PropertyNotify.
    for (;;) {
        xcb_generic_error_t* error = nullptr;
        xcb_get_property_reply_t* reply =
            checked(xcb_get_property_reply(
                        connection_,
                        xcb_get_property(connection_, 0, window_, atoms_[NET_FRAME_EXTENTS],
                                         XCB_ATOM_CARDINAL, 0, 4),
                        &error),
                    error);
        if (reply == nullptr) return false;
        const bool found = reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
                           xcb_get_property_value_length(reply) == 16;
        if (found) {
            const uint32_t* words = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            auto side = [](uint32_t v) {
                return static_cast<int32_t>(std::min<uint32_t>(v, 4096));
            };
            extents_ = Extents{side(words[0]), side(words[1]), side(words[2]), side(words[3])};
        }
        std::free(reply);
        if (found) return true;
        // Until the property changes, or the time is up.
        for (;;) {
            xcb_generic_event_t* event = nextEvent(deadlineNs);
            if (event == nullptr) return false;
            const bool changed = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                                 reinterpret_cast<xcb_property_notify_event_t*>(event)->atom ==
                                     atoms_[NET_FRAME_EXTENTS];
            handle(event);
            if (changed) break;
        }
    }
}

void X11Display::waitForSize(const ClientPlace& place, int64_t deadlineNs) {
    // Until the server reports the size asked for: the ConfigureNotify
    // events of earlier sizes are then behind us.
    while (windowSize_.cx != place.width || windowSize_.cy != place.height) {
        xcb_generic_event_t* event = nextEvent(deadlineNs);
        if (event == nullptr) return;
        handle(event);
    }
}

SIZEL X11Display::placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) {
    if (window_ == 0) return SIZEL{0, 0};
    if (given()) {
        // Its place, size and map state are its owner's: the client is the
        // window as it is now.
        reportedSize_ = windowSize_;
        return windowSize_;
    }
    const int64_t deadline = monotonicNs() + PLACEMENT_WAIT_NS;
    ClientPlace place = clientForFrame(x, y, cx, cy, extents_, screen_->height_in_pixels);
    configure(place);
    if (show && !shown_) {
        shown_ = true;
        if (windowManager_) {
            const uint32_t watch[] = {XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                      XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_PROPERTY_CHANGE};
            xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, watch);
            xcb_client_message_event_t request{};
            request.response_type = XCB_CLIENT_MESSAGE;
            request.format = 32;
            request.window = window_;
            request.type = atoms_[NET_REQUEST_FRAME_EXTENTS];
            xcb_send_event(
                connection_, 0, screen_->root,
                XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                reinterpret_cast<const char*>(&request));
        }
        xcb_map_window(connection_, window_);
        if (windowManager_) {
            // Decorations are known once the window manager has framed the
            // window; then the client is fitted again to the outer rectangle.
            if (readExtents(deadline)) {
                place = clientForFrame(x, y, cx, cy, extents_, screen_->height_in_pixels);
                configure(place);
            }
            const uint32_t watch[] = {XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                      XCB_EVENT_MASK_BUTTON_PRESS};
            xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, watch);
            // The frame becomes the active window (SWP_ACTIVATE).
            xcb_client_message_event_t activate{};
            activate.response_type = XCB_CLIENT_MESSAGE;
            activate.format = 32;
            activate.window = window_;
            activate.type = atoms_[NET_ACTIVE_WINDOW];
            activate.data.data32[0] = 1;  // from an application
            xcb_send_event(
                connection_, 0, screen_->root,
                XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                reinterpret_cast<const char*>(&activate));
        }
    }
    if (shown_) waitForSize(place, deadline);
    windowSize_ = SIZEL{place.width, place.height};
    // What the core gets back now is no resize for later.
    reportedSize_ = windowSize_;
    flush();
    return windowSize_;
}

}  // namespace platform::x11
