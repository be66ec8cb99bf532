// SPDX-License-Identifier: MIT
#include "platform/display/native/window_system.h"

#include <xcb/xcb.h>

#include <string>

#include "platform/display/x11/x11_connection.h"

namespace platform::native {

namespace {

bool named(const char* value) {
    return value != nullptr && *value != '\0';
}

}  // namespace

WindowSystem chooseWindowSystem(const char* displayName, const char* waylandName,
                                bool (*xReachable)()) {
    // Without a compositor the answer is X11 either way: no need to ask.
    if (!named(waylandName)) return WindowSystem::X11;
    if (named(displayName) && xReachable()) return WindowSystem::X11;
    return WindowSystem::Wayland;
}

bool xServerReachable() {
    // Connected as the X11 display connects, so that a server's refusal is
    // not printed by the library.
    int screen = 0;
    std::string reason;
    xcb_connection_t* connection = x11::connectToServer(screen, reason);
    if (connection == nullptr) return false;
    xcb_disconnect(connection);
    return true;
}

}  // namespace platform::native
