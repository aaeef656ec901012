/*
 * Converts between calendar parts, text and tick counts, and finds the system's offset from UTC.
 * Parse walks the text with small readers that share one position, then leaves range checks to
 * FromParts, which builds the ticks. Day counts come from the engine's calendar, shifted to start
 * at year 1.
 */
#include "core/storage/DateTime.h"

#include <cstdio>
#include <ctime>

#include "engine/Clock.h"

namespace Tavlin::Core::Storage {
namespace {

// The engine's calendar, counted from 0001-01-01 instead of 1970-01-01.
constexpr int64_t kDaysFrom0001To1970 = 719162;

int64_t DaysFromCivil(int64_t y, int m, int d) {
    // 1970-01-01 is day 0 for the engine and 719162 here; times TicksPerDay that gives
    // UnixEpochTicks.
    return engine::civil::daysFromCivil(static_cast<int>(y), m, d) + kDaysFrom0001To1970;
}

void CivilFromDays(int64_t days, int& y, int& m, int& d) {
    const engine::CivilTime t = engine::civil::civilFromDays(days - kDaysFrom0001To1970);
    y = t.year;
    m = t.month;
    d = t.day;
}

int DaysInMonth(int y, int m) {
    return engine::civil::daysInMonth(y, m);
}

// Reads exactly `count` digits at `pos`.
bool Digits(std::string_view s, size_t& pos, size_t count, int& out) {
    // On failure the position stays put but out may hold a partial number, so callers must drop
    // it. Signs and blanks are refused.
    if (pos + count > s.size()) return false;
    out = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool Expect(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// Checks the form only: "25:00:00" passes here and is refused by FromParts.
bool ParseClock(std::string_view s, size_t& pos, int& h, int& mi, int& sec) {
    return Digits(s, pos, 2, h) && Expect(s, pos, ':') && Digits(s, pos, 2, mi) && Expect(s, pos, ':') &&
           Digits(s, pos, 2, sec);
}

int64_t OffsetSeconds(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    // Seconds east of UTC at that instant, daylight saving included; a failed look-up above counts
    // as UTC.
    return local.tm_gmtoff;
}

}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int64_t fractionTicks, DateTimeKind kind) {
    // The year and month tests come first, so DaysInMonth only sees a valid month. Second 60 is
    // refused.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        fractionTicks < 0 || fractionTicks >= TicksPerSecond)
        return std::nullopt;
    int64_t ticks = DaysFromCivil(year, month, day) * TicksPerDay +
                    (hour * 3600LL + minute * 60LL + second) * TicksPerSecond + fractionTicks;
    return DateTime{ticks, kind};
}

std::optional<DateTime> DateTime::Parse(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    int64_t fraction = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;
    // The length test guards s[2]; shorter text falls to the other branch, where it fails.
    if (s.size() >= 10 && s[2] == '/') {
        if (!Digits(s, pos, 2, mo) || !Expect(s, pos, '/') || !Digits(s, pos, 2, d) || !Expect(s, pos, '/') ||
            !Digits(s, pos, 4, y))
            return std::nullopt;
        if (pos < s.size() && !(Expect(s, pos, ' ') && ParseClock(s, pos, h, mi, sec))) return std::nullopt;
    } else {
        if (!Digits(s, pos, 4, y) || !Expect(s, pos, '-') || !Digits(s, pos, 2, mo) || !Expect(s, pos, '-') ||
            !Digits(s, pos, 2, d))
            return std::nullopt;
        if (pos < s.size()) {
            if (s[pos] != 'T' && s[pos] != ' ') return std::nullopt;
            ++pos;
            if (!ParseClock(s, pos, h, mi, sec)) return std::nullopt;
            if (pos < s.size() && s[pos] == '.') {
                ++pos;
                int64_t scaleUp = TicksPerSecond;
                size_t digits = 0;
                while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < 7) {
                    // For ".25" the steps add 2 * 1000000 and 5 * 100000, giving 2500000 ticks.
                    // The seventh digit is worth one tick; an eighth stays unread and fails the
                    // end check.
                    scaleUp /= 10;
                    fraction += (s[pos] - '0') * scaleUp;
                    ++pos;
                    ++digits;
                }
                if (digits == 0) return std::nullopt;
            }
            if (pos < s.size() && s[pos] == 'Z') {
                kind = DateTimeKind::Utc;
                ++pos;
            }
        }
    }
    // Leftover text, such as a numeric offset, rejects the whole input.
    if (pos != s.size()) return std::nullopt;
    return FromParts(y, mo, d, h, mi, sec, fraction, kind);
}

std::string DateTime::ToString() const {
    int y, m, d;
    CivilFromDays(ticks / TicksPerDay, y, m, d);
    // The fraction is dropped and the kind isn't written, so parsing the text back loses both.
    // Second 37815 prints as 10:30:15.
    const int secondOfDay = static_cast<int>((ticks % TicksPerDay) / TicksPerSecond);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", m, d, y, secondOfDay / 3600,
                  secondOfDay / 60 % 60, secondOfDay % 60);
    return buf;
}

int64_t SystemTimeZone::OffsetAtUtc(int64_t utcTicks) const {
    return OffsetSeconds((utcTicks - DateTime::UnixEpochTicks) / DateTime::TicksPerSecond) *
           DateTime::TicksPerSecond;
}

int64_t SystemTimeZone::OffsetAtLocal(int64_t localTicks) const {
    // The offset at the instant the local time names, found from a first guess.
    int64_t guess = OffsetAtUtc(localTicks);
    // The guess reads local time as if it were UTC, which can land past a clock change. If the
    // offset goes from 1 to 2 hours at 01:00 UTC, local 01:30 first gives 2 hours; looking again
    // at 23:30 UTC gives the right 1 hour.
    return OffsetAtUtc(localTicks - guess);
}

}  // namespace Tavlin::Core::Storage
