// SPDX-License-Identifier: MIT
// The entry of both programs; the command line is ignored.
#include "shell/shell.h"
#include "shell/standard_streams.h"

int main() {
    VARIANT_NS::keepStandardStreamsOpen();
    return VARIANT_NS::runShell();
}
