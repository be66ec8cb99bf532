// SPDX-License-Identifier: MIT
// scr_settings.h: the screen saver's settings dialog.
#pragma once

#include <cstdint>

namespace VARIANT_NS {

// The settings of the screen saver called label ("Quorvel Dots"), owned by
// the window owner (0: none), until the user closes them (Return, Escape,
// OK). The Linux hacks have no options, and neither has this: a message
// box says so. False when it could not be shown.
bool showScrSettings(const char* label, uintptr_t owner);

}  // namespace VARIANT_NS
