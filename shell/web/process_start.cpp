// SPDX-License-Identifier: MIT
// What every main does first, in a browser: nothing. A page has no
// numbered descriptors a connection could take the place of, and no signals;
// its standard output and error are the console's, always there. Filling
// descriptors or ignoring SIGPIPE here would bring along a whole emulated
// file system into the program's script.
#include "shell/process_start.h"

namespace shell {

bool startProcess(StandardStreams&) {
    return true;
}

}  // namespace shell
