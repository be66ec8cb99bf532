// SPDX-License-Identifier: MIT
// What every main does first, on Windows: nothing. The standard handles are
// not numbered, so nothing the program opens can take a missing one's place
// (and a missing standard error is the failure line's to know); a write to a
// pipe whose reader has gone fails with an error, never a signal.
#include "shell/process_start.h"

namespace shell {

bool startProcess(StandardStreams&) {
    return true;
}

}  // namespace shell
