/*
 * Checks conversion between dates and day/month/year text in both directions, then the DateTime
 * arithmetic on days and seconds. Reading takes a clock because unreadable text falls back to the
 * clock's date, and a fixed clock makes that result predictable.
 */
#include <gtest/gtest.h>

#include "core/util/QXDateHelpers.h"
#include "support/LogCapture.h"

using hf::DateTime;

namespace {

TEST(QXDateHelpers, WritesDayMonthYear) {
    EXPECT_EQ(QXDateHelpers::ToQXDateString(DateTime{2023, 12, 31, 23, 59, 59}), "31/12/2023");
    EXPECT_EQ(QXDateHelpers::ToQXDateString(DateTime{2024, 3, 5}), "05/03/2024");
    EXPECT_EQ(QXDateHelpers::ToQXDateString(DateTime{987, 1, 2}), "02/01/0987");
}

TEST(QXDateHelpers, ReadsExactlyDayMonthYear) {
    // The clock shows a date that no good case uses, so an unwanted fallback would fail the
    // comparison.
    const hf::FixedClock clock(DateTime{2025, 6, 7, 13, 45, 0});
    const struct {
        const char* text;
        DateTime expected;
    } good[] = {
        {"31/12/2023", {2023, 12, 31}},
        {"05/03/2024", {2024, 3, 5}},
        {"29/02/2024", {2024, 2, 29}},
    };
    for (const auto& c : good) {
        // A new capture per case keeps the line count to one conversion.
        LogCapture log;
        EXPECT_EQ(QXDateHelpers::QXDateStringToDateTime(c.text, clock), c.expected) << c.text;
        EXPECT_EQ(log.count(), 0u);
        EXPECT_EQ(QXDateHelpers::ToQXDateString(c.expected), c.text);
    }
}

TEST(QXDateHelpers, UnreadableTextGivesTodayAndIsLogged) {
    const hf::FixedClock clock(DateTime{2025, 6, 7, 13, 45, 10});
    // Missing zero padding, other separators, outer spaces and impossible dates all fail;
    // 29/02/2023 is refused because 2023 is not a leap year.
    const char* bad[] = {"",           "5/3/2024",    "31-12-2023",  "32/01/2023",
                         "29/02/2023", " 31/12/2023", "31/12/2023 ", "31/13/2023",
                         "aa/bb/cccc", "00/01/2023"};
    for (const char* text : bad) {
        LogCapture log;
        // The clock reads 13:45:10, but the fallback drops the time and gives midnight.
        EXPECT_EQ(QXDateHelpers::QXDateStringToDateTime(text, clock), (DateTime{2025, 6, 7})) << text;
        ASSERT_EQ(log.count(), 1u) << text;
        EXPECT_TRUE(log.contains(std::string("\"") + text + "\"")) << text;
    }
}

// The -1 case needs rounding down: it is second 86399 of the day before the epoch, not a time on
// day 0.
TEST(DateTime, CountsDaysAndSecondsFromTheEpoch) {
    const struct {
        DateTime date;
        std::int64_t seconds;
    } cases[] = {
        {{1970, 1, 1}, 0},
        {{2026, 1, 1}, 1767225600},
        {{2000, 2, 29, 12, 30, 15}, 951827415},
        {{1969, 12, 31, 23, 59, 59}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.date.secondsSinceEpoch(), c.seconds);
        EXPECT_EQ(DateTime::fromSecondsSinceEpoch(c.seconds), c.date);
    }
    EXPECT_EQ(DateTime::fromDaysSinceEpoch(DateTime{2024, 12, 31}.daysSinceEpoch() + 1),
              (DateTime{2025, 1, 1}));
    // 1900 divides by 100 but not by 400, so it has no 29 February; 2000 does.
    EXPECT_FALSE(DateTime::isValidDate(1900, 2, 29));
    EXPECT_TRUE(DateTime::isValidDate(2000, 2, 29));
}

}  // namespace
