/*
 * Converts between day counts, Unix milliseconds, 100 ns ticks and calendar fields in integer
 * arithmetic, and reads the engine's simulated time through it. An instant is split into a day
 * number and the milliseconds within that day; the day number becomes a date, and the way back
 * adds the same parts up. The Clock functions hold no state and ask the current engine on each
 * call.
 */
#include "engine/Clock.h"

#include <cassert>
#include <cmath>

#include "engine/Engine.h"

namespace engine {
namespace civil {
namespace {
constexpr std::int64_t kMsPerDay = 86'400'000;
// Ticks between 0001-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// C++ division truncates toward zero; this rounds down, so instants before 1970 land on the right
// day. For -1 ms, floorDiv(-1, kMsPerDay) is -1, which leaves 86'399'999 ms within that day.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
}  // namespace

bool isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    assert(m >= 1 && m <= 12);
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

bool isValid(const CivilTime& t) {
    // The month is tested before daysInMonth is called, since that function asserts on it and
    // indexes a table with it.
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= daysInMonth(t.year, t.month) &&
           t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60 &&
           t.millisecond >= 0 && t.millisecond < 1000;
}

// Eras of 400 years (146097 days) starting on March 1st, so the leap day ends each year.
std::int64_t daysFromCivil(int year, int month, int day) {
    const std::int64_t y = std::int64_t(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;                          // 0..399
    const std::int64_t mp = (month + 9) % 12;                        // March = 0
    // (153 * mp + 2) / 5 is the number of days before month mp, counted from March: 31 for April
    // (mp 1), 61 for May (mp 2).
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;           // 0..365
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // 0..146096
    return era * 146097 + doe - 719468;                              // 719468: 0000-03-01 to 1970
}

CivilTime civilFromDays(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // The corrections take out leap days before dividing by 365. Day 1460 is the leap day ending
    // year 3: (1460 - 1) / 365 gives 3, where a plain division would give 4.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    CivilTime t;
    t.day = int(doy - (153 * mp + 2) / 5 + 1);
    t.month = int(mp < 10 ? mp + 3 : mp - 9);
    t.year = int(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    // 1970-01-01 was a Thursday.
    t.dayOfWeek = int(((days % 7) + 11) % 7);
    // Counted again from January 1st, because doy above starts in March.
    t.dayOfYear = int(days - daysFromCivil(t.year, 1, 1) + 1);
    return t;
}

CivilTime fromUnixMillis(std::int64_t ms) {
    const std::int64_t days = floorDiv(ms, kMsPerDay);
    std::int64_t rest = ms - days * kMsPerDay;
    CivilTime t = civilFromDays(days);
    t.hour = int(rest / 3'600'000);
    rest %= 3'600'000;
    t.minute = int(rest / 60'000);
    rest %= 60'000;
    t.second = int(rest / 1000);
    t.millisecond = int(rest % 1000);
    return t;
}

std::int64_t toUnixMillis(const CivilTime& t) {
    assert(isValid(t));
    return daysFromCivil(t.year, t.month, t.day) * kMsPerDay + std::int64_t(t.hour) * 3'600'000 +
           std::int64_t(t.minute) * 60'000 + std::int64_t(t.second) * 1000 + t.millisecond;
}

std::int64_t ticksFromUnixMillis(std::int64_t ms) {
    return ms * 10'000 + kUnixEpochTicks;
}
std::int64_t unixMillisFromTicks(std::int64_t ticks) {
    // Rounds down, so one tick before 1970 belongs to millisecond -1, not 0.
    return floorDiv(ticks - kUnixEpochTicks, 10'000);
}

}  // namespace civil

namespace Clock {
double utcSeconds() {
    return Engine::current().time().utcSeconds;
}
// Frame deltas are floats, so the sum is rounded to the nearest millisecond.
std::int64_t utcMillis() {
    return std::llround(Engine::current().time().utcSeconds * 1000.0);
}
CivilTime utcNow() {
    return civil::fromUnixMillis(utcMillis());
}
CivilTime localNow() {
    // The offset is added before the split, so date and weekday roll over too: 23:30 UTC at +60
    // minutes is 00:30 on the next day.
    return civil::fromUnixMillis(utcMillis() + std::int64_t(utcOffsetMinutes()) * 60'000);
}
int utcOffsetMinutes() {
    return Engine::current().config().timeZoneOffsetMinutes;
}
}  // namespace Clock

}  // namespace engine
