// SPDX-License-Identifier: MIT
// The failure line on standard error.
#include "shell/failure_line.h"

#include <errno.h>

#include <cstdio>

namespace VARIANT_NS {

void sayFailure(const char* what, const char* reason) {
    if (what != nullptr) {
        std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, what, reason);
    } else {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, reason);
    }
    std::fflush(stderr);
}

}  // namespace VARIANT_NS
