// SPDX-License-Identifier: MIT
// ready_wait.h: the one wait of the window-system displays, and the one
// owner of the close signals. It sleeps in one ppoll until file
// descriptors are ready or the monotonic clock reaches a deadline, and
// takes SIGINT and SIGTERM as one close request.
//
// A close signal's handler notes it and writes a byte to a pipe that the
// loop's wait (Wake) watches, so that the wait ends at once, even for a
// signal that came just before it: the signal mask is never changed. Every
// other wait, and every call into a window system's library, goes on when
// one comes: the loop takes it when the call returns. A call that does not
// return, because the window system hangs (a stopped server, a grab, a
// socket that accepts and never answers, a full connection), cannot keep
// the process: CLOSE_GRACE_NS after a close signal, if the process is still
// running, it ends as a close ends it (setCloseEnding).
//
// Nothing is caught before catchCloseSignals(), which the start-up of a
// program on a window system calls once, before its first call into one;
// a close signal that the process was started with ignored stays ignored.
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// How long a process has to end after a close signal.
constexpr int64_t CLOSE_GRACE_NS = 500'000'000;

// Whether a close signal may end the wait.
enum class CloseSignals {
    Wake,  // yes: the loop's wait for input, and the waits of a connection's set-up
    Hold,  // no: a wait inside one call, the signal waits for the loop's
};

// How a program ends after a close signal, and so how the grace ends it.
enum class CloseEnding {
    Status1,   // with status 1, as a close of its window ends the programs
    BySignal,  // by the signal itself, its default action (a screensaver hack)
};

// From now on, for the whole process, SIGINT and SIGTERM are a close
// request, except one that was ignored when the process started. Repeated
// calls do nothing.
void catchCloseSignals();
// How the grace ends the process (Status1 until this is called).
void setCloseEnding(CloseEnding ending);

// Whether a close signal has come since the last call that took it.
bool closeSignalPending();
// The same, and clears it.
bool takeCloseSignal();
// The first close signal that came (SIGINT or SIGTERM), 0 while none has.
int closeSignalThatCame();
// Ends the process by that signal, its default action restored; for a
// program whose close ends it BySignal, after its own clean-up.
[[noreturn]] void endByCloseSignal(int signal);

// Waits until one of fds is ready for what its events ask (POLLIN, POLLOUT,
// ...), until the monotonic clock reaches deadlineNs (NO_DEADLINE: no
// timeout; a past deadline only looks), or with Wake until a close signal
// comes (at once if one is pending; any other signal does not end it).
// Returns the number of ready fds, 0 at the deadline or on a close signal,
// -1 with errno on a failure. At most MAX_WAITED fds.
constexpr size_t MAX_WAITED = 8;
int waitReady(pollfd* fds, size_t count, int64_t deadlineNs, CloseSignals signals);

}  // namespace platform
