// SPDX-License-Identifier: MIT
// scr_command.h: what Windows asks of a screen saver (.scr) on its command
// line.
//
//   /s          run full screen (Windows when it starts the screen saver)
//   /p HWND     draw in the settings' preview, the child of window HWND
//   /c[:HWND]   show the settings, owned by window HWND when given
//   /a HWND     change the password (only Windows 95 to Me): nothing to do
//   (nothing)   the settings, as Windows itself takes it
//
// The letter may be upper or lower case and follow '-' too; a window handle
// follows after a space or a colon ("/p:1234"), in decimal, or in hex after
// 0x. Anything else is refused.
#pragma once

#include <cstdint>

namespace VARIANT_NS {

struct ScrCommand {
    enum class Mode {
        FullScreen,
        Preview,
        Settings,
        Nothing,  // /a: status 0
        Bad,      // `problem` (and `subject`, when set), status 2
    };
    Mode mode = Mode::Settings;
    uintptr_t window = 0;  // Preview, Settings: 0 for none
    const char* problem = nullptr;
    const char* subject = nullptr;
};

ScrCommand readScrCommand(int argc, const char* const* argv);

}  // namespace VARIANT_NS
