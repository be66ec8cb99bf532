// SPDX-License-Identifier: MIT
// hack_display.h: the display of a hack that was given a window.
#pragma once

#include <stdint.h>

#include <memory>

#include "platform/display/display.h"
#include "screensaver/hack_command.h"

namespace VARIANT_NS {

// The X11 display that draws into the root window or the given one (target
// Root or Given; window: the id) instead of making a frame of its own.
// Defined by the hacks' display library; a benchmark's copy of a hack
// defines its own.
std::unique_ptr<platform::Display> givenWindowDisplay(HackWindow target, uint32_t window);

}  // namespace VARIANT_NS
