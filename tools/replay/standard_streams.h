// SPDX-License-Identifier: MIT
// standard_streams.h: file descriptors 0, 1 and 2 held open for the run.
//
// A descriptor closed at start would be taken by the next file opened, and
// an output would land on standard output or standard error. A closed
// standard input is opened on /dev/null instead, a closed standard output or
// error on a pipe of the run's own that nobody reads (a write there fails,
// and no other path names it, so /dev/stdout can be told from /dev/null).
// Which ones were closed is remembered, so that "-" or a path that leads to
// the placeholder can be refused.
#pragma once

namespace replay {

struct StandardStreams {
    bool inputClosed = false;
    bool outputClosed = false;
    bool errorClosed = false;
};

// False when a closed one could not be filled.
bool holdStandardStreams(StandardStreams& closed);

}  // namespace replay
