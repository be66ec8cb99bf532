// SPDX-License-Identifier: MIT
// The programs' default display: a real window on the X server.
#include "platform/display/display.h"
#include "platform/display/x11/x11_display.h"

namespace platform {

std::unique_ptr<Display> createDefaultDisplay() {
    return std::make_unique<x11::X11Display>();
}

}  // namespace platform
