// SPDX-License-Identifier: MIT
// x11_probe.cpp: the entry of a bench-only copy of a program: the probe
// display (probe_display.h) installed with the program's identity.
#include <memory>

#include "bench/x11/probe_display.h"
#include "platform/core/start_up.h"
#include "platform/display/posix/ready_wait.h"
#include "shell/process_start.h"
#include "shell/shell.h"

int main() {
    shell::StandardStreams closed;
    shell::startProcess(closed);
    platform::catchCloseSignals();
    platform::installDisplay(std::make_unique<probe::ProbeDisplay>(probe::chosenPath()),
                             platform::programIdentity());
    return VARIANT_NS::runShell();
}
