#pragma once
// A civil date and time (proleptic Gregorian calendar, no time zone of its own) and the clock
// seam that says what "now" is.
#include <compare>
#include <cstdint>

namespace hf {

struct DateTime {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59

    static bool isValidDate(int year, int month, int day);
    static int daysInMonth(int year, int month);

    // The same day at 00:00.
    DateTime date() const { return DateTime{year, month, day}; }

    // Days and seconds relative to 1970-01-01 00:00.
    std::int64_t daysSinceEpoch() const;
    std::int64_t secondsSinceEpoch() const;
    static DateTime fromDaysSinceEpoch(std::int64_t days);
    static DateTime fromSecondsSinceEpoch(std::int64_t seconds);

    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual DateTime localNow() const = 0;
    virtual DateTime utcNow() const = 0;

    // The process-wide clock; the operating system's until another is set.
    static const Clock& current();
    // Replaces it and returns the previous one; nullptr restores the operating system's clock.
    static const Clock* setCurrent(const Clock* clock);
};

// A clock that shows what it is told (tests, replays).
class FixedClock final : public Clock {
  public:
    explicit FixedClock(DateTime local = {}, DateTime utc = {}) : local_(local), utc_(utc) {}
    DateTime localNow() const override { return local_; }
    DateTime utcNow() const override { return utc_; }
    void set(DateTime local, DateTime utc) {
        local_ = local;
        utc_ = utc;
    }

  private:
    DateTime local_;
    DateTime utc_;
};

}  // namespace hf
