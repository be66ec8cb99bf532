// SPDX-License-Identifier: MIT
// system_clock.h: the machine's own clocks, for the displays that show a
// real window and for DosGetDateTime without a display (the virtual display
// keeps a clock of its own).
#pragma once

#include <cstdint>

namespace platform {

// CLOCK_MONOTONIC in nanoseconds.
int64_t systemMonotonicNs();
// The calendar clock: seconds since 1970-01-01 00:00:00 UTC and hundredths.
void systemUtcNow(int64_t& seconds, int32_t& hundredths);

}  // namespace platform
