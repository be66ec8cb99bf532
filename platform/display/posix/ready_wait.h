// SPDX-License-Identifier: MIT
// ready_wait.h: the one wait of the window-system displays. It sleeps in
// one ppoll until file descriptors are ready or the monotonic clock reaches
// a deadline, and takes SIGINT and SIGTERM as one close request.
//
// A close signal is noted, and wakes the loop's wait (Wake), at once if it
// came before. Every other wait, and every call into a window system's
// library, goes on when one comes: the loop takes it when the call returns.
// A call that does not return, because the window system hangs (a stopped
// server, a grab, a socket that accepts and never answers, a full
// connection), cannot keep the process: CLOSE_GRACE_NS after a close
// signal, if the process is still running, it ends with status 1, as a
// close does. Nothing is caught before catchCloseSignals(): a display
// catches them before it connects.
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// How long a process has to end after a close signal.
constexpr int64_t CLOSE_GRACE_NS = 500'000'000;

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
