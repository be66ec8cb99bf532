// SPDX-License-Identifier: MIT
// standard_streams.h: file descriptors 0, 1 and 2 held open for the run.
//
// A descriptor closed at start would be taken by the next file opened, and
// an output would land on standard output or standard error. Each closed one
// is opened on /dev/null instead; which ones were closed is remembered, so
// that "-" (standard input or output) can be refused when it is one of them.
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
