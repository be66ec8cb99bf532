// SPDX-License-Identifier: MIT
// A window the display did not make: the root window or one given by its
// id, taken as it is.
#include <cstdio>
#include <string>

#include "platform/display/x11/x11_connection.h"
#include "platform/display/x11/x11_display.h"

namespace platform::x11 {

namespace {

std::string windowName(xcb_window_t window) {
    char name[32];
    std::snprintf(name, sizeof name, "0x%x", window);
    return name;
}

}  // namespace

bool X11Display::takeGivenWindow(std::string& reason) {
    const xcb_window_t window =
        target_.kind == ShownWindow::Kind::Root ? screen_->root : target_.id;
    // Asked at once, one round trip: the events the display needs are
    // selected before the size is read, so no later change goes unseen.
    // Its exposures and its size and end; not its presses: the window is
    // another client's, and so is the input in it.
    const xcb_get_window_attributes_cookie_t attributesCookie =
        xcb_get_window_attributes(connection_, window);
    const uint32_t watch[] = {XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, watch);
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection_, window);
    xcb_generic_error_t* attributesAnswer = nullptr;
    const auto attributes = mallocOwned(
        xcb_get_window_attributes_reply(connection_, attributesCookie, &attributesAnswer));
    const auto error = mallocOwned(attributesAnswer);
    xcb_generic_error_t* geometryAnswer = nullptr;
    const auto geometry =
        mallocOwned(xcb_get_geometry_reply(connection_, geometryCookie, &geometryAnswer));
    const auto geometryError = mallocOwned(geometryAnswer);
    const bool missing =
        error != nullptr && (error->error_code == XCB_WINDOW || error->error_code == XCB_DRAWABLE);
    if (attributes == nullptr || geometry == nullptr) {
        if (missing) {
            reason = "there is no window " + windowName(window) + " on the X server";
        } else if (error != nullptr || geometryError != nullptr) {
            reason = describeError(error != nullptr ? *error : *geometryError);
        } else {
            reason = "lost the connection to the X server";
        }
        return false;
    }
    const bool inputOnly = attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
    const xcb_visualid_t visual = attributes->visual;
    const xcb_colormap_t colormap = attributes->colormap;
    const xcb_window_t root = geometry->root;
    const SIZEL size{geometry->width, geometry->height};
    if (inputOnly) {
        reason = "the window " + windowName(window) + " takes no drawing (it is input only)";
        return false;
    }
    // The window's own screen, whose visuals hold its visual.
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
         screens.rem > 0; xcb_screen_next(&screens)) {
        if (screens.data->root == root) screen_ = screens.data;
    }
    if (!chooseVisual(visual, colormap, "the window " + windowName(window), reason)) return false;

    window_ = window;
    windowSize_ = reportedSize_ = size;
    return true;
}

}  // namespace platform::x11
