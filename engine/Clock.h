#pragma once
// The engine's time of day. UTC advances with the simulated frames from the configured start
// instant; local time is UTC plus the configured fixed zone offset (no zone rules).
#include <cstdint>

namespace engine {

// A calendar date and time of day in the proleptic Gregorian calendar.
struct CivilTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 4;  // 0 Sunday .. 6 Saturday (derived; ignored when converting back)
    int dayOfYear = 1;  // 1..366 (derived)

    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

namespace civil {
bool isLeapYear(int year);
int daysInMonth(int year, int month);
bool isValid(const CivilTime& t);
// Days since 1970-01-01 and back.
std::int64_t daysFromCivil(int year, int month, int day);
CivilTime civilFromDays(std::int64_t days);
// Milliseconds since 1970-01-01T00:00:00 and back; t must be valid.
CivilTime fromUnixMillis(std::int64_t ms);
std::int64_t toUnixMillis(const CivilTime& t);
// 100 ns ticks since 0001-01-01T00:00:00.
std::int64_t ticksFromUnixMillis(std::int64_t ms);
std::int64_t unixMillisFromTicks(std::int64_t ticks);
}  // namespace civil

namespace Clock {
// The current engine's UTC instant.
double utcSeconds();
std::int64_t utcMillis();
CivilTime utcNow();
CivilTime localNow();
int utcOffsetMinutes();
}  // namespace Clock

}  // namespace engine
