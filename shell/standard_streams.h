// SPDX-License-Identifier: MIT
// standard_streams.h: standard input, output and error stay where they are.
#pragma once

namespace VARIANT_NS {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that
// no connection or file the program opens later lands on one of them (and
// an error line meant for standard error goes into it).
void keepStandardStreamsOpen();

// A reader that has gone, the window system's connection or standard
// error's, is a failed write the program reports with its own status, never
// a signal that kills it: SIGPIPE is ignored.
void ignoreBrokenPipes();

}  // namespace VARIANT_NS
