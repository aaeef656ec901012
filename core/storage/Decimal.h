#pragma once
// A 128-bit decimal: a 96-bit unsigned coefficient, a scale of 0 to 28 decimal places and a sign.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tavlin::Core::Storage {

class Decimal {
  public:
    static constexpr int MaxScale = 28;

    Decimal() = default;

    // The four 32-bit words of the binary form; none when the flags word is not valid
    // (scale above 28, or bits set outside the scale and the sign).
    static std::optional<Decimal> FromBits(uint32_t lo, uint32_t mid, uint32_t hi, uint32_t flags);
    // coefficient must be below 2^96 and scale at most 28.
    static Decimal FromParts(unsigned __int128 coefficient, int scale, bool negative);
    // Exact; none when the magnitude reaches 2^96.
    static std::optional<Decimal> FromInteger(__int128 value);
    // Rounded to 15 significant digits; none for NaN, infinities and magnitudes of 2^96 or more.
    static std::optional<Decimal> FromDouble(double value);
    // Invariant text: [sign]digits[.digits][e[sign]digits], surrounding white space allowed.
    // Digits beyond the 28th decimal place are rounded, ties to even.
    static std::optional<Decimal> Parse(std::string_view text);

    uint32_t Lo() const { return m_lo; }
    uint32_t Mid() const { return m_mid; }
    uint32_t Hi() const { return m_hi; }
    uint32_t Flags() const { return m_flags; }
    int Scale() const { return static_cast<int>((m_flags >> 16) & 0xFF); }
    bool IsNegative() const { return (m_flags & 0x80000000u) != 0; }
    bool IsZero() const { return (m_lo | m_mid | m_hi) == 0; }
    unsigned __int128 Coefficient() const;

    // Rounded to the nearest integer, ties to even.
    __int128 RoundToInteger() const;
    double ToDouble() const;
    // Invariant text with the scale's digits kept ("1.50", "-3").
    std::string ToString() const;

    // Numeric equality: 1.0 equals 1.00, and a negative zero equals zero.
    friend bool operator==(const Decimal& a, const Decimal& b);

  private:
    uint32_t m_lo = 0;
    uint32_t m_mid = 0;
    uint32_t m_hi = 0;
    uint32_t m_flags = 0;
};

}  // namespace Tavlin::Core::Storage
