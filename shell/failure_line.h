// SPDX-License-Identifier: MIT
// failure_line.h: the one line on standard error with which a program fails.
#pragma once

namespace VARIANT_NS {

// "NAME: WHAT: REASON", or "NAME: REASON" when what is nullptr, where NAME
// is the name the program was started by. The program's start has SIGPIPE
// ignored (process_start.h), so that a standard error whose reader has gone
// cannot end the program before it ends with its own status.
void sayFailure(const char* what, const char* reason);

}  // namespace VARIANT_NS
