#include "core/storage/Decimal.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <string>

namespace Tavlin::Core::Storage {
namespace {

using u128 = unsigned __int128;

// The limit is 79228162514264337593543950336, a 29-digit number, so 28 digits fit whatever they
// are and 29 digits may or may not.
constexpr u128 kCoefficientLimit = u128(1) << 96;

// Entries 0 to 28 hold 10^0 to 10^28, one for each scale up to MaxScale; DivideRounded indexes
// them without a range check.
constexpr std::array<u128, 29> MakePowersOfTen() {
    std::array<u128, 29> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}
constexpr auto kPow10 = MakePowersOfTen();

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Digits come out lowest first and are reversed at the end. Zero is handled apart because the loop
// would leave it as empty text.
std::string U128ToString(u128 v) {
    if (v == 0) return "0";
    std::string out;
    while (v != 0) {
        out.push_back(static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    }
    return std::string(out.rbegin(), out.rend());
}

// Divides by 10^digits, rounding ties to even; `sticky` tells whether nonzero digits were
// already dropped below the divided ones.
u128 DivideRounded(u128 value, int digits, bool sticky) {
    if (digits == 0) return value;
    u128 q = value / kPow10[digits];
    u128 r = value % kPow10[digits];
    // The half is exact because 10^digits is even from one digit on. With one digit, 25 stays at 2
    // and 35 goes to 4; a sticky 25 stands for slightly more than 2.5 and goes to 3.
    u128 half = kPow10[digits] / 2;
    if (r > half || (r == half && (sticky || (q & 1) != 0))) ++q;
    return q;
}

}  // namespace

std::optional<Decimal> Decimal::FromBits(uint32_t lo, uint32_t mid, uint32_t hi, uint32_t flags) {
    // The mask covers bits 0 to 15 and 24 to 30, leaving the scale in bits 16 to 23 and the sign
    // in bit 31.
    if ((flags & 0x7F00FFFFu) != 0 || ((flags >> 16) & 0xFF) > MaxScale) return std::nullopt;
    Decimal d;
    d.m_lo = lo;
    d.m_mid = mid;
    d.m_hi = hi;
    d.m_flags = flags;
    return d;
}

Decimal Decimal::FromParts(u128 coefficient, int scale, bool negative) {
    assert(coefficient < kCoefficientLimit && scale >= 0 && scale <= MaxScale);
    Decimal d;
    d.m_lo = static_cast<uint32_t>(coefficient);
    d.m_mid = static_cast<uint32_t>(coefficient >> 32);
    d.m_hi = static_cast<uint32_t>(coefficient >> 64);
    // A scale of 2 with a negative sign gives 0x80020000.
    d.m_flags = (static_cast<uint32_t>(scale) << 16) | (negative ? 0x80000000u : 0u);
    return d;
}

std::optional<Decimal> Decimal::FromInteger(__int128 value) {
    bool negative = value < 0;
    // Subtracting in unsigned arithmetic also works for the lowest __int128, whose magnitude has
    // no signed counterpart.
    u128 magnitude = negative ? u128(0) - static_cast<u128>(value) : static_cast<u128>(value);
    if (magnitude >= kCoefficientLimit) return std::nullopt;
    return FromParts(magnitude, 0, negative);
}

std::optional<Decimal> Decimal::FromDouble(double value) {
    // As a double this literal rounds to 2^96 exactly, so the comparison refuses 2^96 itself and
    // everything above.
    if (!std::isfinite(value) || std::fabs(value) >= 79228162514264337593543950335.0) return std::nullopt;
    char buf[64];
    // One digit before the point and 14 after it make the 15 significant digits.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string text(buf, res.ptr);
    // Trailing zeros of the 15 digits carry no precision worth keeping as scale.
    size_t e = text.find('e');
    // For 1500 the text is 1.50000000000000e+03; the mantissa shrinks to 1.5, and Parse gets
    // 1.5e+03. The exponent part is put back unchanged.
    std::string mantissa = text.substr(0, e);
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    return Parse(mantissa + text.substr(e));
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string digits;
    int fractionDigits = 0;
    bool anyDigit = false, seenPoint = false;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            // Leading zeros are not stored, but those after the point still count as decimals:
            // 0.05 gives the digits 5 with two fraction digits.
            if (!(digits.empty() && c == '0')) digits.push_back(c);
            if (seenPoint) ++fractionDigits;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    long long exponent = 0;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
        std::string_view exp = text.substr(i + 1);
        // std::from_chars accepts a minus sign but no plus sign, so the plus is removed first.
        if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
        auto r = std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
        if (exp.empty() || r.ec != std::errc() || r.ptr != exp.data() + exp.size()) return std::nullopt;
        if (exponent > 100 || exponent < -100000) return std::nullopt;
    }
    // A zero keeps its decimals, so 0.00 has scale 2, limited to the range 0 to MaxScale.
    if (digits.empty())
        return FromParts(0, std::min<long long>(std::max<long long>(fractionDigits - exponent, 0), MaxScale),
                         negative);

    long long scale = fractionDigits - exponent;
    if (scale < 0) {
        // The scale is negative here, so the subtraction counts the digits after padding: 12e3 has
        // scale -3 and becomes the five digits 12000. Checking first also bounds the append.
        if (static_cast<long long>(digits.size()) - scale > 29) return std::nullopt;
        digits.append(static_cast<size_t>(-scale), '0');
        scale = 0;
    }
    // Drop digits from the right until the scale is at most 28 and the coefficient fits.
    long long drop = std::max<long long>(scale - MaxScale, 0);
    // With 31 digits and scale 30, drop is 2 and keep is 29. A longer integer part can still push
    // keep above 29, which the next step cuts.
    long long keep = static_cast<long long>(digits.size()) - drop;
    if (keep > 29) {
        drop += keep - 29;
        keep = 29;
    }
    if (keep <= 0) return FromParts(0, MaxScale, negative);
    auto valueOf = [&](long long count) {
        u128 v = 0;
        for (long long k = 0; k < count; ++k)
            v = v * 10 + static_cast<u128>(digits[static_cast<size_t>(k)] - '0');
        return v;
    };
    // Keep one extra digit for rounding; the rest only matter as "anything nonzero".
    for (;;) {
        // Only decimals may be dropped. For 8 followed by 28 zeros the coefficient is too large,
        // the next pass would drop an integer digit, and the result is none.
        if (scale - drop < 0) return std::nullopt;
        u128 kept = valueOf(keep);
        bool exact = drop == 0;
        u128 coefficient = kept;
        if (!exact) {
            int first = digits[static_cast<size_t>(keep)] - '0';
            bool sticky = digits.find_first_not_of('0', static_cast<size_t>(keep + 1)) != std::string::npos;
            // The kept digits and one more are at most 30 digits, well inside 128 bits. Rounding
            // can carry the coefficient up to the limit, hence the check after it.
            coefficient = DivideRounded(kept * 10 + static_cast<u128>(first), 1, sticky);
        }
        if (coefficient < kCoefficientLimit)
            return FromParts(coefficient, static_cast<int>(scale - drop), negative);
        ++drop;
        --keep;
        if (keep <= 0) return std::nullopt;
    }
}

u128 Decimal::Coefficient() const {
    return (static_cast<u128>(m_hi) << 64) | (static_cast<u128>(m_mid) << 32) | m_lo;
}

__int128 Decimal::RoundToInteger() const {
    u128 q = DivideRounded(Coefficient(), Scale(), false);
    return IsNegative() ? -static_cast<__int128>(q) : static_cast<__int128>(q);
}

double Decimal::ToDouble() const {
    // The text holds the exact decimal value, so the conversion to binary rounds once.
    std::string text = ToString();
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

std::string Decimal::ToString() const {
    std::string digits = U128ToString(Coefficient());
    int scale = Scale();
    if (scale > 0) {
        // Pads so that a digit stands before the point: 5 with scale 2 becomes 005 and then 0.05.
        if (static_cast<int>(digits.size()) <= scale)
            digits.insert(0, static_cast<size_t>(scale + 1) - digits.size(), '0');
        digits.insert(digits.size() - static_cast<size_t>(scale), 1, '.');
    }
    if (IsNegative() && !IsZero()) digits.insert(0, 1, '-');
    return digits;
}

bool operator==(const Decimal& a, const Decimal& b) {
    if (a.IsZero() || b.IsZero()) return a.IsZero() && b.IsZero();
    if (a.IsNegative() != b.IsNegative()) return false;
    // Strips trailing zeros while there are decimals, so 150 at scale 2 and 15 at scale 1 both
    // become 15 at scale 1. Stopping at scale 0 gives equal values one form.
    auto normalise = [](u128 c, int s) {
        while (s > 0 && c % 10 == 0) {
            c /= 10;
            --s;
        }
        return std::pair<u128, int>(c, s);
    };
    return normalise(a.Coefficient(), a.Scale()) == normalise(b.Coefficient(), b.Scale());
}

}  // namespace Tavlin::Core::Storage
