// SPDX-License-Identifier: MIT
// The programs' default display: a native window on the desktop's window
// system (see window_system.h).
#include <cstdlib>

#include "platform/display/display.h"
#include "platform/display/native/window_system.h"
#include "platform/display/wayland/wayland_display.h"
#include "platform/display/x11/x11_display.h"

namespace platform {

std::unique_ptr<Display> createDefaultDisplay() {
    const native::WindowSystem system = native::chooseWindowSystem(
        std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), native::xServerReachable);
    if (system == native::WindowSystem::Wayland) return std::make_unique<wayland::WaylandDisplay>();
    return std::make_unique<x11::X11Display>();
}

}  // namespace platform
