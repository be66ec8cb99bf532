// SPDX-License-Identifier: MIT
// time_zone.cpp: the POSIX TZ reader and the zone rules, used both ways.
#include "platform/time/time_zone.h"

#include <cstdlib>
#include <initializer_list>

namespace platform {

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int32_t SECONDS_PER_HOUR = 3600;
constexpr int32_t MIN_NAME_LENGTH = 3;
constexpr int32_t MAX_OFFSET_HOURS = 24;
constexpr int32_t MAX_CHANGE_HOURS = 167;

bool isLeapYear(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t daysInMonth(int64_t year, int32_t month) {
    static constexpr int32_t LENGTHS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : LENGTHS[month - 1];
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Takes one expected character; never steps past the terminating NUL.
bool expect(const char*& p, char c) {
    if (*p != c) {
        return false;
    }
    ++p;
    return true;
}

// ---- Reading a TZ string ------------------------------------------------------
// Each reader advances p past what it accepts and returns false, with p
// anywhere, when the text there is not of its form.

// 1 to maxDigits decimal digits whose value lies in minValue..maxValue.
bool readNumber(const char*& p, int32_t maxDigits, int32_t minValue, int32_t maxValue,
                int32_t& value) {
    int32_t digits = 0;
    value = 0;
    while (isDigit(*p) && digits < maxDigits) {
        value = value * 10 + (*p - '0');
        ++p;
        ++digits;
    }
    // More digits than allowed is junk, not a number followed by text.
    return digits > 0 && !isDigit(*p) && value >= minValue && value <= maxValue;
}

// A zone name: 3 or more letters, or <...> of 3 or more letters, digits, '+'
// and '-'. The zone keeps no names: only their shape is checked.
bool readName(const char*& p) {
    int32_t length = 0;
    if (*p == '<') {
        ++p;
        while (isLetter(*p) || isDigit(*p) || *p == '+' || *p == '-') {
            ++p;
            ++length;
        }
        if (*p != '>') {
            return false;
        }
        ++p;
    } else {
        while (isLetter(*p)) {
            ++p;
            ++length;
        }
    }
    return length >= MIN_NAME_LENGTH;
}

// [+|-]hh[:mm[:ss]] in seconds, hh 0..maxHours, mm and ss 0..59.
bool readClock(const char*& p, int32_t maxHours, int32_t& seconds) {
    int32_t sign = 1;
    if (*p == '+' || *p == '-') {
        sign = *p == '-' ? -1 : 1;
        ++p;
    }
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t secs = 0;
    if (!readNumber(p, 3, 0, maxHours, hours)) {
        return false;
    }
    if (*p == ':') {
        ++p;
        if (!readNumber(p, 2, 0, 59, minutes)) {
            return false;
        }
        if (*p == ':') {
            ++p;
            if (!readNumber(p, 2, 0, 59, secs)) {
                return false;
            }
        }
    }
    seconds = sign * (hours * SECONDS_PER_HOUR + minutes * 60 + secs);
    return true;
}

// Mm.w.d, Jn or n, then an optional /time.
bool readRule(const char*& p, ZoneRule& rule) {
    rule = ZoneRule{};
    if (*p == 'M') {
        ++p;
        rule.form = ZoneRule::Form::MonthWeekDay;
        if (!readNumber(p, 2, 1, 12, rule.month) || !expect(p, '.') ||
            !readNumber(p, 1, 1, 5, rule.week) || !expect(p, '.') ||
            !readNumber(p, 1, 0, 6, rule.day)) {
            return false;
        }
    } else if (*p == 'J') {
        ++p;
        rule.form = ZoneRule::Form::JulianNoLeap;
        if (!readNumber(p, 3, 1, 365, rule.day)) {
            return false;
        }
    } else {
        rule.form = ZoneRule::Form::ZeroBasedDay;
        if (!readNumber(p, 3, 0, 365, rule.day)) {
            return false;
        }
    }
    rule.time = 2 * SECONDS_PER_HOUR;
    if (*p == '/') {
        ++p;
        return readClock(p, MAX_CHANGE_HOURS, rule.time);
    }
    return true;
}

// ---- The rules on the time line -------------------------------------------------

// The day (since 1970) on which a rule changes in the given year.
int64_t changeDay(const ZoneRule& rule, int64_t year) {
    int64_t newYear = daysFromCivil(year, 1, 1);
    switch (rule.form) {
        case ZoneRule::Form::JulianNoLeap: {
            // Day 60 is always 1 March: 29 February is never counted.
            int64_t offset = rule.day - 1;
            if (isLeapYear(year) && rule.day >= 60) {
                ++offset;
            }
            return newYear + offset;
        }
        case ZoneRule::Form::ZeroBasedDay:
            return newYear + rule.day;
        case ZoneRule::Form::MonthWeekDay:
            break;
    }
    int64_t first = daysFromCivil(year, rule.month, 1);
    int64_t day = first + (rule.day - weekdayFromDays(first) + 7) % 7 + 7 * (rule.week - 1);
    if (day >= first + daysInMonth(year, rule.month)) {
        day -= 7;  // week 5: the last such weekday of the month
    }
    return day;
}

// The UTC moment of a change in the given year; the rule's time is local
// time at the offset in force before the change.
int64_t changeUtc(const ZoneRule& rule, int64_t year, int32_t offsetWestBefore) {
    return changeDay(rule, year) * SECONDS_PER_DAY + rule.time + offsetWestBefore;
}

}  // namespace

TimeZone defaultTimeZone() {
    TimeZone zone;
    zone.stdOffsetWest = 5 * SECONDS_PER_HOUR;
    zone.hasDaylight = true;
    zone.dstOffsetWest = 4 * SECONDS_PER_HOUR;
    zone.start = ZoneRule{ZoneRule::Form::MonthWeekDay, 4, 1, 0, 2 * SECONDS_PER_HOUR};
    zone.end = ZoneRule{ZoneRule::Form::MonthWeekDay, 10, 5, 0, 2 * SECONDS_PER_HOUR};
    return zone;
}

bool parseTimeZone(const char* tz, TimeZone& out) {
    if (tz == nullptr) {
        return false;
    }
    TimeZone zone = defaultTimeZone();
    const char* p = tz;
    if (!readName(p) || !readClock(p, MAX_OFFSET_HOURS, zone.stdOffsetWest)) {
        return false;
    }
    if (*p == '\0') {
        zone.hasDaylight = false;
        zone.dstOffsetWest = zone.stdOffsetWest;
        out = zone;
        return true;
    }
    if (!readName(p)) {
        return false;
    }
    zone.dstOffsetWest = zone.stdOffsetWest - SECONDS_PER_HOUR;
    if (*p != ',' && *p != '\0' && !readClock(p, MAX_OFFSET_HOURS, zone.dstOffsetWest)) {
        return false;
    }
    if (expect(p, ',')) {
        if (!readRule(p, zone.start) || !expect(p, ',') || !readRule(p, zone.end)) {
            return false;
        }
    }
    if (*p != '\0') {
        return false;
    }
    out = zone;
    return true;
}

bool isDaylightAtUtc(const TimeZone& zone, int64_t utcSeconds) {
    if (!zone.hasDaylight) {
        return false;
    }
    // A change time may lie up to a week (plus the offsets) outside its own
    // year, so the changes of the two years before and the year after the
    // standard-time year of this moment are enough to find the latest change
    // at or before it. Changes at the same moment are ordered by year, and a
    // year's start before its end, so that an end that meets the next year's
    // start keeps daylight time while a start and end that coincide give none.
    int64_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    civilFromDays(floorDiv(utcSeconds - zone.stdOffsetWest, SECONDS_PER_DAY), year, month, day);

    bool found = false;
    int64_t latestTime = 0;
    bool latestIsStart = false;
    for (int64_t y = year - 2; y <= year + 1; ++y) {
        for (bool isStart : {true, false}) {
            int64_t t = isStart ? changeUtc(zone.start, y, zone.stdOffsetWest)
                                : changeUtc(zone.end, y, zone.dstOffsetWest);
            if (t > utcSeconds) {
                continue;
            }
            // The changes are visited in (year, start before end) order, so
            // the later-visited one wins a tie.
            if (!found || t >= latestTime) {
                found = true;
                latestTime = t;
                latestIsStart = isStart;
            }
        }
    }
    return found && latestIsStart;
}

bool isDaylightAtLocal(const TimeZone& zone, int64_t localSeconds) {
    // The wall time read as standard time, with the same rules as UTC.
    return isDaylightAtUtc(zone, localSeconds + zone.stdOffsetWest);
}

int64_t utcToLocal(const TimeZone& zone, int64_t utcSeconds) {
    return utcSeconds -
           (isDaylightAtUtc(zone, utcSeconds) ? zone.dstOffsetWest : zone.stdOffsetWest);
}

int64_t localToUtc(const TimeZone& zone, int64_t localSeconds) {
    return localSeconds +
           (isDaylightAtLocal(zone, localSeconds) ? zone.dstOffsetWest : zone.stdOffsetWest);
}

// Days from and to a civil date: the year is counted from 1 March, so that
// the leap day falls at its end, in eras of 400 years (146097 days).
int64_t daysFromCivil(int64_t year, int32_t month, int32_t day) {
    year -= month <= 2 ? 1 : 0;
    int64_t era = floorDiv(year, 400);
    int64_t yearOfEra = year - era * 400;                                               // 0..399
    int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;  // 0..365
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;  // 719468: 0000-03-01 to 1970-01-01
}

void civilFromDays(int64_t days, int64_t& year, int32_t& month, int32_t& day) {
    days += 719468;
    int64_t era = floorDiv(days, 146097);
    int64_t dayOfEra = days - era * 146097;  // 0..146096
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // 0 = March
    day = static_cast<int32_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int32_t>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int32_t weekdayFromDays(int64_t days) {
    // 1970-01-01 was a Thursday.
    int64_t weekday = (days + 4) % 7;
    return static_cast<int32_t>(weekday < 0 ? weekday + 7 : weekday);
}

}  // namespace platform
