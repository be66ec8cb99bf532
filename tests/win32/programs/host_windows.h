// SPDX-License-Identifier: MIT
// host_windows.h: what the dump program does to windows through Windows
// itself: a window that stands for the screen saver settings' preview
// monitor, and a window destroyed from under its display.
#pragma once

#include <cstdint>

// A window titled "Quorvel preview host" with a client of width x height
// pixels, shown at (600, 100); its handle, or 0. Closing it destroys it,
// and a child goes with it.
uintptr_t makePreviewHost(int width, int height);

// Destroys the window, as only its own thread can: the display did not ask.
void destroyWindow(uintptr_t window);
