#include "core/util/DateTime.h"

#include "engine/Clock.h"
#include "engine/Engine.h"

#include <ctime>

namespace hf {
namespace {

// Days from civil, after the well-known era-based algorithm.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

DateTime civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return DateTime{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

DateTime fromTm(const std::tm& t) {
    return DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                    t.tm_hour,        t.tm_min,     t.tm_sec > 59 ? 59 : t.tm_sec};
}

DateTime fromCivil(const engine::CivilTime& c) {
    return DateTime{c.year, c.month, c.day, c.hour, c.minute, c.second};
}

// The engine's simulated clock while an engine runs; the operating system's otherwise.
class SystemClock final : public Clock {
  public:
    DateTime localNow() const override {
        if (engine::Engine::hasCurrent()) return fromCivil(engine::Clock::localNow());
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        return fromTm(t);
    }
    DateTime utcNow() const override {
        if (engine::Engine::hasCurrent()) return fromCivil(engine::Clock::utcNow());
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        gmtime_r(&now, &t);
        return fromTm(t);
    }
};

SystemClock g_system;
const Clock* g_current = &g_system;

}  // namespace

int DateTime::daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool DateTime::isValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

std::int64_t DateTime::daysSinceEpoch() const {
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

std::int64_t DateTime::secondsSinceEpoch() const {
    return daysSinceEpoch() * 86400 + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::fromDaysSinceEpoch(std::int64_t days) {
    return civilFromDays(days);
}

DateTime DateTime::fromSecondsSinceEpoch(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    DateTime t = civilFromDays(days);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

const Clock& Clock::current() {
    return *g_current;
}

const Clock* Clock::setCurrent(const Clock* clock) {
    const Clock* previous = g_current;
    g_current = clock ? clock : &g_system;
    return previous;
}

}  // namespace hf
