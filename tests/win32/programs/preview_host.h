// SPDX-License-Identifier: MIT
// preview_host.h: a top-level window that stands for the screen saver
// settings' preview monitor.
#pragma once

#include <cstdint>

// A window titled "Quorvel preview host" with a client of width x height
// pixels, shown at (600, 100); its handle, or 0. Closing it destroys it,
// and a child goes with it.
uintptr_t makePreviewHost(int width, int height);
