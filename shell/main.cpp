// SPDX-License-Identifier: MIT
// The entry of both programs; the command line is ignored. The display is
// the first of the table that serves here, named after the program.
#include "platform/core/start_up.h"
#include "platform/display/choice/display_table.h"
#include "shell/shell.h"
#include "shell/standard_streams.h"

int main() {
    VARIANT_NS::keepStandardStreamsOpen();
    platform::installDisplay(platform::pickDisplay(), platform::programIdentity());
    return VARIANT_NS::runShell();
}
