// SPDX-License-Identifier: MIT
// The zone rules on the time line: when daylight time starts and ends, and
// local time both ways, with the repeated and the skipped hour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/time/time_zone.h"
#include "tests/time/zone_printer.h"

namespace platform {
namespace {

constexpr int64_t HOUR = 3600;
constexpr int64_t DAY = 86400;

struct Change {
    int64_t utc;      // the first second of the new time
    bool toDaylight;  // daylight time from this second on, else standard time
    const char* when;
};

struct ZoneCase {
    const char* name;
    const char* tz;
    std::vector<Change> changes;  // in time order, alternating
};

// The expected moments, worked out by hand from the rules (UTC).
const ZoneCase ZONE_CASES[] = {
    {"default rules 2024",
     "EST5EDT",
     {{1712473200, true, "2024-04-07 07:00Z"}, {1730008800, false, "2024-10-27 06:00Z"}}},
    {"default rules 2000",
     "EST5EDT",
     {{954658800, true, "2000-04-02 07:00Z"}, {972799200, false, "2000-10-29 06:00Z"}}},
    {"default rules 1969",
     "EST5EDT",
     {{-23302800, true, "1969-04-06 07:00Z"}, {-5767200, false, "1969-10-26 06:00Z"}}},
    {"default rules 1900",
     "EST5EDT",
     {{-2201187600, true, "1900-04-01 07:00Z"}, {-2183047200, false, "1900-10-28 06:00Z"}}},
    {"default rules 2106",
     "EST5EDT",
     {{4299807600, true, "2106-04-04 07:00Z"}, {4317948000, false, "2106-10-31 06:00Z"}}},
    {"default rules 2400",
     "EST5EDT",
     {{13577439600, true, "2400-04-02 07:00Z"}, {13595580000, false, "2400-10-29 06:00Z"}}},
    {"central Europe",
     "CET-1CEST,M3.5.0,M10.5.0/3",
     {{1711846800, true, "2024-03-31 01:00Z"}, {1729990800, false, "2024-10-27 01:00Z"}}},
    {"southern: New Zealand",
     "NZST-12NZDT,M9.5.0,M4.1.0/3",
     {{1712412000, false, "2024-04-06 14:00Z"}, {1727532000, true, "2024-09-28 14:00Z"}}},
    {"southern, half-hour shift",
     "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
     {{1712415600, false, "2024-04-06 15:00Z"}, {1728142200, true, "2024-10-05 15:30Z"}}},
    {"daylight behind standard",
     "IST-1GMT0,M10.5.0,M3.5.0/1",
     {{1711846800, false, "2024-03-31 01:00Z"}, {1729990800, true, "2024-10-27 01:00Z"}}},
    {"Jn in a leap year",
     "AAA3BBB,J60,J300",
     {{1709269200, true, "2024-03-01 05:00Z"}, {1730001600, false, "2024-10-27 04:00Z"}}},
    {"n in a leap year",
     "AAA3BBB,59,299",
     {{1709182800, true, "2024-02-29 05:00Z"}, {1729915200, false, "2024-10-26 04:00Z"}}},
    {"n in a common year",
     "AAA3BBB,59,299",
     {{1677646800, true, "2023-03-01 05:00Z"}, {1698379200, false, "2023-10-27 04:00Z"}}},
    {"n 365 of a common year is 1 January",
     "AAA3BBB,0/6,365/0",
     {{1672538400, false, "2023-01-01 02:00Z"},
      {1672563600, true, "2023-01-01 09:00Z"},
      {1704074400, false, "2024-01-01 02:00Z"},
      {1704099600, true, "2024-01-01 09:00Z"}}},
    {"2100 is a common year",
     "AAA3BBB,M2.5.1,J60",
     {{4106955600, true, "2100-02-22 05:00Z"}, {4107556800, false, "2100-03-01 04:00Z"}}},
    {"2000 is a leap year",
     "AAA3BBB,M2.5.2,J60",
     {{951800400, true, "2000-02-29 05:00Z"}, {951883200, false, "2000-03-01 04:00Z"}}},
    // The changes of 2023 fall in 2024: early January needs those of 2022.
    {"changes pushed into the next year",
     "AAA0BBB,J365/167,J365/100",
     {{1704337200, false, "2024-01-04 03:00Z"}, {1704582000, true, "2024-01-06 23:00Z"}}},
    // The changes of 2024 fall in 2023.
    {"changes pulled into the year before",
     "AAA0BBB,J1/-167,J1/-100",
     {{1703466000, true, "2023-12-25 01:00Z"}, {1703703600, false, "2023-12-27 19:00Z"}}},
    {"negative change times",
     "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
     {{1711846800, true, "2024-03-31 01:00Z"}, {1729990800, false, "2024-10-27 01:00Z"}}},
    {"changes a week from their day",
     "AAA0BBB,M3.1.0/167,M10.1.0/-167",
     {{1710025200, true, "2024-03-09 23:00Z"}, {1727568000, false, "2024-09-29 00:00Z"}}},
};

struct ZoneUnderTest {
    TimeZone zone;
    std::vector<Change> changes;

    explicit ZoneUnderTest(const ZoneCase& c) : changes(c.changes) {
        EXPECT_TRUE(parseTimeZone(c.tz, zone)) << c.tz;
    }

    int64_t offsetWest(bool daylight) const {
        return daylight ? zone.dstOffsetWest : zone.stdOffsetWest;
    }

    // Daylight time as the table has it: the last change at or before u.
    bool expectedDaylight(int64_t utc) const {
        bool daylight = !changes.front().toDaylight;
        for (const Change& change : changes) {
            if (utc >= change.utc) {
                daylight = change.toDaylight;
            }
        }
        return daylight;
    }

    // Does this moment's local time also occur at another moment (the clock
    // went back at a change near it)?
    bool inRepeatedHour(int64_t utc) const {
        for (const Change& change : changes) {
            int64_t back = offsetWest(change.toDaylight) - offsetWest(!change.toDaylight);
            if (back > 0 && utc >= change.utc - back && utc < change.utc + back) {
                return true;
            }
        }
        return false;
    }
};

std::string describe(const ZoneCase& c) {
    return std::string(c.name) + " (" + c.tz + ")";
}

TEST(ZoneRules, DaylightTimeChangesAtTheExpectedMoments) {
    for (const ZoneCase& c : ZONE_CASES) {
        SCOPED_TRACE(describe(c));
        ZoneUnderTest z(c);
        for (const Change& change : z.changes) {
            SCOPED_TRACE(change.when);
            EXPECT_EQ(!change.toDaylight, isDaylightAtUtc(z.zone, change.utc - 1));
            EXPECT_EQ(change.toDaylight, isDaylightAtUtc(z.zone, change.utc));
        }
        // Nothing else changes in the weeks around and between the changes.
        int64_t from = z.changes.front().utc - 40 * DAY;
        int64_t to = z.changes.back().utc + 40 * DAY;
        for (int64_t u = from; u < to; u += 997) {
            if (isDaylightAtUtc(z.zone, u) != z.expectedDaylight(u)) {
                ADD_FAILURE() << "wrong at " << u;
                break;
            }
        }
    }
}

TEST(ZoneRules, LocalTimeIsUtcLessTheOffsetInForce) {
    for (const ZoneCase& c : ZONE_CASES) {
        SCOPED_TRACE(describe(c));
        ZoneUnderTest z(c);
        for (const Change& change : z.changes) {
            SCOPED_TRACE(change.when);
            for (int64_t u : {change.utc - 1, change.utc}) {
                EXPECT_EQ(u - z.offsetWest(z.expectedDaylight(u)), utcToLocal(z.zone, u));
            }
        }
    }
}

// Every second within two hours of each change, and a sweep over the year.
TEST(ZoneRules, LocalTimeRoundTripsOutsideTheRepeatedHour) {
    for (const ZoneCase& c : ZONE_CASES) {
        SCOPED_TRACE(describe(c));
        ZoneUnderTest z(c);
        std::vector<int64_t> moments;
        for (const Change& change : z.changes) {
            for (int64_t u = change.utc - 2 * HOUR; u <= change.utc + 2 * HOUR; ++u) {
                moments.push_back(u);
            }
        }
        for (int64_t u = z.changes.front().utc - 40 * DAY; u < z.changes.back().utc + 40 * DAY;
             u += 3607) {
            moments.push_back(u);
        }
        int32_t failures = 0;
        for (int64_t u : moments) {
            int64_t local = utcToLocal(z.zone, u);
            int64_t back = localToUtc(z.zone, local);
            // In the repeated hour the local time reads as standard time.
            int64_t expected = z.inRepeatedHour(u) ? local + z.zone.stdOffsetWest : u;
            if (back != expected && ++failures <= 5) {
                ADD_FAILURE() << "utc " << u << " local " << local << " back " << back
                              << " expected " << expected;
            }
        }
    }
}

// Around each change, the local times that occur twice or never, from the
// offsets before and after it.
TEST(ZoneRules, RepeatedHourReadsAsStandardTimeSkippedHourAsDaylightTime) {
    for (const ZoneCase& c : ZONE_CASES) {
        SCOPED_TRACE(describe(c));
        ZoneUnderTest z(c);
        for (const Change& change : z.changes) {
            SCOPED_TRACE(change.when);
            int64_t lastLocalBefore = change.utc - 1 - z.offsetWest(!change.toDaylight);
            int64_t firstLocalAfter = change.utc - z.offsetWest(change.toDaylight);
            ASSERT_NE(lastLocalBefore + 1, firstLocalAfter) << "no shift at this change";
            bool repeated = firstLocalAfter <= lastLocalBefore;
            int64_t from = repeated ? firstLocalAfter : lastLocalBefore + 1;
            int64_t to = repeated ? lastLocalBefore + 1 : firstLocalAfter;
            for (int64_t local = from; local < to; ++local) {
                bool daylight = isDaylightAtLocal(z.zone, local);
                int64_t utc = localToUtc(z.zone, local);
                if (daylight != !repeated || utc != local + z.offsetWest(!repeated)) {
                    ADD_FAILURE() << (repeated ? "repeated" : "skipped") << " local " << local
                                  << " read as " << (daylight ? "daylight" : "standard") << ", utc "
                                  << utc;
                    break;
                }
            }
            // Just outside that range the local time is plain again.
            EXPECT_EQ(from - 1 + z.offsetWest(!change.toDaylight), localToUtc(z.zone, from - 1));
            EXPECT_EQ(to + z.offsetWest(change.toDaylight), localToUtc(z.zone, to));
        }
    }
}

TEST(ZoneRules, ZonesWithoutChanges) {
    struct Case {
        const char* tz;
        bool daylight;  // at every moment
    };
    const Case cases[] = {
        {"UTC0", false},
        {"IST-5:30", false},
        {"<+0545>-5:45", false},
        {"<-0930>9:30", false},
        // Daylight time all year: each end meets the next year's start.
        {"AAA3BBB,J1/0,J365/25", true},
        // A start and end at the same moment: no daylight time at all.
        {"AAA3BBB,M4.1.0/2,M4.1.0/3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        TimeZone zone;
        ASSERT_TRUE(parseTimeZone(c.tz, zone));
        int32_t offsetWest = c.daylight ? zone.dstOffsetWest : zone.stdOffsetWest;
        // 1960 to 2030 in steps that visit every hour of the day, and each
        // new year's midnight in UTC.
        std::vector<int64_t> moments;
        for (int64_t u = -315619200; u < 1893456000; u += 7 * HOUR + 13) {
            moments.push_back(u);
        }
        for (int64_t year = 1960; year < 2031; ++year) {
            int64_t newYear = daysFromCivil(year, 1, 1) * DAY;
            for (int64_t u = newYear - 4 * HOUR; u <= newYear + 4 * HOUR; u += 600) {
                moments.push_back(u);
            }
        }
        for (int64_t u : moments) {
            if (isDaylightAtUtc(zone, u) != c.daylight || utcToLocal(zone, u) != u - offsetWest ||
                localToUtc(zone, u - offsetWest) != u) {
                ADD_FAILURE() << "wrong at " << u;
                break;
            }
        }
    }
}

// The engine's way back works on any wall time; every second of a local day
// maps to a UTC second that maps back to it, whichever day it is.
TEST(ZoneRules, LocalDaysFarFromNowRoundTrip) {
    const TimeZone zone = defaultTimeZone();
    const int64_t years[] = {1600, 1850, 1969, 1970, 2038, 2106, 2107, 3000, 10000};
    for (int64_t year : years) {
        SCOPED_TRACE(year);
        for (int32_t month : {1, 7}) {
            int64_t midnight = daysFromCivil(year, month, 15) * DAY;
            for (int64_t local = midnight; local < midnight + DAY; local += 61) {
                int64_t utc = localToUtc(zone, local);
                ASSERT_EQ(local, utcToLocal(zone, utc)) << "local " << local;
                ASSERT_EQ(month == 7, isDaylightAtUtc(zone, utc));
            }
        }
    }
}

}  // namespace
}  // namespace platform
