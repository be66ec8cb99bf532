// SPDX-License-Identifier: MIT
// The entry of both programs; the command line is ignored. The display is
// the first of the table that serves here, named after the program.
#include "platform/core/start_up.h"
#include "platform/display/choice/display_table.h"
#include "shell/process_start.h"
#include "shell/shell.h"

int main() {
    // A descriptor that cannot be filled leaves nothing better to do.
    shell::StandardStreams closed;
    shell::startProcess(closed);
    platform::installDisplay(platform::pickDisplay(), platform::programIdentity());
    return VARIANT_NS::runShell();
}
