// SPDX-License-Identifier: MIT
// Any bytes given as TZ are either read as a zone or refused, leaving the
// zone as it was; never a crash. For a zone that is read, local time comes
// back to the same UTC second, except in the hour that repeats, where it
// comes back as the standard-time pass of that local time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/time/time_zone.h"

namespace {

using platform::TimeZone;
using platform::ZoneRule;

constexpr int64_t DAY = 86400;
constexpr int32_t MAX_OFFSET = 24 * 3600 + 59 * 60 + 59;
constexpr int32_t MAX_CHANGE_TIME = 167 * 3600 + 59 * 60 + 59;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Successive sample values from the input's hash.
struct Samples {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int64_t within(int64_t from, int64_t to) {
        return from + static_cast<int64_t>(next() % static_cast<uint64_t>(to - from));
    }
};

void checkRule(const ZoneRule& rule) {
    switch (rule.form) {
        case ZoneRule::Form::MonthWeekDay:
            check(rule.month >= 1 && rule.month <= 12 && rule.week >= 1 && rule.week <= 5 &&
                  rule.day >= 0 && rule.day <= 6);
            break;
        case ZoneRule::Form::JulianNoLeap:
            check(rule.day >= 1 && rule.day <= 365);
            break;
        case ZoneRule::Form::ZeroBasedDay:
            check(rule.day >= 0 && rule.day <= 365);
            break;
    }
    check(rule.time >= -MAX_CHANGE_TIME && rule.time <= MAX_CHANGE_TIME);
}

void checkRoundTrip(const TimeZone& zone, int64_t utc) {
    int64_t local = platform::utcToLocal(zone, utc);
    int64_t back = platform::localToUtc(zone, local);
    // Whatever moment comes back shows the same local time.
    check(platform::utcToLocal(zone, back) == local);
    if (back != utc) {
        // The repeated hour: utc was its daylight pass, back its standard one.
        check(back - utc == zone.stdOffsetWest - zone.dstOffsetWest);
        check(platform::isDaylightAtUtc(zone, utc));
        check(!platform::isDaylightAtUtc(zone, back));
    }
}

// A change of daylight time between from and to (which differ in daylight
// time), to the second: the first second of the new time.
int64_t findChange(const TimeZone& zone, int64_t from, int64_t to) {
    bool before = platform::isDaylightAtUtc(zone, from);
    while (to - from > 1) {
        int64_t middle = from + (to - from) / 2;
        (platform::isDaylightAtUtc(zone, middle) == before ? from : to) = middle;
    }
    return to;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string tz(reinterpret_cast<const char*>(data), size);  // NUL-terminated copy
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 0x100000001B3ull;
    }

    const TimeZone untouched{12345, false, 12345, {}, {}};
    TimeZone zone = untouched;
    if (!platform::parseTimeZone(tz.c_str(), zone)) {
        check(zone == untouched);
        return 0;
    }
    check(zone.stdOffsetWest >= -MAX_OFFSET && zone.stdOffsetWest <= MAX_OFFSET);
    check(zone.dstOffsetWest >= -MAX_OFFSET - 3600 && zone.dstOffsetWest <= MAX_OFFSET);
    checkRule(zone.start);
    checkRule(zone.end);

    Samples samples{hash};
    // Far from now: some 35 000 years either side of 1970.
    for (int i = 0; i < 4; ++i) {
        checkRoundTrip(zone, samples.within(-(int64_t{1} << 40), int64_t{1} << 40));
    }
    // Near the changes of a year between 1800 and 2200.
    int64_t year = samples.within(1800, 2200);
    int64_t yearStart = platform::daysFromCivil(year, 1, 1) * DAY;
    int64_t probe = yearStart;
    for (int i = 0; i < 12; ++i) {
        int64_t next = yearStart + samples.within(0, 366 * DAY);
        checkRoundTrip(zone, next);
        if (platform::isDaylightAtUtc(zone, probe) != platform::isDaylightAtUtc(zone, next)) {
            int64_t lo = probe < next ? probe : next;
            int64_t hi = probe < next ? next : probe;
            int64_t change = findChange(zone, lo, hi);
            int64_t shift = zone.stdOffsetWest - zone.dstOffsetWest;
            const int64_t around[] = {change - 1,         change,
                                      change + shift - 1, change + shift,
                                      change - shift - 1, change - shift};
            for (int64_t u : around) {
                checkRoundTrip(zone, u);
            }
        }
        probe = next;
    }
    return 0;
}
