// SPDX-License-Identifier: MIT
// Reading POSIX TZ strings, and the zone that TZ gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/time/time_zone.h"
#include "tests/time/zone_printer.h"

namespace platform {
namespace {

using Form = ZoneRule::Form;

// Offsets and change times are all counted in seconds, so five and a half hours is written 5 * H +
// 30 * 60, which is 19800.
constexpr int32_t H = 3600;

// A rule with no "/time" part is expected to read as 02:00:00, hence the default of 2 * H:
// "M3.5.0" and "M3.5.0/2" describe the same rule.
ZoneRule mwd(int32_t month, int32_t week, int32_t day, int32_t time = 2 * H) {
    return ZoneRule{Form::MonthWeekDay, month, week, day, time};
}
ZoneRule julian(int32_t day, int32_t time = 2 * H) {
    return ZoneRule{Form::JulianNoLeap, 0, 0, day, time};
}
ZoneRule zeroBased(int32_t day, int32_t time = 2 * H) {
    return ZoneRule{Form::ZeroBasedDay, 0, 0, day, time};
}

// Starts from the default zone so that start and end hold its rules even though hasDaylight is
// false, and sets the daylight offset equal to the standard one. Every field of the expected value
// is thus defined for a string without a daylight name.
TimeZone standardOnly(int32_t offsetWest) {
    TimeZone zone = defaultTimeZone();
    zone.stdOffsetWest = offsetWest;
    zone.hasDaylight = false;
    zone.dstOffsetWest = offsetWest;
    return zone;
}

// The initializer follows the field order of TimeZone. Offsets count westward, as in the TZ string
// itself, so a zone east of Greenwich has negative ones: "CET-1CEST" gives -3600 and -7200.
TimeZone withDaylight(int32_t stdWest, int32_t dstWest, ZoneRule start, ZoneRule end) {
    return TimeZone{stdWest, true, dstWest, start, end};
}

struct ValidCase {
    const char* tz;
    TimeZone expected;
};

// A sign covers the whole offset, minutes and seconds included: "IST-5:30" is -(18000 + 1800) =
// -19800. Where the daylight offset is left out, it is the standard one less 3600, so 7 * H
// becomes 6 * H and -2 * H becomes -3 * H.
const ValidCase VALID_CASES[] = {
    // Without daylight time.
    {"UTC0", standardOnly(0)},
    {"JST-9", standardOnly(-9 * H)},
    {"EST+5", standardOnly(5 * H)},
    {"IST-5:30", standardOnly(-(5 * H + 30 * 60))},
    {"LMT+0:19:32", standardOnly(19 * 60 + 32)},
    {"AAA5:3", standardOnly(5 * H + 3 * 60)},  // minutes and seconds of one digit too
    {"<+0330>-3:30", standardOnly(-(3 * H + 30 * 60))},
    {"<-03>3", standardOnly(3 * H)},
    {"ABC-24:59:59", standardOnly(-(24 * H + 59 * 60 + 59))},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef0", standardOnly(0)},
    // A daylight name alone: one hour ahead, default rules.
    {"EST5EDT", defaultTimeZone()},
    {"MST7MDT", withDaylight(7 * H, 6 * H, mwd(4, 1, 0), mwd(10, 5, 0))},
    {"AAA-2BBB", withDaylight(-2 * H, -3 * H, mwd(4, 1, 0), mwd(10, 5, 0))},
    {"<+01>-1<+02>", withDaylight(-1 * H, -2 * H, mwd(4, 1, 0), mwd(10, 5, 0))},
    // A daylight offset without rules.
    {"AAA3BBB1:30", withDaylight(3 * H, 90 * 60, mwd(4, 1, 0), mwd(10, 5, 0))},
    // The three rule forms, with and without times.
    {"CET-1CEST,M3.5.0,M10.5.0/3", withDaylight(-H, -2 * H, mwd(3, 5, 0), mwd(10, 5, 0, 3 * H))},
    {"EST5EDT4,M3.2.0/2:00:00,M11.1.0/2:00:00",
     withDaylight(5 * H, 4 * H, mwd(3, 2, 0), mwd(11, 1, 0))},
    {"NZST-12NZDT,M9.5.0,M4.1.0/3",
     withDaylight(-12 * H, -13 * H, mwd(9, 5, 0), mwd(4, 1, 0, 3 * H))},
    {"AAA3BBB,J60,J300", withDaylight(3 * H, 2 * H, julian(60), julian(300))},
    {"AAA3BBB,J1/0,J365/25", withDaylight(3 * H, 2 * H, julian(1, 0), julian(365, 25 * H))},
    {"AAA3BBB,0/6,365/0", withDaylight(3 * H, 2 * H, zeroBased(0, 6 * H), zeroBased(365, 0))},
    {"AAA3BBB,59/1:02:03,299",
     withDaylight(3 * H, 2 * H, zeroBased(59, H + 2 * 60 + 3), zeroBased(299))},
    {"AAA3BBB,M12.5.6/23:59:59,M1.1.1/0",
     withDaylight(3 * H, 2 * H, mwd(12, 5, 6, 23 * H + 59 * 60 + 59), mwd(1, 1, 1, 0))},
    // Negative and long change times.
    {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
     withDaylight(3 * H, 2 * H, mwd(3, 5, 0, -2 * H), mwd(10, 5, 0, -H))},
    {"AAA0BBB,M3.1.0/167,M10.1.0/-167:59:59",
     withDaylight(0, -H, mwd(3, 1, 0, 167 * H), mwd(10, 1, 0, -(167 * H + 59 * 60 + 59)))},
    {"AAA0BBB,M3.1.0/+4,M10.1.0/004",
     withDaylight(0, -H, mwd(3, 1, 0, 4 * H), mwd(10, 1, 0, 4 * H))},
    // Daylight time behind standard time, and an offset of its own sign.
    {"IST-1GMT0,M10.5.0,M3.5.0/1", withDaylight(-H, 0, mwd(10, 5, 0), mwd(3, 5, 0, H))},
    {"AAA-1BBB+1,J100,J200", withDaylight(-H, H, julian(100), julian(200))},
    {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
     withDaylight(-(10 * H + 30 * 60), -11 * H, mwd(10, 1, 0), mwd(4, 1, 0))},
};

TEST(ParseTimeZone, ReadsEveryPart) {
    for (const ValidCase& c : VALID_CASES) {
        SCOPED_TRACE(c.tz);
        // No case expects an offset of 12345, so a standard offset that the parser failed to write
        // would show up as a difference.
        TimeZone zone = standardOnly(12345);
        // A failed parse ends the whole test here, as comparing the zone would then say nothing
        // useful.
        ASSERT_TRUE(parseTimeZone(c.tz, zone));
        EXPECT_EQ(c.expected, zone);
    }
}

// Several entries lie one step past a limit that VALID_CASES reaches: a change time of 168 hours
// against 167, an offset of 25 hours against 24:59:59, J366 against J365.
const char* const INVALID_CASES[] = {
    "",
    "EST",  // the standard offset is required
    "ES5",  // names have 3 letters or more
    "E5T5",
    "EST5ED",
    "<AB>5",
    "<ABC5",
    "<A_C>5",
    "<>5",
    "EST-",
    "EST+",
    "EST25",  // hours 0..24
    "EST1234",
    "EST5:60",  // minutes and seconds 0..59
    "EST5:00:60",
    "EST5:",
    "EST5 ",  // trailing junk
    "EST5EDT junk",
    "EST5EDT4x",
    "EST5EDT,",
    "EST5EDT,M4.1.0",  // both rules or none
    "EST5EDT,M4.1.0,",
    "EST5EDT,M4.1.0,M10.5.0,",
    "EST5EDT,M4.1.0;M10.5.0",
    "EST5EDT,M13.1.0,M10.5.0",  // month 1..12
    "EST5EDT,M0.1.0,M10.5.0",
    "EST5EDT,M4.0.0,M10.5.0",  // week 1..5
    "EST5EDT,M4.6.0,M10.5.0",
    "EST5EDT,M4.1.7,M10.5.0",  // weekday 0..6
    "EST5EDT,M4.1,M10.5.0",
    "EST5EDT,M4.1.,M10.5.0",
    "EST5EDT,M4..0,M10.5.0",
    "EST5EDT,M4.1.0.1,M10.5.0",
    "EST5EDT,J0,J365",  // Jn is 1..365
    "EST5EDT,J366,J1",
    "EST5EDT,J,J1",
    "EST5EDT,366,1",  // n is 0..365
    "EST5EDT,-1,1",
    "EST5EDT,M4.1.0/168,M10.5.0",  // change times -167..167 hours
    "EST5EDT,M4.1.0/-168,M10.5.0",
    "EST5EDT,M4.1.0/,M10.5.0",
    "EST5EDT,M4.1.0/2:,M10.5.0",
    "EST5EDT,M4.1.0,M10.5.0/2:00:",
    "EST5EDT,M4.1.0/2/3,M10.5.0",
    "EST5EDT25,M4.1.0,M10.5.0",  // the daylight offset has the same range
    ":America/New_York",         // the implementation-defined form
    ":",
    "5EST",
    ("EST\x01"
     "5"),  // split so that the 5 is not read as a hex digit of the escape
};

TEST(ParseTimeZone, RefusesWhatIsNotPosixAndLeavesTheZoneAlone) {
    for (const char* tz : INVALID_CASES) {
        SCOPED_TRACE(tz);
        TimeZone zone = standardOnly(12345);
        EXPECT_FALSE(parseTimeZone(tz, zone));
        // Holds even when the fault comes last: "EST5EDT,M4.1.0,M10.5.0," has good offsets and two
        // good rules before its stray comma, and none of them may reach the caller's zone.
        EXPECT_EQ(standardOnly(12345), zone);
    }
    TimeZone zone = standardOnly(12345);
    // A null pointer counts as one more invalid string: refused, with the zone untouched.
    EXPECT_FALSE(parseTimeZone(nullptr, zone));
    EXPECT_EQ(standardOnly(12345), zone);
}

// A string is read to its NUL and no further, wherever it stops.
TEST(ParseTimeZone, EveryPrefixOfAValidStringIsReadWithinItsBounds) {
    // Mixes quoted names, signed offsets with minutes and seconds, and two rule forms, so the cuts
    // fall inside many kinds of field.
    const std::string full = "<+0330>-3:30<+0430>-4:30:15,M3.5.0/-2:30:10,J300/167";
    // The bound is inclusive, so both the empty string and the full one are read.
    for (size_t length = 0; length <= full.size(); ++length) {
        // Each prefix is a copy with its own NUL at the cut; a pointer into full would let the
        // parser run on into the rest.
        std::string prefix = full.substr(0, length);
        SCOPED_TRACE(prefix);
        TimeZone zone;
        // "<+0330>-3" is a valid zone while "<+0330" is not, so the result is not checked.
        parseTimeZone(prefix.c_str(), zone);  // exercised for ASan; validity varies
    }
    TimeZone zone;
    // Shows that the full string is valid, so the longer prefixes do lead the parser into the
    // rules.
    EXPECT_TRUE(parseTimeZone(full.c_str(), zone));
}

// TZ belongs to the whole process, so each test here puts back the value it found, for the tests
// that run after it.
class TimeZoneFromEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            // Copied into a string, because the pointer from getenv may not survive a later setenv
            // or unsetenv.
            saved_ = tz;
        }
    }
    void TearDown() override {
        // An empty optional means that TZ was unset, which differs from set but empty, so the two
        // are restored by different calls.
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(TimeZoneFromEnvironment, UnsetTzGivesTheDefaultZone) {
    unsetenv("TZ");
    EXPECT_EQ(defaultTimeZone(), timeZoneFromEnvironment());
}

// The rows run in order within one process, so a zone remembered from the first call would fail at
// the second row. "JST-9" comes after four rows that fall back to the default, to show that the
// fallback does not stick either.
TEST_F(TimeZoneFromEnvironment, ReadsTzAtEachCall) {
    struct Case {
        const char* tz;
        TimeZone expected;
    };
    const Case cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3",
         withDaylight(-H, -2 * H, mwd(3, 5, 0), mwd(10, 5, 0, 3 * H))},
        {"UTC0", standardOnly(0)},
        {"", defaultTimeZone()},
        {"garbage", defaultTimeZone()},
        {"EST5EDT,M4.1.0", defaultTimeZone()},
        {":Europe/Paris", defaultTimeZone()},
        {"JST-9", standardOnly(-9 * H)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        // The last argument asks for overwriting; with 0 the value of the first row would stay in
        // place.
        setenv("TZ", c.tz, 1);
        EXPECT_EQ(c.expected, timeZoneFromEnvironment());
    }
}

}  // namespace
}  // namespace platform
