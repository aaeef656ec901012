#pragma once
// Date and time as 100-nanosecond ticks since 0001-01-01 00:00:00, with a kind.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tavlin::Core::Storage {

enum class DateTimeKind : uint8_t { Unspecified, Utc, Local };

struct DateTime {
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerDay = 86'400 * TicksPerSecond;
    // 9999-12-31 23:59:59.9999999
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;
    // 1970-01-01 00:00:00
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    // None when a part is out of range.
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int64_t fractionTicks = 0,
                                             DateTimeKind kind = DateTimeKind::Unspecified);
    // Accepts "MM/dd/yyyy[ HH:mm:ss]" and "yyyy-MM-dd[(T| )HH:mm:ss[.fffffff]][Z]" (Z gives a UTC value).
    static std::optional<DateTime> Parse(std::string_view text);

    // Invariant text "MM/dd/yyyy HH:mm:ss".
    std::string ToString() const;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// The device's offset from UTC, for the binary form of local date-times.
class ITimeZone {
  public:
    virtual ~ITimeZone() = default;
    // Offset in ticks (local minus UTC) at the given instant.
    virtual int64_t OffsetAtUtc(int64_t utcTicks) const = 0;
    // Offset in ticks that applies to a local time.
    virtual int64_t OffsetAtLocal(int64_t localTicks) const = 0;
};

// The operating system's time zone.
class SystemTimeZone final : public ITimeZone {
  public:
    int64_t OffsetAtUtc(int64_t utcTicks) const override;
    int64_t OffsetAtLocal(int64_t localTicks) const override;
};

// A constant offset, for tests and tools.
class FixedTimeZone final : public ITimeZone {
  public:
    explicit FixedTimeZone(int64_t offsetTicks) : m_offset(offsetTicks) {}
    int64_t OffsetAtUtc(int64_t) const override { return m_offset; }
    int64_t OffsetAtLocal(int64_t) const override { return m_offset; }

  private:
    int64_t m_offset;
};

}  // namespace Tavlin::Core::Storage
