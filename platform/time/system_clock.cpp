// SPDX-License-Identifier: MIT
#include "platform/time/system_clock.h"

#include <time.h>

namespace platform {

namespace {

// Both clocks pass through here as one nanosecond count, the seconds widened to 64 bits before the
// multiplication so that a narrower time_t cannot overflow.
int64_t clockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int64_t systemMonotonicNs() {
    return clockNs(CLOCK_MONOTONIC);
}

void systemUtcNow(int64_t& seconds, int32_t& hundredths) {
    const int64_t now = clockNs(CLOCK_REALTIME);
    seconds = now / 1'000'000'000;
    // Cut, not rounded: 1.999 s gives 1 and 99, never 100.
    hundredths = static_cast<int32_t>((now % 1'000'000'000) / 10'000'000);
}

}  // namespace platform
