// SPDX-License-Identifier: MIT
// The standard streams on Windows: a handle that is missing stays missing
// (the handles are not numbered, so nothing the program opens can take a
// missing one's place), and a write to a pipe whose reader has gone fails
// with an error, never a signal. Nothing to do.
#include "shell/standard_streams.h"

namespace VARIANT_NS {

void keepStandardStreamsOpen() {}

void ignoreBrokenPipes() {}

}  // namespace VARIANT_NS
