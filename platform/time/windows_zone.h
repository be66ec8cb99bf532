// SPDX-License-Identifier: MIT
// windows_zone.h: the zone rules as Windows keeps them (its
// TIME_ZONE_INFORMATION), turned into the zone rules of time_zone.h.
//
// Windows counts minutes east of UTC negative, as bias: UTC = local time +
// bias + standardBias in standard time, + daylightBias in daylight time. The
// change to daylight time (daylightDate) is given in standard local time,
// the change back (standardDate) in daylight local time, each as "the day-th
// dayOfWeek of month" (day 5: the last) when year is 0, or as one date of
// that year otherwise. A month of 0 in either change: no daylight time.
// Plain integers, so that the rules can be read on any system.
#pragma once

#include <cstdint>

#include "platform/time/time_zone.h"

namespace platform {

struct WindowsZoneDate {
    int32_t year = 0;       // 0: a rule that recurs every year
    int32_t month = 0;      // 1..12, 0: no change
    int32_t dayOfWeek = 0;  // 0..6, Sunday 0 (for a recurring rule)
    int32_t day = 0;        // recurring: 1..5, 5 the last; else the day of the month
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

struct WindowsZoneRules {
    int32_t bias = 0;  // minutes, UTC = local + bias
    int32_t standardBias = 0;
    int32_t daylightBias = 0;
    WindowsZoneDate standardDate;  // the change back to standard time
    WindowsZoneDate daylightDate;  // the change to daylight time
};

// The same zone as time_zone.h has it. A date of one given year becomes that
// day of every year (the n form, counted from 0). Values out of range (a
// month of 13, a seventh week, an hour of 24) give no daylight time: the
// standard offset alone, which is never more than an hour off.
TimeZone timeZoneFromWindowsRules(const WindowsZoneRules& rules);

}  // namespace platform
