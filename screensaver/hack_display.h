// SPDX-License-Identifier: MIT
// hack_display.h: the display of a hack that was given a window.
#pragma once

#include <stdint.h>

#include "screensaver/hack_command.h"

namespace VARIANT_NS {

// Installs, for the next WinInitialize, the X11 display that draws into the
// root window or the given one (target Root or Given; window: the id)
// instead of making a frame of its own. Defined by the hacks' display
// library; a benchmark's or a test's copy of a hack defines its own.
void installHackDisplay(HackWindow target, uint32_t window);

}  // namespace VARIANT_NS
