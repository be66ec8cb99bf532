// SPDX-License-Identifier: MIT
// process_start.h: what every program's main does first, the desktop
// programs', the screensaver hacks' and quorvel-replay's alike.
#pragma once

namespace shell {

// Which of standard input, output and error were closed when the process
// started.
struct StandardStreams {
    bool inputClosed = false;
    bool outputClosed = false;
    bool errorClosed = false;
};

// Fills each of descriptors 0, 1 and 2 that is closed, so that no
// connection or file the program opens later lands on one of them (and a
// line meant for standard error goes into it), and says in closed which
// ones were: standard input with /dev/null, standard output and error with
// a pipe of the process's own that nobody reads (a write there fails, and
// no other path names it, so /dev/stdout can be told from /dev/null). And
// ignores SIGPIPE: a reader that has gone, standard error's or the window
// system's connection's, is a failed write the program reports with its own
// status, never a signal that kills it. False when a closed descriptor
// could not be filled.
bool startProcess(StandardStreams& closed);

}  // namespace shell
