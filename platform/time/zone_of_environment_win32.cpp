// SPDX-License-Identifier: MIT
// The local zone on Windows: TZ when it is set and a valid POSIX zone (as the
// C runtime also reads it first), else the zone chosen in Windows' settings.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>

#include "platform/time/time_zone.h"
#include "platform/time/windows_zone.h"

namespace platform {

namespace {

WindowsZoneDate dateOf(const SYSTEMTIME& t) {
    return WindowsZoneDate{t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace

TimeZone timeZoneFromEnvironment() {
    TimeZone zone = defaultTimeZone();
    const char* tz = std::getenv("TZ");
    if (tz != nullptr && *tz != '\0' && parseTimeZone(tz, zone)) return zone;
    TIME_ZONE_INFORMATION info{};
    if (GetTimeZoneInformation(&info) == TIME_ZONE_ID_INVALID) return zone;
    const WindowsZoneRules rules{static_cast<int32_t>(info.Bias),
                                 static_cast<int32_t>(info.StandardBias),
                                 static_cast<int32_t>(info.DaylightBias), dateOf(info.StandardDate),
                                 dateOf(info.DaylightDate)};
    return timeZoneFromWindowsRules(rules);
}

}  // namespace platform
