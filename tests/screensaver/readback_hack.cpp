// SPDX-License-Identifier: MIT
// readback_hack: quorveldots or quorvellabels drawing into the window it is
// given, on an X11 display that reads the window back after each
// presentation and compares it with the framebuffer (readback_display.h).
//
//     readback_hack {auto|shm|core} -root | -window-id ID
//
// or with the window in XSCREENSAVER_WINDOW, as the hack takes them.
#include <stdlib.h>

#include <cstdio>
#include <memory>

#include "platform/core/start_up.h"
#include "platform/display/posix/ready_wait.h"
#include "screensaver/hack_command.h"
#include "screensaver/hack_window.h"
#include "shell/process_start.h"
#include "shell/shell.h"
#include "tests/x11/readback_display.h"

int main(int argc, char** argv) {
    readback::PresentPath path = readback::PresentPath::Automatic;
    const VARIANT_NS::HackCommand command =
        argc > 1 ? VARIANT_NS::readHackCommand(argc - 1, argv + 1, getenv("XSCREENSAVER_WINDOW"))
                 : VARIANT_NS::HackCommand{};
    if (argc < 2 || !readback::pathNamed(argv[1], path) ||
        command.outcome != VARIANT_NS::HackCommand::Outcome::Run ||
        command.target == VARIANT_NS::HackWindow::OwnFrame) {
        std::fprintf(stderr, "usage: %s {auto|shm|core} -root | -window-id ID\n", argv[0]);
        return 2;
    }
    readback::takeCheckSignals();
    shell::StandardStreams closed;
    shell::startProcess(closed);
    platform::catchCloseSignals();
    platform::setCloseEnding(platform::CloseEnding::BySignal);
    using platform::x11::ShownWindow;
    const ShownWindow shown{command.target == VARIANT_NS::HackWindow::Root
                                ? ShownWindow::Kind::Root
                                : ShownWindow::Kind::ById,
                            command.window};
    platform::installDisplay(std::make_unique<readback::CheckedDisplay>(path, shown));
    // A normal run ends with status 0, or by the close signal that ended
    // it, as the hack's does.
    const int status = VARIANT_NS::runShell(VARIANT_NS::HackWindowProc);
    std::fflush(stdout);
    if (status == 1 && platform::closeSignalThatCame() != 0)
        platform::endByCloseSignal(platform::closeSignalThatCame());
    return status == 1 ? 0 : status;
}
