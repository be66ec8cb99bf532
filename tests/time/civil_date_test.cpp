// SPDX-License-Identifier: MIT
// Civil dates to and from days since 1970-01-01, and the day of the week.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/time/time_zone.h"

namespace platform {
namespace {

struct CivilCase {
    int64_t year;
    int32_t month;
    int32_t day;
    int64_t days;     // since 1970-01-01
    int32_t weekday;  // 0 = Sunday
};

const CivilCase CIVIL_CASES[] = {
    {1970, 1, 1, 0, 4},       {1969, 12, 31, -1, 3},
    {2000, 2, 29, 11016, 2},                             // 2000 is a leap year (divisible by 400)
    {2000, 3, 1, 11017, 3},   {1900, 2, 28, -25509, 3},  // 1900 is not (divisible by 100)
    {1900, 3, 1, -25508, 4},  {2100, 2, 28, 47540, 0},   // nor is 2100
    {2100, 3, 1, 47541, 1},   {2024, 12, 25, 20082, 3},
    {2038, 1, 19, 24855, 2},  // the last day of signed 32-bit seconds
    {2106, 2, 7, 49710, 0},   // the last day of unsigned 32-bit seconds
    {1601, 1, 1, -134774, 1}, {1600, 2, 29, -135081, 2},
    {1, 1, 1, -719162, 1},    {9999, 12, 31, 2932896, 5},
};

TEST(CivilDate, KnownDates) {
    for (const CivilCase& c : CIVIL_CASES) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(c.days, daysFromCivil(c.year, c.month, c.day));
        int64_t year = 0;
        int32_t month = 0;
        int32_t day = 0;
        civilFromDays(c.days, year, month, day);
        EXPECT_EQ(c.year, year);
        EXPECT_EQ(c.month, month);
        EXPECT_EQ(c.day, day);
        EXPECT_EQ(c.weekday, weekdayFromDays(c.days));
    }
}

// Day after day across eight centuries either side of 1970 (and through year
// 0): each date follows the one before it by the calendar's own rules.
TEST(CivilDate, ConsecutiveDaysFollowTheCalendar) {
    auto monthLength = [](int64_t year, int32_t month) {
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        const int32_t lengths[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return lengths[month - 1];
    };
    const int64_t first = daysFromCivil(-2, 1, 1);
    int64_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    civilFromDays(first, year, month, day);
    ASSERT_EQ(-2, year);
    ASSERT_EQ(1, month);
    ASSERT_EQ(1, day);
    int32_t weekday = weekdayFromDays(first);
    for (int64_t days = first + 1; days < daysFromCivil(2800, 1, 1); ++days) {
        int64_t y = 0;
        int32_t m = 0;
        int32_t d = 0;
        civilFromDays(days, y, m, d);
        if (day < monthLength(year, month)) {
            ++day;
        } else if (month < 12) {
            day = 1;
            ++month;
        } else {
            day = 1;
            month = 1;
            ++year;
        }
        weekday = (weekday + 1) % 7;
        if (y != year || m != month || d != day || daysFromCivil(y, m, d) != days ||
            weekdayFromDays(days) != weekday) {
            FAIL() << "day " << days << ": " << y << "-" << m << "-" << d << ", expected " << year
                   << "-" << month << "-" << day;
        }
    }
}

TEST(CivilDate, DayPastTheMonthsEndCountsOn) {
    EXPECT_EQ(daysFromCivil(2023, 3, 1), daysFromCivil(2023, 2, 29));
    EXPECT_EQ(daysFromCivil(2024, 3, 1), daysFromCivil(2024, 2, 30));
    EXPECT_EQ(daysFromCivil(2025, 1, 1), daysFromCivil(2024, 12, 32));
}

}  // namespace
}  // namespace platform
