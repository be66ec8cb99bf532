// SPDX-License-Identifier: MIT
// readback_program: quorvel-dots or quorvel-labels on the X11 display with a
// chosen presentation path, reading the window back after each
// presentation (GetImage, which the server answers only after the requests
// before it) and comparing it pel for pel with the framebuffer.
//
//     readback_program {auto|shm|core}
//
// SIGUSR2 stops the checks and SIGUSR1 starts them again (while another
// window covers part of this one, GetImage reads that window's pels). A
// difference ends the program with status 3 and a line on stderr; stdout
// has the counts after each presentation and at the end (readback_display.h).
#include <cstdio>
#include <memory>

#include "platform/core/start_up.h"
#include "platform/display/posix/ready_wait.h"
#include "shell/process_start.h"
#include "shell/shell.h"
#include "tests/x11/readback_display.h"

int main(int argc, char** argv) {
    readback::PresentPath path = readback::PresentPath::Automatic;
    if (argc > 1 && !readback::pathNamed(argv[1], path)) {
        std::fprintf(stderr, "usage: %s {auto|shm|core}\n", argv[0]);
        return 2;
    }
    readback::takeCheckSignals();
    shell::StandardStreams closed;
    shell::startProcess(closed);
    platform::catchCloseSignals();
    platform::installDisplay(std::make_unique<readback::CheckedDisplay>(path));
    return VARIANT_NS::runShell();
}
