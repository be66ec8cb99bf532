// SPDX-License-Identifier: MIT
// introspection.h: a look inside the window manager, for tests and the
// replay tool. Nothing here changes any state.
#pragma once

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/rect.h"
#include "platform/pm.h"

namespace platform {

// The client window shown on the display (the client of the last frame
// created), or NULLHANDLE.
HWND displayClientWindow();
// The pels of a client window (NULLHANDLE: the display's client); nullptr
// for a bad handle. Valid until the window changes size or goes away.
const Framebuffer* clientFramebuffer(HWND client = NULLHANDLE);
// The client's size as the window manager reports it ({0, 0} for a bad
// handle); its framebuffer may be smaller.
SIZEL clientWindowSize(HWND client = NULLHANDLE);
// The bounds of the client's invalid region, clipped to the client; empty
// ({0, 0, 0, 0}) when the client is valid.
Rect invalidRect(HWND client = NULLHANDLE);
// Is the client's timer idTimer running?
bool timerRunning(HWND client, ULONG idTimer);

}  // namespace platform
