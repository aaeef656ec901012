/*
 * Converts between calendar fields and day or second counts, and supplies the current time through
 * a replaceable Clock. Calendar arithmetic is left to the engine's civil functions. The default
 * clock checks on each call whether an engine is running, so its source can change during the life
 * of the program.
 */
#include "core/util/DateTime.h"

#include <ctime>

#include "engine/Clock.h"
#include "engine/Engine.h"

namespace hf {
namespace {

// The engine's calendar.
std::int64_t daysFromCivil(int y, int m, int d) {
    return engine::civil::daysFromCivil(y, m, d);
}

DateTime civilFromDays(std::int64_t z) {
    const engine::CivilTime c = engine::civil::civilFromDays(z);
    return DateTime{c.year, c.month, c.day};
}

DateTime fromTm(const std::tm& t) {
    // std::tm counts years from 1900 and months from 0. It can also report second 60 for a leap
    // second, which is held at 59.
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
// Not owned: an installed clock must stay alive until another replaces it.
const Clock* g_current = &g_system;

}  // namespace

int DateTime::daysInMonth(int year, int month) {
    // Returns 0 for a month that does not exist, without asking the engine.
    if (month < 1 || month > 12) return 0;
    return engine::civil::daysInMonth(year, month);
}

bool DateTime::isValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

std::int64_t DateTime::daysSinceEpoch() const {
    return daysFromCivil(year, month, day);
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
    // Division truncates toward zero, so times before the epoch need a borrow. For -1, day 0 and
    // rest -1 become day -1 and 86399, which is 23:59:59.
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

// Returns the clock that was in use, so a caller can put it back later; null selects the system
// clock.
const Clock* Clock::setCurrent(const Clock* clock) {
    const Clock* previous = g_current;
    g_current = clock ? clock : &g_system;
    return previous;
}

}  // namespace hf
