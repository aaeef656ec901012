#pragma once
// Invariant-culture number text: parsing (optional surrounding blanks, one sign) and the
// shortest round-trip float text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hf {

// Whole numbers: [blanks][+|-]digits[blanks]; nothing when malformed or out of range.
std::optional<std::int32_t> parseInt32(std::string_view text);
std::optional<std::int64_t> parseInt64(std::string_view text);

// Decimal numbers: [blanks][+|-](digits[.digits]|.digits)[(e|E)[+|-]digits][blanks]. A value too
// large for the type reads as an infinity, one too small as zero.
std::optional<double> parseDouble(std::string_view text);
std::optional<float> parseFloat(std::string_view text);

// "True" or "False" in any letter case, surrounding blanks allowed.
std::optional<bool> parseBool(std::string_view text);

// The same, without blanks or a plus sign: exactly -?(digits[.digits*]|.digits)(e|E)... as one word.
bool parseDecimalWord(std::string_view word, double& out);

// Shortest text that reads back to the same value: plain digits while the decimal exponent is
// in range, else d.dddE+XX (the switch happens past 15 digits for doubles, 7 for floats, and
// below 1E-04; non-finite values give NaN, Infinity, -Infinity). Needs at most 32 bytes; returns
// the length written.
inline constexpr std::size_t kRoundTripBufferSize = 32;
std::size_t writeRoundTrip(char* out, double value);
std::size_t writeRoundTrip(char* out, float value);
std::string formatRoundTrip(double value);
std::string formatRoundTrip(float value);

std::string formatInt(std::int64_t value);

}  // namespace hf
