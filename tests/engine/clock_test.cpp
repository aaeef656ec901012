// Civil date conversions and the engine's UTC and local clocks.
#include "engine/Clock.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Pairs calendar dates with milliseconds since 1970 and checks the conversion in both directions,
// then over a long run of days and in 100-nanosecond ticks. The clock tests build on that: an
// engine started at a known instant must show the right date as frames pass, as the clock is
// pushed forward, and under different zone offsets.
struct CivilCase {
    CivilTime t;  // dayOfWeek and dayOfYear as expected
    std::int64_t unixMillis;
};

TEST(ClockCivil, ConvertsBothWaysIncludingLeapDays) {
    const CivilCase cases[] = {
        {{1970, 1, 1, 0, 0, 0, 0, 4, 1}, 0},
        {{1969, 12, 31, 23, 59, 59, 999, 3, 365}, -1},
        {{2000, 2, 29, 12, 34, 56, 789, 2, 60}, 951827696789},
        {{1900, 3, 1, 0, 0, 0, 0, 4, 60}, -2203891200000},  // 1900 has no leap day
        {{2024, 2, 29, 23, 59, 59, 999, 4, 60}, 1709251199999},
        {{1600, 2, 29, 6, 0, 0, 0, 2, 60}, -11670976800000},
        {{2026, 1, 1, 0, 0, 0, 0, 4, 1}, 1767225600000},
        {{9999, 12, 31, 23, 59, 59, 999, 5, 365}, 253402300799999},
        {{1, 1, 1, 0, 0, 0, 0, 1, 1}, -62135596800000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(civil::toUnixMillis(c.t), c.unixMillis) << c.t.year << "-" << c.t.month << "-" << c.t.day;
        EXPECT_EQ(civil::fromUnixMillis(c.unixMillis), c.t) << c.unixMillis;
    }
}

// The sweep covers about 410 years either side of 1970, so it crosses leap centuries such as 2000
// and plain ones such as 1900. Each day must follow the last by one in the month, or be the first
// of the next month, and move the weekday on by one.
TEST(ClockCivil, EveryDayRoundTripsAndFollowsTheDayBefore) {
    CivilTime prev = civil::civilFromDays(-150'000);
    for (std::int64_t d = -150'000 + 1; d <= 150'000; ++d) {
        CivilTime t = civil::civilFromDays(d);
        ASSERT_EQ(civil::daysFromCivil(t.year, t.month, t.day), d);
        ASSERT_EQ(t.dayOfWeek, (prev.dayOfWeek + 1) % 7);
        const bool nextDay = t.day == prev.day + 1 && t.month == prev.month && t.year == prev.year;
        const bool nextMonth =
            t.day == 1 && prev.day == civil::daysInMonth(prev.year, prev.month) &&
            (t.month == prev.month + 1 || (t.month == 1 && prev.month == 12 && t.year == prev.year + 1));
        ASSERT_TRUE(nextDay || nextMonth) << d;
        prev = t;
    }
}

TEST(ClockCivil, LeapYearsAndValidity) {
    const std::pair<int, bool> leap[] = {
        {1900, false}, {2000, true}, {2023, false}, {2024, true}, {2100, false}};
    for (auto [y, expected] : leap) EXPECT_EQ(civil::isLeapYear(y), expected) << y;
    EXPECT_TRUE(civil::isValid({2024, 2, 29}));
    EXPECT_FALSE(civil::isValid({2023, 2, 29}));
    EXPECT_FALSE(civil::isValid({2023, 13, 1}));
    EXPECT_FALSE(civil::isValid({2023, 4, 31}));
    EXPECT_FALSE(civil::isValid({2023, 1, 1, 24}));
    EXPECT_FALSE(civil::isValid({2023, 1, 1, 0, 0, 0, 1000}));
}

TEST(ClockCivil, TicksCountFromYearOne) {
    // A tick is 100 ns, so a millisecond holds 10,000: the 62,135,596,800,000 ms between year 1
    // and 1970 give this number.
    EXPECT_EQ(civil::ticksFromUnixMillis(0), 621355968000000000);
    EXPECT_EQ(civil::ticksFromUnixMillis(civil::toUnixMillis({1, 1, 1})), 0);
    EXPECT_EQ(civil::unixMillisFromTicks(civil::ticksFromUnixMillis(951827696789)), 951827696789);
    EXPECT_EQ(civil::unixMillisFromTicks(621355968000000000 - 1), -1) << "rounds toward the past";
}

class ClockTest : public hftest::EngineFixture {};

TEST_F(ClockTest, UtcStartsAtTheConfiguredInstantAndFollowsFrames) {
    EXPECT_EQ(Clock::utcNow(), (CivilTime{2026, 1, 1, 0, 0, 0, 0, 4, 1}));
    runSeconds(1.5);
    EXPECT_EQ(Clock::utcMillis(), 1767225601500);
    eng().advanceUtc(86400);
    EXPECT_EQ(Clock::utcNow().day, 2);
    // The 1.5 s already run are kept when a day is added: the clock reads 00:00:01.5 on the
    // second.
    EXPECT_EQ(Clock::utcNow().second, 1);
}

TEST_F(ClockTest, LocalTimeAddsTheZoneOffsetAcrossDayBoundaries) {
    const std::pair<int, CivilTime> cases[] = {
        {0, {2026, 1, 1, 0, 0, 0, 0, 4, 1}},
        {120, {2026, 1, 1, 2, 0, 0, 0, 4, 1}},
        {-300, {2025, 12, 31, 19, 0, 0, 0, 3, 365}},
        {345, {2026, 1, 1, 5, 45, 0, 0, 4, 1}},
    };
    for (const auto& [offset, local] : cases) {
        auto cfg = defaultConfig();
        cfg.timeZoneOffsetMinutes = offset;
        makeEngine(cfg);
        EXPECT_EQ(Clock::localNow(), local) << offset;
        EXPECT_EQ(Clock::utcNow().hour, 0);
        EXPECT_EQ(Clock::utcOffsetMinutes(), offset);
    }
}

}  // namespace
