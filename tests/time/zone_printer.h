// SPDX-License-Identifier: MIT
// zone_printer.h: readable zones in test failure messages.
#pragma once

#include <ostream>

#include "platform/time/time_zone.h"

namespace platform {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// ZoneRule. Times print in seconds: "M10.5.0/3" appears as M10.5.0/10800s.
inline void PrintTo(const ZoneRule& rule, std::ostream* os) {
    switch (rule.form) {
        case ZoneRule::Form::MonthWeekDay:
            *os << "M" << rule.month << "." << rule.week << "." << rule.day;
            break;
        case ZoneRule::Form::JulianNoLeap:
            *os << "J" << rule.day;
            break;
        case ZoneRule::Form::ZeroBasedDay:
            *os << rule.day;
            break;
    }
    *os << "/" << rule.time << "s";
}

inline void PrintTo(const TimeZone& zone, std::ostream* os) {
    *os << "{std " << zone.stdOffsetWest << "s west";
    // Without daylight time the rules are left out, but the daylight offset is still printed,
    // since standardOnly sets it too.
    if (zone.hasDaylight) {
        *os << ", dst " << zone.dstOffsetWest << "s west, ";
        PrintTo(zone.start, os);
        *os << " to ";
        PrintTo(zone.end, os);
    } else {
        *os << ", no daylight (dst " << zone.dstOffsetWest << "s)";
    }
    *os << "}";
}

}  // namespace platform
