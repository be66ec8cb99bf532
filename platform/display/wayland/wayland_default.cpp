// SPDX-License-Identifier: MIT
// The default display of a build with no other window system: Wayland.
#include "platform/display/display.h"
#include "platform/display/wayland/wayland_display.h"

namespace platform {

std::unique_ptr<Display> createDefaultDisplay() {
    return std::make_unique<wayland::WaylandDisplay>();
}

}  // namespace platform
