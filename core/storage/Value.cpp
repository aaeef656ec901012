/*
 * Converts a tagged scalar to other kinds, formats it as text, compares and hashes it, and codes
 * single 16-bit characters as UTF-8. Each conversion visits the stored variant and picks a branch
 * by its type at compile time; integer targets share ToIntegral and floating targets share
 * ToFloating. Conversions that do not fit or have no meaning end in Fail, which throws with the
 * source kind, its text and the target. The variant index stands for the kind throughout, so type
 * codes, equality and hashing all depend on the order of alternatives in Scalar.
 */
#include "core/storage/Value.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

namespace Tavlin::Core::Storage {
namespace {

// Indexed by the variant index, so the order must follow Scalar: int32_t is alternative 5 and so
// is Int32 here. The assertion compares only the counts; a reordering of Scalar must be repeated
// by hand.
constexpr TypeCode kCodeByIndex[] = {
    TypeCode::Boolean, TypeCode::Char,    TypeCode::SByte,    TypeCode::Int16,  TypeCode::UInt16,
    TypeCode::Int32,   TypeCode::UInt32,  TypeCode::Int64,    TypeCode::UInt64, TypeCode::Single,
    TypeCode::Double,  TypeCode::Decimal, TypeCode::DateTime, TypeCode::String};
static_assert(std::size(kCodeByIndex) == std::variant_size_v<Scalar>);

// Names a conversion target for error messages. It includes Byte, which is a target but not a
// stored kind; any type not listed falls to "String".
template <class T>
constexpr const char* KindName() {
    if constexpr (std::is_same_v<T, bool>)
        return "Boolean";
    else if constexpr (std::is_same_v<T, uint8_t>)
        return "Byte";
    else if constexpr (std::is_same_v<T, char16_t>)
        return "Char";
    else if constexpr (std::is_same_v<T, int8_t>)
        return "SByte";
    else if constexpr (std::is_same_v<T, int16_t>)
        return "Int16";
    else if constexpr (std::is_same_v<T, uint16_t>)
        return "UInt16";
    else if constexpr (std::is_same_v<T, int32_t>)
        return "Int32";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "UInt32";
    else if constexpr (std::is_same_v<T, int64_t>)
        return "Int64";
    else if constexpr (std::is_same_v<T, uint64_t>)
        return "UInt64";
    else if constexpr (std::is_same_v<T, float>)
        return "Single";
    else if constexpr (std::is_same_v<T, double>)
        return "Double";
    else if constexpr (std::is_same_v<T, Decimal>)
        return "Decimal";
    else if constexpr (std::is_same_v<T, DateTime>)
        return "DateTime";
    else
        return "String";
}

// A fixed ASCII set, so parsing does not change with the C locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into the caller's text and must not outlive it; text of spaces only becomes
// empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Folds A to Z only; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

template <class F>
std::string FormatFloat(F v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Shortest digits that read back as the same F. NaN and infinities have already returned, so
    // the only 'e' left is the exponent mark: 1e+20 becomes 1E+20.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string out(buf, res.ptr);
    for (char& c : out)
        if (c == 'e') c = 'E';
    return out;
}

[[noreturn]] void Fail(const Value& from, const char* to, const char* why) {
    // Missing text must be caught before ToString is called: ToString would reach Fail again
    // through TextOf and recurse without end.
    const Text* stored = std::get_if<Text>(&from.Stored());
    std::string text = stored && !*stored ? "<missing>" : from.ToString(FormatProvider::Invariant());
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    throw ValueConversionError(std::string("cannot convert ") + TypeCodeName(from.GetTypeCode()) + " " +
                               text + " to " + to + ": " + why);
}

// Returns a reference into the stored value, so it is valid only while that value lives unchanged.
const std::string& TextOf(const Text& t, const Value& from, const char* to) {
    if (!t) Fail(from, to, "the text is missing");
    return *t;
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3, which is odd,
// so it gives -2. An infinity comes back as it is and is left to the caller's range check.
double RoundHalfEven(double d) {
    double f = std::floor(d);
    double diff = d - f;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
    return f;
}

// __int128 holds every stored integer, signed or unsigned, so one comparison serves all targets:
// -1 to UInt32 is refused instead of wrapping to 4294967295.
template <class I>
I CheckedIntegral(__int128 v, const Value& from) {
    if (v < static_cast<__int128>(std::numeric_limits<I>::min()) ||
        v > static_cast<__int128>(std::numeric_limits<I>::max()))
        Fail(from, KindName<I>(), "out of range");
    return static_cast<I>(v);
}

template <class I>
I IntegralFromDouble(double d, const Value& from) {
    if (std::isnan(d)) Fail(from, KindName<I>(), "not a number");
    // Rounding comes before the range check: for Byte, 255.4 becomes 255 and fits, while 255.5
    // becomes 256 and is refused.
    double r = RoundHalfEven(d);
    // max + 1 and min are powers of two, so both are exact doubles.
    const double upper = static_cast<double>(std::numeric_limits<I>::max() / 2 + 1) * 2.0;
    const double lower = static_cast<double>(std::numeric_limits<I>::min());
    // The upper bound is exclusive, 256 for Byte and 2^63 for Int64. The check must stay ahead of
    // the cast, which is undefined for a value out of range.
    if (!(r >= lower && r < upper)) Fail(from, KindName<I>(), "out of range");
    return static_cast<I>(r);
}

// Accepts surrounding space, one sign and decimal digits; "5.0" and "1,000" are not numbers here.
template <class I>
I ParseIntegral(std::string_view text, const Value& from) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) Fail(from, KindName<I>(), "not a number");
    __int128 v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') Fail(from, KindName<I>(), "not a number");
        v = v * 10 + (c - '0');
        // 2^70 lies beyond every 64-bit target yet far below the __int128 limit, so digit strings
        // of any length stop here before v can overflow.
        if (v > (static_cast<__int128>(1) << 70)) Fail(from, KindName<I>(), "out of range");
    }
    // The sign is applied before the range check, so "-128" fits SByte although 128 does not.
    return CheckedIntegral<I>(negative ? -v : v, from);
}

template <class F>
F ParseFloating(std::string_view text, const Value& from) {
    std::string_view s = Trim(text);
    if (EqualsIgnoreCase(s, "NaN")) return std::numeric_limits<F>::quiet_NaN();
    if (EqualsIgnoreCase(s, "Infinity") || EqualsIgnoreCase(s, "+Infinity"))
        return std::numeric_limits<F>::infinity();
    if (EqualsIgnoreCase(s, "-Infinity")) return -std::numeric_limits<F>::infinity();
    // from_chars does not accept a leading plus.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // Only digits may follow the sign: the number parser would also take "inf" and "nan".
    size_t first = !s.empty() && s.front() == '-' ? 1 : 0;
    if (first >= s.size() || !(s[first] == '.' || (s[first] >= '0' && s[first] <= '9')))
        Fail(from, KindName<F>(), "not a number");
    F out{};
    auto res = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    // Text such as "1e400" is refused as a Double instead of turning into infinity.
    if (res.ec == std::errc::result_out_of_range) Fail(from, KindName<F>(), "out of range");
    // The whole text must be used up: "1.5x" parses as 1.5 but leaves x behind.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) Fail(from, KindName<F>(), "not a number");
    return out;
}

template <class I>
I ToIntegral(const Value& self) {
    return std::visit(
        [&](const auto& v) -> I {
            using S = std::decay_t<decltype(v)>;
            // bool is also an integral type, so it is tested first. A Char takes the integral
            // branch and converts by its code: 'A' gives 65.
            if constexpr (std::is_same_v<S, bool>)
                return static_cast<I>(v ? 1 : 0);
            else if constexpr (std::is_integral_v<S>)
                return CheckedIntegral<I>(static_cast<__int128>(v), self);
            else if constexpr (std::is_floating_point_v<S>)
                return IntegralFromDouble<I>(static_cast<double>(v), self);
            else if constexpr (std::is_same_v<S, Decimal>)
                return CheckedIntegral<I>(v.RoundToInteger(), self);
            else if constexpr (std::is_same_v<S, DateTime>)
                Fail(self, KindName<I>(), "no such conversion");
            else
                return ParseIntegral<I>(TextOf(v, self, KindName<I>()), self);
        },
        self.Stored());
}

// Unlike ToIntegral, this refuses a Char, so that test must precede the integral one. Large
// integers are rounded, not refused: 16777217 as a Single is 16777216.
template <class F>
F ToFloating(const Value& self) {
    return std::visit(
        [&](const auto& v) -> F {
            using S = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<S, bool>)
                return v ? F(1) : F(0);
            else if constexpr (std::is_same_v<S, char16_t> || std::is_same_v<S, DateTime>)
                Fail(self, KindName<F>(), "no such conversion");
            else if constexpr (std::is_integral_v<S>)
                return static_cast<F>(v);
            else if constexpr (std::is_floating_point_v<S>) {
                if constexpr (sizeof(F) < sizeof(S)) {
                    // Only a finite double can be out of range for a float: 1e39 is refused, while
                    // NaN and infinities pass through unchanged.
                    if (std::isfinite(v) && std::fabs(v) > static_cast<S>(std::numeric_limits<F>::max()))
                        Fail(self, KindName<F>(), "out of range");
                }
                return static_cast<F>(v);
            } else if constexpr (std::is_same_v<S, Decimal>)
                return static_cast<F>(v.ToDouble());
            else
                return ParseFloating<F>(TextOf(v, self, KindName<F>()), self);
        },
        self.Stored());
}

}  // namespace

const FormatProvider& FormatProvider::Invariant() {
    static const FormatProvider invariant;
    return invariant;
}

TypeCode Value::GetTypeCode() const {
    return kCodeByIndex[m_value.index()];
}

// Numbers are true unless they equal zero, so NaN is true and -0.0 is false. Text must read True
// or False in any case of letters, with space around it allowed; "1" throws.
bool Value::ToBoolean() const {
    return std::visit(
        [&](const auto& v) -> bool {
            using S = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<S, bool>)
                return v;
            else if constexpr (std::is_same_v<S, char16_t> || std::is_same_v<S, DateTime>)
                Fail(*this, "Boolean", "no such conversion");
            else if constexpr (std::is_arithmetic_v<S>)
                return v != 0;
            else if constexpr (std::is_same_v<S, Decimal>)
                return !v.IsZero();
            else {
                std::string_view s = Trim(TextOf(v, *this, "Boolean"));
                if (EqualsIgnoreCase(s, "True")) return true;
                if (EqualsIgnoreCase(s, "False")) return false;
                Fail(*this, "Boolean", "not True or False");
            }
        },
        m_value);
}

uint8_t Value::ToByte() const {
    return ToIntegral<uint8_t>(*this);
}
int8_t Value::ToSByte() const {
    return ToIntegral<int8_t>(*this);
}
int16_t Value::ToInt16() const {
    return ToIntegral<int16_t>(*this);
}
uint16_t Value::ToUInt16() const {
    return ToIntegral<uint16_t>(*this);
}
int32_t Value::ToInt32() const {
    return ToIntegral<int32_t>(*this);
}
uint32_t Value::ToUInt32() const {
    return ToIntegral<uint32_t>(*this);
}
int64_t Value::ToInt64() const {
    return ToIntegral<int64_t>(*this);
}
uint64_t Value::ToUInt64() const {
    return ToIntegral<uint64_t>(*this);
}
// Text is parsed straight to float and rounded once, whereas a Decimal passes through double
// first.
float Value::ToSingle() const {
    return ToFloating<float>(*this);
}
double Value::ToDouble() const {
    return ToFloating<double>(*this);
}

// An integer is taken as a character code from 0 to 65535. Surrogate codes are let through here,
// though CanEncode refuses the resulting Char.
char16_t Value::ToChar() const {
    return std::visit(
        [&](const auto& v) -> char16_t {
            using S = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<S, char16_t>)
                return v;
            else if constexpr (std::is_same_v<S, bool> || std::is_floating_point_v<S> ||
                               std::is_same_v<S, Decimal> || std::is_same_v<S, DateTime>)
                Fail(*this, "Char", "no such conversion");
            else if constexpr (std::is_integral_v<S>)
                return CheckedIntegral<char16_t>(static_cast<__int128>(v), *this);
            else {
                const std::string& s = TextOf(v, *this, "Char");
                char16_t c = 0;
                size_t used = DecodeUtf8Char(reinterpret_cast<const uint8_t*>(s.data()), s.size(), c);
                // Both tests are needed: empty text gives used and size both 0, and "AB" gives 1
                // of 2. Text is not trimmed, so " A" fails as well.
                if (used == 0 || used != s.size()) Fail(*this, "Char", "not exactly one character");
                return c;
            }
        },
        m_value);
}

Decimal Value::ToDecimal() const {
    return std::visit(
        [&](const auto& v) -> Decimal {
            using S = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<S, Decimal>)
                return v;
            else if constexpr (std::is_same_v<S, bool>)
                return Decimal::FromParts(v ? 1 : 0, 0, false);
            else if constexpr (std::is_same_v<S, char16_t> || std::is_same_v<S, DateTime>)
                Fail(*this, "Decimal", "no such conversion");
            else if constexpr (std::is_integral_v<S>)
                return *Decimal::FromInteger(static_cast<__int128>(v));
            else if constexpr (std::is_floating_point_v<S>) {
                if (auto d = Decimal::FromDouble(static_cast<double>(v))) return *d;
                Fail(*this, "Decimal", "out of range");
            } else {
                // The text is handed over without Trim, so what Parse accepts decides.
                if (auto d = Decimal::Parse(TextOf(v, *this, "Decimal"))) return *d;
                Fail(*this, "Decimal", "not a number");
            }
        },
        m_value);
}

// Only a stored date or text converts; integers are not taken as ticks.
DateTime Value::ToDateTime() const {
    if (const DateTime* d = std::get_if<DateTime>(&m_value)) return *d;
    if (const Text* t = std::get_if<Text>(&m_value)) {
        if (auto d = DateTime::Parse(TextOf(*t, *this, "DateTime"))) return *d;
        Fail(*this, "DateTime", "not a date");
    }
    Fail(*this, "DateTime", "no such conversion");
}

std::string Value::ToString(const FormatProvider&) const {
    return std::visit(
        [&](const auto& v) -> std::string {
            using S = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<S, bool>)
                return v ? "True" : "False";
            else if constexpr (std::is_same_v<S, char16_t>) {
                std::string out;
                // Half of a surrogate pair has no UTF-8 form, so it is shown as U+FFFD instead of
                // throwing.
                if (!AppendUtf8(v, out)) out = "\xEF\xBF\xBD";
                return out;
            } else if constexpr (std::is_integral_v<S>)
                return std::to_string(v);
            else if constexpr (std::is_floating_point_v<S>)
                return FormatFloat(v);
            else if constexpr (std::is_same_v<S, Decimal> || std::is_same_v<S, DateTime>)
                return v.ToString();
            else
                return TextOf(v, *this, "String");
        },
        m_value);
}

std::optional<Scalar> Value::ToType(TypeCode code) const {
    // Byte gives none for every value, since no stored kind has that code.
    if (code != GetTypeCode()) return std::nullopt;
    return m_value;
}

// Never throws a conversion error; missing text and a value of another kind both give none and
// cannot be told apart by the result.
std::optional<std::string> Value::ToString() const {
    if (const Text* t = std::get_if<Text>(&m_value)) return *t;
    return std::nullopt;
}

bool Value::Equals(const Value& other) const {
    // Equal indexes mean the same alternative, so the std::get below cannot throw. Two missing
    // texts are equal.
    if (m_value.index() != other.m_value.index()) return false;
    return std::visit(
        [&](const auto& a) -> bool {
            using S = std::decay_t<decltype(a)>;
            const S& b = std::get<S>(other.m_value);
            if constexpr (std::is_floating_point_v<S>)
                return a == b || (std::isnan(a) && std::isnan(b));
            else
                return a == b;
        },
        m_value);
}

// Values that Equals treats as the same must hash the same, so each form with several spellings is
// reduced to one: every NaN gives one fixed number, and -0.0 is hashed as 0.0.
size_t Value::GetHashCode() const {
    size_t h = std::visit(
        [](const auto& v) -> size_t {
            using S = std::decay_t<decltype(v)>;
            if constexpr (std::is_floating_point_v<S>) {
                if (std::isnan(v)) return 0x7FF8;
                return std::hash<S>{}(v == 0 ? S(0) : v);
            } else if constexpr (std::is_same_v<S, Decimal>) {
                if (v.IsZero()) return 0;
                unsigned __int128 c = v.Coefficient();
                int scale = v.Scale();
                // Trailing zeros are dropped so that 1.50 (150, scale 2) and 1.5 (15, scale 1)
                // both hash as 15 with scale 1.
                while (scale > 0 && c % 10 == 0) {
                    c /= 10;
                    --scale;
                }
                return std::hash<uint64_t>{}(static_cast<uint64_t>(c) ^ static_cast<uint64_t>(c >> 64)) ^
                       (static_cast<size_t>(scale) << 1) ^ (v.IsNegative() ? 1u : 0u);
            } else if constexpr (std::is_same_v<S, DateTime>) {
                return std::hash<int64_t>{}(v.ticks) ^ static_cast<size_t>(v.kind);
            } else if constexpr (std::is_same_v<S, Text>) {
                return v ? std::hash<std::string>{}(*v) : 0;
            } else {
                return std::hash<S>{}(v);
            }
        },
        m_value);
    // Mixes in the kind, as Int32 5 and Int64 5 are not equal.
    return h * 31 + m_value.index();
}

bool Value::CanEncode() const {
    // Empty text can be encoded; only missing text cannot.
    if (const Text* t = std::get_if<Text>(&m_value)) return t->has_value();
    if (const char16_t* c = std::get_if<char16_t>(&m_value)) return !IsSurrogate(*c);
    return true;
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
    out << TypeCodeName(value.GetTypeCode()) << ' ';
    // Text is handled here because ToString throws when it is missing. Quotes inside the text are
    // not escaped.
    if (const Text* t = std::get_if<Text>(&value.Stored())) {
        if (*t) return out << '"' << **t << '"';
        return out << "<missing>";
    }
    return out << value.ToString(FormatProvider::Invariant());
}

// The default branch also serves codes cast from arbitrary bytes. The names appear in the JSON
// dump as well as in messages, so changing one changes the dump's output.
const char* TypeCodeName(TypeCode code) {
    switch (code) {
        case TypeCode::Boolean:
            return "Boolean";
        case TypeCode::Char:
            return "Char";
        case TypeCode::SByte:
            return "SByte";
        case TypeCode::Byte:
            return "Byte";
        case TypeCode::Int16:
            return "Int16";
        case TypeCode::UInt16:
            return "UInt16";
        case TypeCode::Int32:
            return "Int32";
        case TypeCode::UInt32:
            return "UInt32";
        case TypeCode::Int64:
            return "Int64";
        case TypeCode::UInt64:
            return "UInt64";
        case TypeCode::Single:
            return "Single";
        case TypeCode::Double:
            return "Double";
        case TypeCode::Decimal:
            return "Decimal";
        case TypeCode::DateTime:
            return "DateTime";
        case TypeCode::String:
            return "String";
        default:
            return "Unknown";
    }
}

// A 16-bit character needs at most three bytes: U+20AC becomes E2 82 AC. When it returns false,
// out is unchanged.
bool AppendUtf8(char16_t c, std::string& out) {
    if (IsSurrogate(c)) return false;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return true;
}

size_t DecodeUtf8Char(const uint8_t* b, size_t size, char16_t& out) {
    if (size == 0) return 0;
    // Tests the index before reading, so a sequence cut off at the end of the buffer is refused
    // and not read past.
    auto cont = [&](size_t i) { return i < size && (b[i] & 0xC0) == 0x80; };
    if (b[0] < 0x80) {
        out = b[0];
        return 1;
    }
    if ((b[0] & 0xE0) == 0xC0) {
        if (!cont(1)) return 0;
        char16_t c = static_cast<char16_t>(((b[0] & 0x1F) << 6) | (b[1] & 0x3F));
        if (c < 0x80) return 0;  // overlong
        out = c;
        return 2;
    }
    if ((b[0] & 0xF0) == 0xE0) {
        if (!cont(1) || !cont(2)) return 0;
        char16_t c = static_cast<char16_t>(((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F));
        // Refuses overlong forms such as E0 80 80, which decodes to 0, and encoded surrogates such
        // as ED A0 80, which decodes to 0xD800.
        if (c < 0x800 || IsSurrogate(c)) return 0;
        out = c;
        return 3;
    }
    // Stray continuation bytes and four-byte leads end here; a code point above U+FFFF would not
    // fit a char16_t.
    return 0;
}

}  // namespace Tavlin::Core::Storage
