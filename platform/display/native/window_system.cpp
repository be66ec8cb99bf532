#include "platform/display/native/window_system.h"

#include <xcb/xcb.h>

namespace platform::native {

namespace {

bool named(const char* value) {
    return value != nullptr && *value != '\0';
}

}  // namespace

WindowSystem chooseWindowSystem(const char* displayName, const char* waylandName,
                                bool (*xReachable)()) {
    if (named(displayName) && xReachable()) return WindowSystem::X11;
    if (named(waylandName)) return WindowSystem::Wayland;
    return WindowSystem::X11;
}

bool xServerReachable() {
    // XCB prints nothing when the server is gone or refuses.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

}  // namespace platform::native
