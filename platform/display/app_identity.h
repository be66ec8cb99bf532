// SPDX-License-Identifier: MIT
// app_identity.h: who the program is to the desktop.
//
// A display names its window after these (WM_CLASS on X11, the app id on
// Wayland) and sets its icon from them. A program's main hands its identity
// to the core with the display (platform/core/start_up.h), and the core
// gives it to the display when the frame opens.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct AppIdentity {
    const char* programName;  // "quorvel-dots": WM_CLASS instance
    const char* appId;        // "io.github.quorvel.Dots": WM_CLASS class, app id
    // The window icon as _NET_WM_ICON wants it: for each size, width, height
    // and then width x height pels 0xAARRGGBB, rows top first. May be empty.
    const uint32_t* icon;
    size_t iconLength;  // in uint32_t
};

// The identity of the program being built, made by the build from the
// program's data (data/app_identity.cpp.in): only a program's main names it.
const AppIdentity& programIdentity();

}  // namespace platform
