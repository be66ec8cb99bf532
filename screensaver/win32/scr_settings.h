// SPDX-License-Identifier: MIT
// scr_settings.h: the screen saver's options and their settings dialog.
//
// The options are those of the Linux hacks (-alternate, -crosses), kept for
// the user in the registry, HKCU\Software\Quorvel\PROGRAM (DWORD values
// Alternate and Crosses, 0 or 1), where the settings dialog writes them and
// the screen saver reads them.
#pragma once

#include <cstdint>

namespace VARIANT_NS {

struct ScrOptions {
    bool alternate = false;
    bool crosses = false;
};

// What the registry holds for the screen saver PROGRAM ("quorveldots");
// none where nothing is kept.
ScrOptions readScrOptions(const char* program);

// The settings dialog of the screen saver called label ("Quorvel Dots"),
// owned by the window owner (0: none): a check box for the alternate mode
// (alternateLabel) and, when crossesLabel is not nullptr, one for the
// crosses; OK (or Return) keeps them, Cancel (or Escape, or the close
// control) leaves them as they were. False when it could not be shown or
// the options could not be kept.
bool showScrSettings(const char* program, const char* label, const char* alternateLabel,
                     const char* crossesLabel, uintptr_t owner);

}  // namespace VARIANT_NS
