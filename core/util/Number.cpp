/*
 * Turns text into numbers and numbers into text without consulting the locale. The parsers trim
 * blanks, take the sign off and hand the rest to std::from_chars, with a grammar check in front
 * for floating-point words and a range check behind for integers. The writers take the shortest
 * digits from std::to_chars and lay them out again as plain or exponent notation. Parsing failures
 * come back as an empty optional or false, and nothing here keeps state between calls.
 */
#include "core/util/Number.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace hf {
namespace {

bool isBlank(char c) {
    // The range from \t to \r also covers line feed, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Checks the decimal grammar of a word with an optional leading '-'.
bool isDecimalWord(std::string_view w) {
    std::size_t i = 0;
    if (i < w.size() && w[i] == '-') ++i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < w.size() && isDigit(w[i])) ++i, ++intDigits;
    if (i < w.size() && w[i] == '.') {
        ++i;
        while (i < w.size() && isDigit(w[i])) ++i, ++fracDigits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (intDigits + fracDigits == 0) return false;
    if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
        ++i;
        if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < w.size() && isDigit(w[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    // Leftover characters fail the word, so "1.5x" is rejected although its start is well formed.
    return i == w.size();
}

// For a well-formed word that is out of range: true when it is too large (else too small).
bool overflows(std::string_view w) {
    // Reading w[0] needs a non-empty word, which the grammar check in parseWordAs guarantees.
    std::size_t i = (w[0] == '-') ? 1 : 0;
    long long magnitude = 0;  // decimal position of the first significant digit
    bool seenSignificant = false;
    long long leadingFractionZeros = 0;
    bool inFraction = false;
    for (; i < w.size() && w[i] != 'e' && w[i] != 'E'; ++i) {
        if (w[i] == '.') {
            inFraction = true;
            continue;
        }
        if (!seenSignificant && w[i] != '0') seenSignificant = true;
        if (!inFraction && seenSignificant) ++magnitude;
        if (inFraction && !seenSignificant) ++leadingFractionZeros;
    }
    // With no significant integer digit, the zeros after the point count downwards: "0.001" gives
    // -2, while "12.5" gives 2.
    if (magnitude == 0) magnitude = -leadingFractionZeros;
    long long exp = 0;
    if (i < w.size()) {
        ++i;
        bool negative = false;
        if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = (w[i++] == '-');
        for (; i < w.size(); ++i) {
            // Growth stops once the exponent reaches a billion, so a very long exponent cannot
            // overflow the long long.
            if (exp < 1'000'000'000) exp = exp * 10 + (w[i] - '0');
        }
        if (negative) exp = -exp;
    }
    // For "1e400" this is 1 + 400, so too large; for "0.001e-400" it is -2 - 400, so too small.
    return magnitude + exp > 0;
}

template <typename F>
bool parseWordAs(std::string_view w, F& out) {
    // std::from_chars would also take words such as "inf" and "nan"; checking the grammar first
    // keeps them out. A word refused here leaves `out` untouched.
    if (!isDecimalWord(w)) return false;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out, std::chars_format::general);
    // On a range error std::from_chars does not store a value, so the infinity or zero is chosen
    // here, and the word still counts as parsed.
    if (r.ec == std::errc::result_out_of_range) {
        const bool negative = w[0] == '-';
        const F magnitude = overflows(w) ? std::numeric_limits<F>::infinity() : F(0);
        out = negative ? -magnitude : magnitude;
        return true;
    }
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

template <typename F>
std::optional<F> parseFloating(std::string_view text) {
    text = trimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
        // A second sign is not allowed.
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) return std::nullopt;
    }
    F value;
    if (!parseWordAs(text, value)) return std::nullopt;
    // Applying the sign after parsing also turns "-0" into negative zero.
    return negative ? -value : value;
}

template <typename I>
std::optional<I> parseInteger(std::string_view text) {
    text = trimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !isDigit(text[0])) return std::nullopt;
    // Parse the magnitude unsigned so that the most negative value fits.
    std::uint64_t magnitude;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Catches trailing characters as in "12x", and magnitudes that do not fit even 64 unsigned
    // bits.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    using U = std::make_unsigned_t<I>;
    // The negative side reaches one further: for 32 bits the limit is 2147483648 with a minus and
    // 2147483647 without.
    const std::uint64_t limit = negative ? std::uint64_t(U(std::numeric_limits<I>::max()) + 1)
                                         : std::uint64_t(std::numeric_limits<I>::max());
    if (magnitude > limit) return std::nullopt;
    // Negating in the unsigned type wraps instead of overflowing, so a magnitude of 2147483648
    // becomes the lowest 32-bit value.
    if (negative) return static_cast<I>(static_cast<U>(0) - static_cast<U>(magnitude));
    return static_cast<I>(magnitude);
}

// Writes no terminating zero; callers must use the returned length. The scientific text of
// std::to_chars is split into digits and exponent, then rebuilt: 1234.5 arrives as "1.2345e+03",
// giving digits "12345", exp 3 and decimalPos 4, and leaves as "1234.5".
template <typename F>
std::size_t writeShortest(char* out, F value, int precisionDigits) {
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
        const std::size_t n = std::strlen(text);
        std::memcpy(out, text, n);
        return n;
    }
    char tmp[48];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, value, std::chars_format::scientific);
    const char* p = tmp;
    const char* end = r.ptr;
    char* o = out;
    if (*p == '-') *o++ = *p++;
    // Mantissa digits without the point, then the exponent after 'e'.
    char digits[24] = {};
    int n = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.') digits[n++] = *p;
    }
    int exp = 0;
    // std::from_chars does not accept a plus sign, so it is stepped over; a minus is read as part
    // of the exponent.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
    // The sign has already been copied, so negative zero comes out as "-0".
    if (n == 1 && digits[0] == '0') {
        *o++ = '0';
        return static_cast<std::size_t>(o - out);
    }
    const int decimalPos = exp + 1;  // value = 0.digits x 10^decimalPos
    // A value with more digits than the usual precision may stay plain up to its own length: the
    // double 1234567890123456 has 16 digits and is written in full, while 1E+15 has one digit and
    // needs 16 places, so it switches.
    const int maxDigits = n > precisionDigits ? n : precisionDigits;
    if (decimalPos > maxDigits || decimalPos < -3) {
        *o++ = digits[0];
        if (n > 1) {
            *o++ = '.';
            std::memcpy(o, digits + 1, static_cast<std::size_t>(n - 1));
            o += n - 1;
        }
        *o++ = 'E';
        *o++ = exp < 0 ? '-' : '+';
        const int a = exp < 0 ? -exp : exp;
        // Pads the exponent to at least two digits, as in "1E-05".
        if (a < 10) *o++ = '0';
        o = std::to_chars(o, o + 4, a).ptr;
    } else if (decimalPos <= 0) {
        *o++ = '0';
        *o++ = '.';
        // For 0.00012 decimalPos is -3, so three zeros go between the point and "12".
        for (int i = 0; i < -decimalPos; ++i) *o++ = '0';
        std::memcpy(o, digits, static_cast<std::size_t>(n));
        o += n;
    } else if (decimalPos >= n) {
        std::memcpy(o, digits, static_cast<std::size_t>(n));
        o += n;
        // Fills the places between the last digit and the point: 1200 has digits "12" and
        // decimalPos 4, so two zeros follow.
        for (int i = n; i < decimalPos; ++i) *o++ = '0';
    } else {
        std::memcpy(o, digits, static_cast<std::size_t>(decimalPos));
        o += decimalPos;
        *o++ = '.';
        std::memcpy(o, digits + decimalPos, static_cast<std::size_t>(n - decimalPos));
        o += n - decimalPos;
    }
    return static_cast<std::size_t>(o - out);
}

}  // namespace

std::optional<std::int32_t> parseInt32(std::string_view text) {
    return parseInteger<std::int32_t>(text);
}
std::optional<std::int64_t> parseInt64(std::string_view text) {
    return parseInteger<std::int64_t>(text);
}
std::optional<double> parseDouble(std::string_view text) {
    return parseFloating<double>(text);
}
std::optional<float> parseFloat(std::string_view text) {
    return parseFloating<float>(text);
}

std::optional<bool> parseBool(std::string_view text) {
    text = trimBlanks(text);
    auto equalsIgnoreCase = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            char c = text[i];
            // Folds ASCII capitals only, so the words passed in must be lower case.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i]) return false;
        }
        return true;
    };
    if (equalsIgnoreCase("true")) return true;
    if (equalsIgnoreCase("false")) return false;
    return std::nullopt;
}

bool parseDecimalWord(std::string_view word, double& out) {
    return parseWordAs(word, out);
}

std::size_t writeRoundTrip(char* out, double value) {
    return writeShortest(out, value, 15);
}
std::size_t writeRoundTrip(char* out, float value) {
    return writeShortest(out, value, 7);
}

std::string formatRoundTrip(double value) {
    char buf[kRoundTripBufferSize];
    return std::string(buf, writeRoundTrip(buf, value));
}

std::string formatRoundTrip(float value) {
    char buf[kRoundTripBufferSize];
    return std::string(buf, writeRoundTrip(buf, value));
}

std::string formatInt(std::int64_t value) {
    char buf[24];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

}  // namespace hf
