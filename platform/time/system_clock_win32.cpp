// SPDX-License-Identifier: MIT
// The machine's clocks on Windows: the performance counter, and the system
// time as a FILETIME (100 ns since 1601).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/time/system_clock.h"
#include "platform/time/time_zone.h"

namespace platform {

namespace {

// 1601-01-01 to 1970-01-01 in 100 ns.
constexpr int64_t FILETIME_1970 = 116444736000000000;

}  // namespace

int64_t systemMonotonicNs() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<int64_t>(f.QuadPart);
    }();
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    // Split so that the product cannot overflow in the machine's lifetime.
    const int64_t ticks = count.QuadPart;
    return ticks / frequency * 1'000'000'000 + ticks % frequency * 1'000'000'000 / frequency;
}

void systemUtcNow(int64_t& seconds, int32_t& hundredths) {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const int64_t since1970 =
        static_cast<int64_t>((uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime) -
        FILETIME_1970;
    // Floored, as the POSIX clock's seconds are, also before 1970.
    seconds = floorDiv(since1970, 10'000'000);
    hundredths = static_cast<int32_t>((since1970 - seconds * 10'000'000) / 100'000);
}

}  // namespace platform
