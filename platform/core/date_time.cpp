// SPDX-License-Identifier: MIT
// date_time.cpp: DosGetDateTime, the local date and time of the calendar clock.
//
// The clock is the display's while one is in use (so the virtual display's
// calendar drives it in tests and the replay tool), else the system's real
// time. The zone is read from TZ at every call.
#include <cstdint>

#include "platform/core/start_up.h"
#include "platform/pm.h"
#include "platform/time/system_clock.h"
#include "platform/time/time_zone.h"

namespace platform {

namespace {

constexpr ULONG NO_ERROR = 0;
constexpr ULONG ERROR_INVALID_PARAMETER = 87;

constexpr int64_t SECONDS_PER_DAY = 86400;

void readUtcClock(int64_t& seconds, int32_t& hundredths) {
    if (Display* display = currentDisplay()) {
        display->utcNow(seconds, hundredths);
        return;
    }
    systemUtcNow(seconds, hundredths);
}

}  // namespace

}  // namespace platform

ULONG DosGetDateTime(DATETIME* pdt) {
    using namespace platform;
    if (pdt == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    int64_t utcSeconds = 0;
    int32_t hundredths = 0;
    readUtcClock(utcSeconds, hundredths);

    const TimeZone zone = timeZoneFromEnvironment();
    const int64_t localSeconds = utcToLocal(zone, utcSeconds);
    const int64_t offsetWest = utcSeconds - localSeconds;

    const int64_t days = floorDiv(localSeconds, SECONDS_PER_DAY);
    const int64_t secondOfDay = localSeconds - days * SECONDS_PER_DAY;
    int64_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    civilFromDays(days, year, month, day);
    // A year that DATETIME cannot hold would come out as a wrong date.
    if (year < 0 || year > UINT16_MAX) {
        return ERROR_INVALID_PARAMETER;
    }

    pdt->hours = static_cast<UCHAR>(secondOfDay / 3600);
    pdt->minutes = static_cast<UCHAR>(secondOfDay / 60 % 60);
    pdt->seconds = static_cast<UCHAR>(secondOfDay % 60);
    pdt->hundredths = static_cast<UCHAR>(hundredths);
    pdt->day = static_cast<UCHAR>(day);
    pdt->month = static_cast<UCHAR>(month);
    pdt->year = static_cast<USHORT>(year);
    pdt->timezone = static_cast<SHORT>(offsetWest / 60);
    pdt->weekday = static_cast<UCHAR>(weekdayFromDays(days));
    return NO_ERROR;
}
