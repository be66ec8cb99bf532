// SPDX-License-Identifier: MIT
#include "platform/time/windows_zone.h"

namespace platform {

namespace {

constexpr int32_t SECONDS_PER_MINUTE = 60;

bool inRange(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

// The change as a rule of time_zone.h, or false when the date is out of range.
bool ruleOf(const WindowsZoneDate& date, ZoneRule& rule) {
    // On false the rule may already be partly written, since the time goes in before the day is
    // checked. Callers must then drop it.
    if (!inRange(date.month, 1, 12) || !inRange(date.hour, 0, 23) || !inRange(date.minute, 0, 59) ||
        !inRange(date.second, 0, 59)) {
        return false;
    }
    rule.time = date.hour * 3600 + date.minute * 60 + date.second;
    if (date.year == 0) {
        if (!inRange(date.day, 1, 5) || !inRange(date.dayOfWeek, 0, 6)) return false;
        rule.form = ZoneRule::Form::MonthWeekDay;
        rule.month = date.month;
        rule.week = date.day;
        rule.day = date.dayOfWeek;
        return true;
    }
    // One date of a given year: that day of the year, counted from 0 with
    // 29 February when the year has it.
    const int64_t first = daysFromCivil(date.year, 1, 1);
    // December takes 1 January of the next year, because daysFromCivil takes months 1..12 only.
    // The year is widened first so that adding 1 cannot overflow.
    const int64_t monthEnd = date.month == 12 ? daysFromCivil(int64_t{date.year} + 1, 1, 1)
                                              : daysFromCivil(date.year, date.month + 1, 1);
    const int64_t days = daysFromCivil(date.year, date.month, date.day);
    // daysFromCivil counts past the month's end, so 31 April comes out as 1 May, which equals
    // monthEnd and is refused.
    if (date.day < 1 || days >= monthEnd) return false;
    rule.form = ZoneRule::Form::ZeroBasedDay;
    rule.month = 0;
    rule.week = 0;
    // 1 March gives 60 in 2024 (31 + 29) but 59 in 2023.
    rule.day = static_cast<int32_t>(days - first);
    return true;
}

}  // namespace

TimeZone timeZoneFromWindowsRules(const WindowsZoneRules& rules) {
    TimeZone zone = defaultTimeZone();
    zone.stdOffsetWest = (rules.bias + rules.standardBias) * SECONDS_PER_MINUTE;
    ZoneRule start;
    ZoneRule end;
    // Both changes are read into locals, so a bad second one leaves the default rules in zone
    // untouched. The month tests come first, and ruleOf runs only when they pass.
    const bool daylight = rules.standardDate.month != 0 && rules.daylightDate.month != 0 &&
                          rules.daylightBias != rules.standardBias &&
                          ruleOf(rules.daylightDate, start) && ruleOf(rules.standardDate, end);
    if (!daylight) {
        zone.hasDaylight = false;
        zone.dstOffsetWest = zone.stdOffsetWest;
        return zone;
    }
    // With bias 300 and daylightBias -60 this is 240 * 60 = 14400 seconds west.
    zone.dstOffsetWest = (rules.bias + rules.daylightBias) * SECONDS_PER_MINUTE;
    zone.start = start;
    zone.end = end;
    return zone;
}

}  // namespace platform
