// SPDX-License-Identifier: MIT
// ready_wait.h: the one wait of the window-system displays. It sleeps in
// one ppoll until file descriptors are ready or the monotonic clock reaches
// a deadline, and takes SIGINT and SIGTERM as one close request.
//
// Once caught, a close signal never ends the process: it is held back
// outside the waits that let it wake them, so one that comes at any other
// time ends the next such wait at once, and it stays held back to the end
// of the process (a close request that comes while the program ends must
// not kill it). Nothing is held back before catchCloseSignals(): a display
// catches them once it is connected.
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// Whether a close signal may end the wait.
enum class CloseSignals {
    Wake,  // yes: the loop's wait for input
    Hold,  // no: a wait inside one call, the signal waits for the loop's
};

// From now on, for the whole process, SIGINT and SIGTERM are a close
// request. Repeated calls do nothing.
void catchCloseSignals();

// Whether a close signal has come since the last call that took it, or has
// come and is still held back.
bool closeSignalPending();
// The same, and clears it.
bool takeCloseSignal();

// Waits until one of fds is ready for what its events ask (POLLIN, POLLOUT,
// ...), until the monotonic clock reaches deadlineNs (NO_DEADLINE: no
// timeout; a past deadline only looks), or with Wake until a close signal
// comes (at once if one is pending; any other signal does not end it).
// Returns the number of ready fds, 0 at the deadline or on a close signal,
// -1 with errno on a failure.
int waitReady(pollfd* fds, size_t count, int64_t deadlineNs, CloseSignals signals);

}  // namespace platform
