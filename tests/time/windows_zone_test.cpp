// SPDX-License-Identifier: MIT
// Windows' zone settings read as the zone rules: each the same zone as the
// POSIX TZ that says it, so that a Windows clock gives the local time, and
// the seed the second, that Linux gives for the same moment.
#include "platform/time/windows_zone.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/time/time_zone.h"
#include "tests/time/zone_printer.h"

namespace platform {
namespace {

struct WindowsZoneCase {
    const char* name;
    WindowsZoneRules rules;
    const char* tz;  // the same zone
};

// Dates: {year, month, dayOfWeek, day, hour, minute, second}. The values are
// those Windows gives for these zones.
const WindowsZoneCase WINDOWS_ZONES[] = {
    {"W. Europe: last Sunday of March 2:00 to last of October 3:00",
     {-60, 0, -60, {0, 10, 0, 5, 3, 0, 0}, {0, 3, 0, 5, 2, 0, 0}},
     "CET-1CEST,M3.5.0,M10.5.0/3"},
    {"Eastern: second Sunday of March to first of November",
     {300, 0, -60, {0, 11, 0, 1, 2, 0, 0}, {0, 3, 0, 2, 2, 0, 0}},
     "EST5EDT,M3.2.0,M11.1.0"},
    {"AUS Eastern, southern: first Sunday of October to first of April",
     {-600, 0, -60, {0, 4, 0, 1, 3, 0, 0}, {0, 10, 0, 1, 2, 0, 0}},
     "AEST-10AEDT,M10.1.0,M4.1.0/3"},
    {"India: half hours, no daylight time", {-330, 0, 0, {}, {}}, "IST-5:30"},
    {"UTC", {0, 0, 0, {}, {}}, "UTC0"},
    {"a standard bias of its own",
     {-60, -60, -120, {0, 10, 0, 5, 3, 0, 0}, {0, 3, 0, 5, 2, 0, 0}},
     "XST-2XDT-3,M3.5.0,M10.5.0/3"},
    {"a change late in the day, with seconds",
     {180, 0, -60, {0, 2, 6, 3, 23, 59, 59}, {0, 10, 6, 2, 23, 59, 59}},
     "<-03>3<-02>,M10.2.6/23:59:59,M2.3.6/23:59:59"},
    {"dates of one year: the same days of every year (2024: 31 March is day 90)",
     {-60, 0, -60, {2024, 10, 0, 27, 3, 0, 0}, {2024, 3, 0, 31, 2, 0, 0}},
     "CET-1CEST,90,300/3"},
    {"the same bias in both: no daylight time",
     {-60, 0, 0, {0, 10, 0, 5, 3, 0, 0}, {0, 3, 0, 5, 2, 0, 0}},
     "CET-1"},
    {"no change back: no daylight time", {-60, 0, -60, {}, {0, 3, 0, 5, 2, 0, 0}}, "CET-1"},
    {"a sixth week: no daylight time",
     {-60, 0, -60, {0, 10, 0, 6, 3, 0, 0}, {0, 3, 0, 5, 2, 0, 0}},
     "CET-1"},
    {"month 13: no daylight time",
     {-60, 0, -60, {0, 10, 0, 5, 3, 0, 0}, {0, 13, 0, 5, 2, 0, 0}},
     "CET-1"},
    {"hour 24: no daylight time",
     {-60, 0, -60, {0, 10, 0, 5, 24, 0, 0}, {0, 3, 0, 5, 2, 0, 0}},
     "CET-1"},
    {"a weekday of 7: no daylight time",
     {-60, 0, -60, {0, 10, 7, 5, 3, 0, 0}, {0, 3, 0, 5, 2, 0, 0}},
     "CET-1"},
    {"31 April of one year: no daylight time",
     {-60, 0, -60, {2024, 10, 0, 27, 3, 0, 0}, {2024, 4, 0, 31, 2, 0, 0}},
     "CET-1"},
};

TEST(WindowsZone, IsTheZoneThatTheSameTzSays) {
    for (const WindowsZoneCase& c : WINDOWS_ZONES) {
        SCOPED_TRACE(c.name);
        TimeZone expected;
        ASSERT_TRUE(parseTimeZone(c.tz, expected)) << c.tz;
        EXPECT_EQ(timeZoneFromWindowsRules(c.rules), expected);
    }
}

// The seed turns the local time back into seconds by the zone it was made
// with: every second of a year with both changes comes back unchanged,
// except in the first pass of the repeated hour (as with TZ).
TEST(WindowsZone, LocalTimeComesBackToTheSameSecond) {
    const TimeZone zone = timeZoneFromWindowsRules(WINDOWS_ZONES[0].rules);
    const int64_t start = 1704067200;  // 2024-01-01 00:00Z
    // The first pass of the repeated hour: 27 October 2024, 00:00 to 01:00Z
    // (2:00 to 3:00 daylight time).
    const int64_t repeatedFrom = 1729987200;
    const int64_t repeatedTo = repeatedFrom + 3600;
    for (int64_t utc = start; utc < start + 366 * 86400; utc += 599) {
        const bool repeated = utc >= repeatedFrom && utc < repeatedTo;
        ASSERT_EQ(localToUtc(zone, utcToLocal(zone, utc)) != utc, repeated) << utc;
    }
    // 31 March 2024, 01:00Z: 3:00 daylight time; a second before, 1:59:59.
    EXPECT_EQ(utcToLocal(zone, 1711846800) - 1711846800, 2 * 3600);
    EXPECT_EQ(utcToLocal(zone, 1711846799) - 1711846799, 3600);
}

}  // namespace
}  // namespace platform
