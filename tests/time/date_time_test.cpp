// SPDX-License-Identifier: MIT
// DosGetDateTime: the calendar clock in local time, on the virtual display's
// calendar and on the real clock.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/start_up.h"
#include "platform/display/display.h"
#include "platform/display/virtual/virtual_display.h"
#include "platform/pm.h"
#include "platform/time/time_zone.h"
#include "tests/time/zone_printer.h"

namespace platform {
namespace {

// Keeps the TZ of the test run and puts it back afterwards.
class SavedTz {
public:
    SavedTz() {
        if (const char* tz = std::getenv("TZ")) {
            saved_ = tz;
        }
    }
    ~SavedTz() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
    }

    static void set(const char* tz) {
        if (tz) {
            setenv("TZ", tz, 1);
        } else {
            unsetenv("TZ");
        }
    }

private:
    std::optional<std::string> saved_;
};

class DateTimeOnVirtualCalendar : public ::testing::Test {
protected:
    void SetUp() override {
        auto display = std::make_unique<VirtualDisplay>();
        display_ = display.get();
        installDisplay(std::move(display));
        hab_ = WinInitialize(0);
        ASSERT_NE(NULLHANDLE, hab_);
    }
    void TearDown() override { WinTerminate(hab_); }

    SavedTz savedTz_;
    VirtualDisplay* display_ = nullptr;
    HAB hab_ = NULLHANDLE;
};

struct Reading {
    const char* tz;  // nullptr: TZ unset
    int64_t utcSeconds;
    int32_t hundredths;
    // Expected local reading.
    int32_t year, month, day, hours, minutes, seconds;
    int32_t timezone;  // minutes west of UTC
    int32_t weekday;   // 0 = Sunday
};

const Reading READINGS[] = {
    // The default zone, in summer and in winter (a day back across the year).
    {nullptr, 1720110615, 25, 2024, 7, 4, 12, 30, 15, 240, 4},
    {nullptr, 1704078000, 99, 2023, 12, 31, 22, 0, 0, 300, 0},
    // The last second of standard time and the first of daylight time.
    {"CET-1CEST,M3.5.0,M10.5.0/3", 1711846799, 0, 2024, 3, 31, 1, 59, 59, -60, 0},
    {"CET-1CEST,M3.5.0,M10.5.0/3", 1711846800, 0, 2024, 3, 31, 3, 0, 0, -120, 0},
    // East of UTC across a leap day and a new year, with part-hour offsets.
    {"IST-5:30", 951849000, 0, 2000, 3, 1, 0, 0, 0, -330, 3},
    {"<+0545>-5:45", 1735668900, 50, 2025, 1, 1, 0, 0, 0, -345, 3},
    // Before 1970, and the first second past unsigned 32-bit seconds.
    {"UTC0", -1, 50, 1969, 12, 31, 23, 59, 59, 0, 3},
    {"EST5EDT", -2208970800, 0, 1900, 1, 1, 0, 0, 0, 300, 1},
    {"UTC0", 4294967296, 0, 2106, 2, 7, 6, 28, 16, 0, 0},
    {"GMT0", -28502722800, 0, 1066, 10, 14, 9, 0, 0, 0, 0},
    // Not a POSIX string: the default zone.
    {"garbage", 1720110615, 0, 2024, 7, 4, 12, 30, 15, 240, 4},
    {":Europe/Paris", 1704078000, 0, 2023, 12, 31, 22, 0, 0, 300, 0},
};

TEST_F(DateTimeOnVirtualCalendar, ReadsLocalTimeInTheZoneOfTz) {
    for (const Reading& r : READINGS) {
        SCOPED_TRACE(testing::Message() << (r.tz ? r.tz : "(unset)") << " at " << r.utcSeconds);
        SavedTz::set(r.tz);
        display_->setCalendar(r.utcSeconds, r.hundredths);
        DATETIME dt{};
        ASSERT_EQ(0u, DosGetDateTime(&dt));
        EXPECT_EQ(r.year, dt.year);
        EXPECT_EQ(r.month, dt.month);
        EXPECT_EQ(r.day, dt.day);
        EXPECT_EQ(r.hours, dt.hours);
        EXPECT_EQ(r.minutes, dt.minutes);
        EXPECT_EQ(r.seconds, dt.seconds);
        EXPECT_EQ(r.hundredths, dt.hundredths);
        EXPECT_EQ(r.timezone, dt.timezone);
        EXPECT_EQ(r.weekday, dt.weekday);
    }
}

// The virtual calendar moves with the virtual clock, and DosGetDateTime
// follows it, hundredths included.
TEST_F(DateTimeOnVirtualCalendar, FollowsTheVirtualClock) {
    SavedTz::set("UTC0");
    display_->setCalendar(1704067199, 98);  // 2023-12-31 23:59:59.98
    display_->advanceClock(30'000'000);     // 30 ms
    DATETIME dt{};
    ASSERT_EQ(0u, DosGetDateTime(&dt));
    EXPECT_EQ(2024, dt.year);
    EXPECT_EQ(1, dt.month);
    EXPECT_EQ(1, dt.day);
    EXPECT_EQ(0, dt.hours);
    EXPECT_EQ(0, dt.minutes);
    EXPECT_EQ(0, dt.seconds);
    EXPECT_EQ(1, dt.hundredths);
}

// TZ is read at each call, not once per process.
TEST_F(DateTimeOnVirtualCalendar, ReadsTzAtEachCall) {
    display_->setCalendar(1720110615, 0);
    DATETIME dt{};
    SavedTz::set("JST-9");
    ASSERT_EQ(0u, DosGetDateTime(&dt));
    EXPECT_EQ(1, dt.hours);
    EXPECT_EQ(-540, dt.timezone);
    SavedTz::set("UTC0");
    ASSERT_EQ(0u, DosGetDateTime(&dt));
    EXPECT_EQ(16, dt.hours);
    EXPECT_EQ(0, dt.timezone);
}

// A call that fails writes nothing.
TEST_F(DateTimeOnVirtualCalendar, FailsWithoutWritingAnything) {
    SavedTz::set("UTC0");
    display_->setCalendar(0, 0);
    DATETIME dt{};
    ASSERT_EQ(0u, DosGetDateTime(&dt));

    SavedTz::set("JST-9");
    EXPECT_NE(0u, DosGetDateTime(nullptr));

    // Years that DATETIME cannot hold.
    const int64_t outOfRange[] = {
        daysFromCivil(65536, 1, 1) * 86400 + 9 * 3600,
        daysFromCivil(-1, 12, 31) * 86400 + 9 * 3600,
    };
    for (int64_t utc : outOfRange) {
        SCOPED_TRACE(utc);
        display_->setCalendar(utc, 0);
        DATETIME untouched{};
        untouched.year = 1234;
        untouched.day = 7;
        EXPECT_NE(0u, DosGetDateTime(&untouched));
        EXPECT_EQ(1234, untouched.year);
        EXPECT_EQ(7, untouched.day);
    }
    // The last local day that fits is still read.
    display_->setCalendar(daysFromCivil(65535, 12, 31) * 86400 - 9 * 3600, 0);
    ASSERT_EQ(0u, DosGetDateTime(&dt));
    EXPECT_EQ(65535, dt.year);
    EXPECT_EQ(31, dt.day);
}

int64_t localSecondsOf(const DATETIME& dt) {
    return daysFromCivil(dt.year, dt.month, dt.day) * 86400 + dt.hours * 3600 + dt.minutes * 60 +
           dt.seconds;
}

// Without a display the system's real time is read.
TEST(DateTimeOnRealClock, ReadsTheSystemClock) {
    ASSERT_EQ(nullptr, currentDisplay());
    SavedTz savedTz;
    SavedTz::set("UTC0");
    timespec before{};
    timespec after{};
    DATETIME dt{};
    clock_gettime(CLOCK_REALTIME, &before);
    ASSERT_EQ(0u, DosGetDateTime(&dt));
    clock_gettime(CLOCK_REALTIME, &after);
    EXPECT_GE(localSecondsOf(dt), before.tv_sec);
    EXPECT_LE(localSecondsOf(dt), after.tv_sec);
    EXPECT_LT(dt.hundredths, 100);

    SavedTz::set("<-0130>1:30");
    clock_gettime(CLOCK_REALTIME, &before);
    ASSERT_EQ(0u, DosGetDateTime(&dt));
    clock_gettime(CLOCK_REALTIME, &after);
    EXPECT_GE(localSecondsOf(dt) + 5400, before.tv_sec);
    EXPECT_LE(localSecondsOf(dt) + 5400, after.tv_sec);
    EXPECT_EQ(90, dt.timezone);
}

}  // namespace
}  // namespace platform
