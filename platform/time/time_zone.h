// SPDX-License-Identifier: MIT
// time_zone.h: local time under a POSIX TZ zone, both ways.
//
// One implementation of the zone rules, used by DosGetDateTime (utcToLocal)
// and by the programs' seed (localToUtc, back to seconds since 1970). Each
// reads TZ for itself (timeZoneFromEnvironment). TZ has the
// POSIX form std offset [dst [offset] [,start[/time],end[/time]]], rules in
// the Mm.w.d, Jn and n forms. What TZ leaves out takes the value of the
// default zone EST5EDT,M4.1.0/2,M10.5.0/2, except that a TZ without a
// daylight zone name has no daylight saving time. A TZ that is not a valid
// POSIX string, or no TZ, gives the default zone.
//
// The rules in detail:
// - Names are 3 or more ASCII letters, or <...> with 3 or more letters,
//   digits, '+' and '-'. Offsets are [+|-]hh[:mm[:ss]] with hh 0..24 and
//   mm, ss 0..59, positive west of UTC; a change time may also be negative
//   and run to 167 hours, so a change can fall on a neighbouring day.
// - The offset after std is required ("EST" alone is not a zone). A daylight
//   name without an offset is one hour ahead of standard time; without rules
//   it takes the default rules; a rule without a time changes at 02:00.
// - Jn (1..365) never counts 29 February; n (0..365) does, and day 365 of a
//   common year is 1 January of the next.
// - Daylight time lasts from the start change (inclusive) to the end change;
//   a start and end at the same moment of the same year give no daylight
//   time. Southern zones, whose start comes later in the year than their end,
//   work alike: the changes are laid out on one time line across years.
// - A local wall time is read as standard time to decide whether daylight
//   time is in effect. So in the hour that repeats when daylight time ends
//   the answer is standard time (the second pass), and in the hour that is
//   skipped when it starts the answer is daylight time. Every UTC second
//   outside the first pass of the repeated hour comes back unchanged through
//   utcToLocal and localToUtc.
// - Seconds are 64-bit and the calendar is proleptic Gregorian, so years
//   long before 1970 and long after 2106 work (any second of magnitude below
//   2^62).
#pragma once

#include <cstdint>

namespace platform {

struct ZoneRule {
    enum class Form { MonthWeekDay, JulianNoLeap, ZeroBasedDay };
    Form form = Form::MonthWeekDay;
    int32_t month = 0;    // MonthWeekDay: 1..12
    int32_t week = 0;     // MonthWeekDay: 1..5, 5 = last
    int32_t day = 0;      // weekday 0..6 (Sunday 0); Jn: 1..365; n: 0..365
    int32_t time = 7200;  // seconds after local midnight of the change day

    friend bool operator==(const ZoneRule&, const ZoneRule&) = default;
};

struct TimeZone {
    int32_t stdOffsetWest = 18000;  // seconds west of UTC in standard time
    bool hasDaylight = true;
    int32_t dstOffsetWest = 14400;  // seconds west of UTC in daylight time
    ZoneRule start;                 // change to daylight time, in standard local time
    ZoneRule end;                   // change back, in daylight local time

    friend bool operator==(const TimeZone&, const TimeZone&) = default;
};

// EST5EDT,M4.1.0/2,M10.5.0/2
TimeZone defaultTimeZone();
// Parses a POSIX TZ string; false (and out untouched) when it is not valid.
// A zone without daylight time keeps the default rules and dstOffsetWest =
// stdOffsetWest, so that it compares equal however it was written.
bool parseTimeZone(const char* tz, TimeZone& out);
// The zone of the TZ environment variable, read at this call.
TimeZone timeZoneFromEnvironment();

// Is daylight time in effect at this UTC moment (seconds since 1970)?
bool isDaylightAtUtc(const TimeZone& zone, int64_t utcSeconds);
// Is daylight time in effect at this local wall time (seconds since
// 1970-01-01 00:00 counted as if the local time were UTC)? In the hour that
// repeats when daylight time ends the answer is standard time; in the hour
// that is skipped when it starts the answer is daylight time.
bool isDaylightAtLocal(const TimeZone& zone, int64_t localSeconds);

int64_t utcToLocal(const TimeZone& zone, int64_t utcSeconds);
int64_t localToUtc(const TimeZone& zone, int64_t localSeconds);

// Civil calendar helpers on days since 1970-01-01 (proleptic Gregorian,
// month 1..12, day 1..31; a day past the month's end counts on).
int64_t daysFromCivil(int64_t year, int32_t month, int32_t day);
void civilFromDays(int64_t days, int64_t& year, int32_t& month, int32_t& day);
// Day of the week, 0 = Sunday.
int32_t weekdayFromDays(int64_t days);
// a / b rounded toward minus infinity, for b > 0.
int64_t floorDiv(int64_t a, int64_t b);

}  // namespace platform
