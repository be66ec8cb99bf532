// SPDX-License-Identifier: MIT
// window_system.h: which window system the programs' window goes to.
//
// X11 when an X server is reachable; otherwise Wayland when a compositor is
// announced (WAYLAND_DISPLAY set); otherwise X11 all the same, whose display
// then says why no window can be opened. A user in a Wayland session whose
// X server (XWayland) is reachable asks for the native Wayland window by
// leaving DISPLAY unset or empty: `env -u DISPLAY quorvel-dots`.
#pragma once

namespace platform::native {

enum class WindowSystem { X11, Wayland };

// displayName, waylandName: the values of DISPLAY and WAYLAND_DISPLAY
// (nullptr when unset); xReachable asks whether the X server answers, and
// is asked only when both name one (otherwise the answer cannot change the
// choice).
WindowSystem chooseWindowSystem(const char* displayName, const char* waylandName,
                                bool (*xReachable)());

// Whether the X server DISPLAY names accepts a connection (silently).
bool xServerReachable();

}  // namespace platform::native
