// SPDX-License-Identifier: MIT
// The random source: a 32-bit linear congruential generator with 15-bit
// results, and the calendar seconds that seed it.
#include "engine/random_source.h"

#include <cstdint>

#include "platform/time/time_zone.h"

namespace VARIANT_NS {

namespace {

constexpr ULONG MULTIPLIER = 1103515245;  // 0x41C64E6D
constexpr ULONG INCREMENT = 12345;        // 0x3039

constexpr int64_t SECONDS_PER_DAY = 86400;

// Only the window thread seeds and draws; until it seeds, the state is 1.
thread_local ULONG randomState = 1;

}  // namespace

void seedRandom(ULONG seed) {
    randomState = seed;
}

LONG nextRandom() {
    // Unsigned 32-bit arithmetic: the product and the sum wrap modulo 2^32.
    randomState = randomState * MULTIPLIER + INCREMENT;
    // The result comes from the new state: bits 16 to 30, never bit 31.
    return static_cast<LONG>((randomState >> 16) & 0x7FFF);
}

LONG secondsFromLocalTime(const DATETIME& local, const platform::TimeZone& zone) {
    // The local time counted as if it were UTC. The count is linear in the
    // day number, so the second added by rounding half up carries through
    // minutes, hours, days, months and years (leap years included) exactly
    // as date arithmetic would.
    int64_t localSeconds =
        platform::daysFromCivil(local.year, local.month, local.day) * SECONDS_PER_DAY +
        local.hours * 3600 + local.minutes * 60 + local.seconds;
    if (local.hundredths >= 50) {
        localSeconds += 1;
    }

    const int64_t utcSeconds = platform::localToUtc(zone, localSeconds);
    if (utcSeconds < 0) {
        return -1;
    }
    // The count wraps modulo 2^32, as 32-bit arithmetic on it would.
    return static_cast<LONG>(static_cast<ULONG>(utcSeconds));
}

LONG calendarSeconds() {
    // Read once, at window creation; DosGetDateTime reads the same TZ and
    // applies the same rules the other way.
    const platform::TimeZone zone = platform::timeZoneFromEnvironment();
    DATETIME now{};
    DosGetDateTime(&now);
    return secondsFromLocalTime(now, zone);
}

}  // namespace VARIANT_NS
