// SPDX-License-Identifier: MIT
// Connecting: the screen, the atoms, shared memory, the request size and
// whether a window manager runs and what it supports, asked at once for a
// round trip or two.
#include <xcb/shm.h>

#include <string>

#include "platform/display/x11/x11_connection.h"
#include "platform/display/x11/x11_display.h"

namespace platform::x11 {

namespace {

// The most atoms read of what the window manager supports.
constexpr uint32_t MAX_SUPPORTED = 4096;

}  // namespace

bool X11Display::connect(std::string& reason) {
    if (connection_ != nullptr) return true;
    // A server that never answers keeps the program no longer than the
    // set-up's bound, or a close signal. Where no child can ask (a limit on
    // processes), the connection itself does, unbounded.
    std::string whyNot;
    if (askServer(SET_UP_NS, CloseSignals::Wake, whyNot) == ServerAnswer::No) {
        reason = whyNot;
        return false;
    }
    int screenNumber = 0;
    connection_ = connectToServer(screenNumber, reason);
    if (connection_ == nullptr) return false;
    fd_ = xcb_get_file_descriptor(connection_);

    const xcb_setup_t* setup = xcb_get_setup(connection_);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
        reason = "the X server has no screen " + std::to_string(screenNumber);
        return false;
    }
    screen_ = screens.data;

    // Everything asked at once, one round trip for all the answers.
    xcb_prefetch_extension_data(connection_, &xcb_shm_id);
    xcb_prefetch_maximum_request_length(connection_);
    xcb_intern_atom_cookie_t cookies[ATOM_COUNT];
    requestAtoms(connection_, cookies);
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
    sharedMemory_ = shm != nullptr && shm->present;
    for (int i = 0; i < ATOM_COUNT; ++i) {
        xcb_generic_error_t* error = nullptr;
        const auto reply = checked(xcb_intern_atom_reply(connection_, cookies[i], &error), error);
        if (reply == nullptr) {
            reason = failure();
            return false;
        }
        atoms_[i] = reply->atom;
    }
    maxRequestBytes_ = static_cast<size_t>(xcb_get_maximum_request_length(connection_)) * 4;

    // A window manager announces itself on the root window (EWMH), with what
    // it supports. The root's size is followed from here on.
    const xcb_get_property_cookie_t checkCookie = xcb_get_property(
        connection_, 0, screen_->root, atoms_[NET_SUPPORTING_WM_CHECK], XCB_ATOM_WINDOW, 0, 1);
    const xcb_get_property_cookie_t supportedCookie = xcb_get_property(
        connection_, 0, screen_->root, atoms_[NET_SUPPORTED], XCB_ATOM_ATOM, 0, MAX_SUPPORTED);
    const uint32_t rootWatch[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(connection_, screen_->root, XCB_CW_EVENT_MASK, rootWatch);
    screenWidth_ = screen_->width_in_pixels;
    screenHeight_ = screen_->height_in_pixels;
    xcb_generic_error_t* error = nullptr;
    const auto check = checked(xcb_get_property_reply(connection_, checkCookie, &error), error);
    if (check == nullptr) {
        xcb_discard_reply(connection_, supportedCookie.sequence);
        reason = failure();
        return false;
    }
    windowManager_ = check->type == XCB_ATOM_WINDOW && check->format == 32 &&
                     xcb_get_property_value_length(check.get()) == 4;
    const auto supported =
        checked(xcb_get_property_reply(connection_, supportedCookie, &error), error);
    if (supported == nullptr) {
        reason = failure();
        return false;
    }
    // Whether it says what its decorations take when asked.
    extentsOnRequest_ = false;
    if (supported->type == XCB_ATOM_ATOM && supported->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
        const int count = xcb_get_property_value_length(supported.get()) / 4;
        for (int i = 0; i < count; ++i) {
            if (atoms[i] == atoms_[NET_REQUEST_FRAME_EXTENTS]) extentsOnRequest_ = true;
        }
    }
    // A given window's visual is its own (takeGivenWindow).
    if (given()) return true;
    return chooseVisual(screen_->root_visual, screen_->default_colormap, "the X server's screen",
                        reason);
}

}  // namespace platform::x11
