// SPDX-License-Identifier: MIT
// fixed_calendar.cpp: a calendar that stands still, for counting instructions.
//
// Preloaded (LD_PRELOAD) into the programs whose instructions a frame
// bench/run counts, any build's, so that each starts its stars from the same
// second (QUORVEL_BENCH_CALENDAR, seconds since 1970) and two builds draw the
// same frames: the count of a frame depends on where its stars are. Only
// CLOCK_REALTIME is fixed; the timers' clock runs as it does.
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);

ClockGettime realClockGettime() {
    static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* now) noexcept {
    static const char* const fixed = std::getenv("QUORVEL_BENCH_CALENDAR");
    if (clock == CLOCK_REALTIME && fixed != nullptr) {
        now->tv_sec = static_cast<time_t>(std::strtoll(fixed, nullptr, 10));
        now->tv_nsec = 0;
        return 0;
    }
    return realClockGettime()(clock, now);
}
