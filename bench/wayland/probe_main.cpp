// SPDX-License-Identifier: MIT
// probe_main.cpp: the entry of a bench-only copy of a program, on the
// Wayland display alone.
#include <memory>

#include "platform/core/start_up.h"
#include "platform/display/posix/ready_wait.h"
#include "platform/display/wayland/wayland_display.h"
#include "shell/process_start.h"
#include "shell/shell.h"

int main() {
    shell::StandardStreams closed;
    shell::startProcess(closed);
    platform::catchCloseSignals();
    platform::installDisplay(std::make_unique<platform::wayland::WaylandDisplay>(),
                             platform::programIdentity());
    return VARIANT_NS::runShell();
}
