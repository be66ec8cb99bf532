// SPDX-License-Identifier: MIT
// dump_program: quorvel-dots or quorvel-labels on the Win32 display, its
// framebuffer dumped on request (dumping_display.h), in one of the windows
// the display can show:
//
//     dump_program [frame | fullscreen | preview W H]
//
// frame: the programs' own; fullscreen: the screen saver's; preview: a
// child of a top-level window of this process ("Quorvel preview host",
// client W x H), as the screen saver settings' preview would be if wine
// showed another process's child window. The field of fullscreen and
// preview flies out of the middle, as the screen savers' does.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/core/start_up.h"
#include "screensaver/hack_window.h"
#include "shell/shell.h"
#include "tests/win32/programs/dumping_display.h"
#include "tests/win32/programs/host_windows.h"

int main(int argc, char** argv) {
    using platform::win32::ShownWindow;
    const char* folder = std::getenv("QUORVEL_DUMP_DIR");
    const char* kind = argc > 1 ? argv[1] : "frame";
    ShownWindow shown;
    if (std::strcmp(kind, "fullscreen") == 0) {
        shown.kind = ShownWindow::Kind::FullScreen;
    } else if (std::strcmp(kind, "preview") == 0 && argc > 3) {
        shown.kind = ShownWindow::Kind::Preview;
        shown.parent = makePreviewHost(std::atoi(argv[2]), std::atoi(argv[3]));
        if (shown.parent == 0) return 4;
    } else if (std::strcmp(kind, "frame") != 0) {
        return 4;
    }
    platform::installDisplay(
        std::make_unique<dumping::DumpingDisplay>(shown, folder != nullptr ? folder : ""));
    if (shown.kind == ShownWindow::Kind::Frame) return VARIANT_NS::runShell();
    // As the screen savers: the field reshaped to the middle of each size.
    VARIANT_NS::HackCommand command;
    command.target = VARIANT_NS::HackWindow::Root;
    VARIANT_NS::setHackCommand(command);
    return VARIANT_NS::runShell(VARIANT_NS::HackWindowProc);
}
