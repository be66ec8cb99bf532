// SPDX-License-Identifier: MIT
// The seed's clock conversion: rounding half up with its carry, the zone's
// offsets and daylight time, moments before 1970 and the 32-bit wrap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/random_source.h"
#include "platform/time/time_zone.h"

namespace VARIANT_NS {
namespace {

DATETIME reading(USHORT year, UCHAR month, UCHAR day, UCHAR hours, UCHAR minutes, UCHAR seconds,
                 UCHAR hundredths) {
    DATETIME dt{};
    dt.year = year;
    dt.month = month;
    dt.day = day;
    dt.hours = hours;
    dt.minutes = minutes;
    dt.seconds = seconds;
    dt.hundredths = hundredths;
    return dt;
}

platform::TimeZone zone(const char* tz) {
    platform::TimeZone out;
    EXPECT_TRUE(platform::parseTimeZone(tz, out)) << tz;
    return out;
}

struct ClockCase {
    const char* name;
    const char* tz;  // nullptr: the default zone, as when TZ is not set
    DATETIME local;
    LONG expected;
};

const ClockCase CLOCK_CASES[] = {
    {"the epoch", "UTC0", reading(1970, 1, 1, 0, 0, 0, 0), 0},
    {".49 is dropped", "UTC0", reading(2024, 3, 15, 12, 0, 0, 49), 1710504000},
    {".50 rounds up", "UTC0", reading(2024, 3, 15, 12, 0, 0, 50), 1710504001},
    {".99 rounds up", "UTC0", reading(2024, 3, 15, 12, 0, 0, 99), 1710504001},
    {"carry into the next year", "UTC0", reading(2024, 12, 31, 23, 59, 59, 50), 1735689600},
    {"carry into a leap day", "UTC0", reading(2024, 2, 28, 23, 59, 59, 50), 1709164800},
    {"carry out of a leap day", "UTC0", reading(2024, 2, 29, 23, 59, 59, 50), 1709251200},
    {"carry past 28 February", "UTC0", reading(2023, 2, 28, 23, 59, 59, 50), 1677628800},
    // No TZ: five hours west, daylight time from April to October.
    {"default zone in winter", nullptr, reading(2024, 1, 15, 7, 0, 0, 0), 1705320000},
    {"default zone in summer", nullptr, reading(2024, 7, 15, 8, 0, 0, 0), 1721044800},
    // Daylight time is decided on the rounded time: 01:59:59.50 on 7 April
    // 2024 becomes 02:00:00, the first moment of daylight time.
    {"rounding crosses into daylight time", nullptr, reading(2024, 4, 7, 1, 59, 59, 50),
     1712469600},
    {"last second of standard time", nullptr, reading(2024, 4, 7, 1, 59, 59, 49), 1712473199},
    // A zone without a daylight name never shifts.
    {"no daylight rules, summer", "JST-9", reading(2024, 7, 15, 21, 0, 0, 0), 1721044800},
    {"no daylight rules, west", "EST5", reading(2024, 7, 15, 7, 0, 0, 0), 1721044800},
    {"own rules, summer", "CET-1CEST,M3.5.0,M10.5.0/3", reading(2024, 7, 15, 14, 0, 0, 0),
     1721044800},
    {"own rules, winter", "CET-1CEST,M3.5.0,M10.5.0/3", reading(2024, 1, 15, 13, 0, 0, 0),
     1705320000},
    // Before 1970 in UTC gives -1, whatever the local date says.
    {"one second before the epoch", "UTC0", reading(1969, 12, 31, 23, 59, 59, 0), -1},
    {"local 1970 east of UTC is still 1969", "JST-9", reading(1970, 1, 1, 0, 0, 0, 0), -1},
    {"local 1969 west of UTC is already 1970", "EST5", reading(1969, 12, 31, 20, 0, 0, 0), 3600},
    {"rounding up reaches the epoch", "EST5", reading(1969, 12, 31, 18, 59, 59, 50), 0},
    {"rounding down stays before it", "EST5", reading(1969, 12, 31, 18, 59, 59, 49), -1},
    // The count wraps modulo 2^32.
    {"2^31 wraps to the lowest value", "UTC0", reading(2038, 1, 19, 3, 14, 8, 0),
     static_cast<LONG>(0x80000000u)},
    {"2^32 wraps to 0", "UTC0", reading(2106, 2, 7, 6, 28, 16, 0), 0},
};

TEST(CalendarSeconds, ConvertsOneClockReading) {
    for (const ClockCase& c : CLOCK_CASES) {
        SCOPED_TRACE(c.name);
        platform::TimeZone z = c.tz != nullptr ? zone(c.tz) : platform::defaultTimeZone();
        EXPECT_EQ(secondsFromLocalTime(c.local, z), c.expected);
    }
}

TEST(CalendarSeconds, HalfAHundredthApartAtNoonGivesSeedsOneApart) {
    platform::TimeZone z = platform::defaultTimeZone();
    LONG before = secondsFromLocalTime(reading(2024, 5, 1, 12, 0, 0, 49), z);
    LONG after = secondsFromLocalTime(reading(2024, 5, 1, 12, 0, 0, 50), z);
    EXPECT_EQ(after - before, 1);
}

// The zone of TZ, read for the conversion, and a clock reading turned back
// into the moment it was read: DosGetDateTime goes from UTC to local time
// and calendarSeconds back by the same zone rules, whatever the zone.
TEST(CalendarSeconds, ReadsTzAndComesBackToTheMomentOfTheReading) {
    struct Case {
        const char* tz;  // nullptr: TZ not set
        LONG expected;   // for a local 2024-07-15 12:00:00
    };
    const Case cases[] = {{"JST-9", 1721044800 - 9 * 3600},
                          {"UTC0", 1721044800},
                          {nullptr, 1721044800 + 4 * 3600},
                          {"CET-1CEST,M3.5.0,M10.5.0/3", 1721044800 - 2 * 3600},
                          {"<-0330>3:30", 1721044800 + 3 * 3600 + 1800},
                          {"AEST-10AEDT,M10.1.0,M4.1.0/3", 1721044800 - 10 * 3600}};
    const char* saved = std::getenv("TZ");
    std::string savedTz = saved != nullptr ? saved : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz != nullptr ? c.tz : "TZ not set");
        if (c.tz != nullptr) {
            setenv("TZ", c.tz, 1);
        } else {
            unsetenv("TZ");
        }
        EXPECT_EQ(secondsFromLocalTime(reading(2024, 7, 15, 12, 0, 0, 0),
                                       platform::timeZoneFromEnvironment()),
                  c.expected);
        // The system clock, with no display: the seed is the time now.
        const int64_t before = std::time(nullptr);
        const LONG seconds = calendarSeconds();
        const int64_t after = std::time(nullptr);
        EXPECT_GE(seconds, static_cast<LONG>(before));
        EXPECT_LE(seconds, static_cast<LONG>(after + 1));  // rounded half up
    }
    if (saved != nullptr) {
        setenv("TZ", savedTz.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
}

}  // namespace
}  // namespace VARIANT_NS
