/*
 * Turns numbers and other values into text, by standard letter formats, custom digit patterns or
 * composite strings with {index,width:format} items. Composite formatting parses each item and
 * hands its argument to appendValue, which writes null, bool, text and non-finite values itself
 * and sends the rest to standardFormat or customFormat. Both first reduce the number to a Decimal,
 * already rounded, and then lay out its digits with the separators and signs of a NumberFormat.
 * The append helpers therefore cut or pad with zeros and do no rounding of their own. Failures
 * return false with a message, and the public entry points drop the partial output.
 */
#include "core/util/Format.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/util/Number.h"
#include "core/util/Utf.h"

namespace hf {
namespace {

// Together with the two extra digits that P asks for, this bounds the fixed notation of a double:
// about 309 integer digits, a sign, a point and 101 decimals fit the 512-byte buffer.
constexpr int kMaxPrecision = 99;

// A decimal number as significant digits: value = 0.digits x 10^scale. No leading zeros, no
// trailing zeros; zero has no digits.
struct Decimal {
    // May stay true when the digits are empty, as with -0.0 or a value rounded to zero, so most
    // callers also test isZero() before writing a sign.
    bool negative = false;
    std::string digits;
    // Also the count of digits before the decimal point: 123.4 is "1234" with scale 3, and 0.05 is
    // "5" with scale -1.
    int scale = 0;

    bool isZero() const { return digits.empty(); }

    // Restores the invariant after digits were set or rounded. Dropping trailing zeros leaves the
    // scale alone, while each leading zero dropped lowers it by one: "00120" with scale 3 becomes
    // "12" with scale 1, still 1.2.
    void trim() {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        std::size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0') ++lead;
        digits.erase(0, lead);
        scale -= static_cast<int>(lead);
        // Zero needs one fixed scale, because the layout code reads the scale as the number of
        // integer digits.
        if (digits.empty()) scale = 0;
    }

    // Digit at a position counted from the first significant one; zeros outside.
    char at(int i) const { return (i >= 0 && i < static_cast<int>(digits.size())) ? digits[i] : '0'; }

    // Keeps `keep` leading digits, rounding half away from zero on the digits themselves.
    void roundTo(int keep) {
        // There is nothing to cut, and at() supplies any zeros wanted beyond the stored digits.
        if (keep >= static_cast<int>(digits.size())) return;
        // The rounding position lies to the left of a zero in front of the first digit, so the
        // value is less than half a unit: 0.04 rounded to whole numbers has keep -1 and becomes
        // zero.
        if (keep < 0) {
            digits.clear();
            scale = 0;
            return;
        }
        // With keep 0 this looks at the first digit, so 0.6 rounded to an integer can still become
        // 1 through the carry below.
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                // Each kept digit was a 9, or none was kept, so the number gains a place. Rounding
                // 9.96 to two digits turns "99" into "00", then "100" with scale 2, which trims to
                // "1", that is 10.
                digits.insert(digits.begin(), '1');
                ++scale;
            }
        }
        trim();
    }
};

// The scale is taken from the full digit count before trimming, so 1200 becomes "12" with scale 4.
// The buffer has room for the 20 digits of the largest 64-bit value.
Decimal fromUnsigned(std::uint64_t magnitude, bool negative) {
    Decimal d;
    d.negative = negative;
    char buf[24];
    char* end = std::to_chars(buf, buf + sizeof buf, magnitude).ptr;
    d.digits.assign(buf, static_cast<std::size_t>(end - buf));
    d.scale = static_cast<int>(d.digits.size());
    d.trim();
    return d;
}

// Parses to_chars output ("-12.34", "1.5e+07") into a Decimal.
Decimal fromCharsText(const char* p, const char* end) {
    Decimal d;
    if (p < end && *p == '-') {
        d.negative = true;
        ++p;
    }
    int pointAt = -1;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            // Remembers how many digits came before the point; the point itself is not stored.
            pointAt = static_cast<int>(d.digits.size());
        } else {
            d.digits.push_back(*p);
        }
    }
    int exp = 0;
    // from_chars does not accept a leading '+', so it is stepped over; a '-' is left for it to
    // read.
    if (p < end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
    // "1.5e+07" gives digits "15", one of them before the point, plus exponent 7: scale 8. Leading
    // zeros, as in "0.05", are still counted here and corrected by trim().
    d.scale = (pointAt < 0 ? static_cast<int>(d.digits.size()) : pointAt) + exp;
    d.trim();
    return d;
}

// Needs a finite value, since the letters of "inf" or "nan" would be taken as digits; appendValue
// filters those out first. to_chars rounds the exact binary value, so 2.675 to two decimals gives
// 2.67, the stored double being slightly less.
template <typename F>
Decimal fromFloatFixed(F v, int fractionDigits) {
    // Large enough for every double in fixed notation with the precision cap.
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, fractionDigits);
    return fromCharsText(buf, r.ptr);
}

// Scientific notation has one digit before the point, hence the precision of one less than the
// digits wanted. Callers must ask for at least one digit.
template <typename F>
Decimal fromFloatSignificant(F v, int significantDigits) {
    char buf[160];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, significantDigits - 1);
    return fromCharsText(buf, r.ptr);
}

// Without a precision, to_chars writes the fewest digits that read back as the same value of type
// F. Calling it with float matters: 0.1f gives "0.1", while the same value widened to double would
// show many more digits.
template <typename F>
Decimal fromFloatShortest(F v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    return fromCharsText(buf, r.ptr);
}

bool isIntegerKind(FormatArg::Kind k) {
    return k == FormatArg::Kind::Int || k == FormatArg::Kind::UInt;
}

Decimal integerDecimal(const FormatArg& a) {
    if (a.kind() == FormatArg::Kind::UInt) return fromUnsigned(a.uintValue(), false);
    const std::int64_t i = a.intValue();
    // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude does not
    // fit in the signed type.
    const std::uint64_t magnitude = i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
    return fromUnsigned(magnitude, i < 0);
}

// Exact digits for a fixed number of fraction digits.
Decimal fixedDecimal(const FormatArg& a, int fractionDigits) {
    // An integer has no fraction to round, and the zeros after the point come from at().
    if (isIntegerKind(a.kind())) return integerDecimal(a);
    if (a.kind() == FormatArg::Kind::Single)
        return fromFloatFixed(static_cast<float>(a.doubleValue()), fractionDigits);
    return fromFloatFixed(a.doubleValue(), fractionDigits);
}

Decimal significantDecimal(const FormatArg& a, int significantDigits) {
    if (isIntegerKind(a.kind())) {
        Decimal d = integerDecimal(a);
        // Integers are rounded here on their decimal digits, so 25 to one digit becomes 30;
        // floating values are rounded by to_chars instead.
        d.roundTo(significantDigits);
        return d;
    }
    if (a.kind() == FormatArg::Kind::Single) {
        return fromFloatSignificant(static_cast<float>(a.doubleValue()), significantDigits);
    }
    return fromFloatSignificant(a.doubleValue(), significantDigits);
}

Decimal shortestDecimal(const FormatArg& a) {
    if (isIntegerKind(a.kind())) return integerDecimal(a);
    if (a.kind() == FormatArg::Kind::Single) return fromFloatShortest(static_cast<float>(a.doubleValue()));
    return fromFloatShortest(a.doubleValue());
}

// Writes as many digits as the scale says, filling with zeros past the stored ones, so "12" with
// scale 4 gives 1200. A value below one gets a single 0.
void appendIntegerPart(std::string& out, const Decimal& d, bool grouped, const NumberFormat& nf) {
    if (d.scale <= 0) {
        out.push_back('0');
        return;
    }
    for (int i = 0; i < d.scale; ++i) {
        out.push_back(d.at(i));
        // Counts the digits still to come, so groups are formed from the right: in 1234567 the
        // separator follows the 1 and the 4.
        const int left = d.scale - 1 - i;
        if (grouped && left > 0 && left % 3 == 0) out += nf.groupSeparator;
    }
}

// Digits with `fraction` decimals, optionally grouped; no sign.
void appendFixed(std::string& out, const Decimal& d, int fraction, bool grouped, const NumberFormat& nf) {
    appendIntegerPart(out, d, grouped, nf);
    if (fraction > 0) {
        out += nf.decimalSeparator;
        // For a value such as 0.05 the scale is -1, so the first position asked for is -1 and at()
        // returns the zero after the point.
        for (int i = 0; i < fraction; ++i) out.push_back(d.at(d.scale + i));
    }
}

// Pads the exponent to at least minDigits and never cuts it: 7 with three digits gives 007. A
// minus sign is written whatever plusSign says.
void appendExponent(std::string& out, int exp, char letter, int minDigits, bool plusSign) {
    out.push_back(letter);
    if (exp < 0) {
        out.push_back('-');
    } else if (plusSign) {
        out.push_back('+');
    }
    const std::string digits = std::to_string(exp < 0 ? -exp : exp);
    for (int i = static_cast<int>(digits.size()); i < minDigits; ++i) out.push_back('0');
    out += digits;
}

// d.ddd x 10^exp with `fraction` digits after the point.
void appendScientific(std::string& out, const Decimal& d, int fraction, char letter, int minExpDigits,
                      const NumberFormat& nf) {
    out.push_back(d.at(0));
    if (fraction > 0) {
        out += nf.decimalSeparator;
        for (int i = 1; i <= fraction; ++i) out.push_back(d.at(i));
    }
    // The Decimal has its point before the first digit and the output has it after, so the
    // exponent is one less than the scale. Zero would give -1 and is set to 0.
    appendExponent(out, d.isZero() ? 0 : d.scale - 1, letter, minExpDigits, true);
}

// The general format: fixed while the exponent fits in `maxDigits`, else scientific.
void appendGeneral(std::string& out, const Decimal& d, int maxDigits, char letter, const NumberFormat& nf) {
    if (d.isZero()) {
        out.push_back('0');
        return;
    }
    const int n = static_cast<int>(d.digits.size());
    // A scale of -3 is 0.0001 and stays fixed, while 0.00001 has scale -4 and becomes 1E-05. At
    // the upper end, 123456 rounded to three digits has scale 6, above 3, and becomes 1.23E+05.
    if (d.scale > maxDigits || d.scale < -3) {
        appendScientific(out, d, n - 1, letter, 2, nf);
        return;
    }
    appendIntegerPart(out, d, false, nf);
    if (n > d.scale) {
        out += nf.decimalSeparator;
        // Starts at a negative position for small values, which yields the zeros after the point:
        // 0.001 has scale -2 and writes two zeros, then the 1.
        for (int i = d.scale; i < n; ++i) out.push_back(d.at(i));
    }
}

// Always returns false so that callers can report and leave in one statement; a null error pointer
// discards the message.
bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

void appendNonFinite(std::string& out, double v, const NumberFormat& nf) {
    if (std::isnan(v)) {
        out += "NaN";
    } else {
        if (v < 0) out += nf.negativeSign;
        out += "Infinity";
    }
}

bool isFloatKind(FormatArg::Kind k) {
    return k == FormatArg::Kind::Single || k == FormatArg::Kind::Double;
}

// Handles one-letter formats for finite numbers. A precision of -1 means none was given, and each
// letter then picks its own default. The case of the letter is kept for X, E and G, whose output
// follows it.
bool standardFormat(std::string& out, const FormatArg& a, char letter, int precision, const NumberFormat& nf,
                    std::string* error) {
    const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    const bool integer = isIntegerKind(a.kind());
    if (precision > kMaxPrecision)
        return fail(error, "format precision above " + std::to_string(kMaxPrecision));

    switch (upper) {
        case 'D': {
            if (!integer) return fail(error, "format D needs an integer");
            const Decimal d = integerDecimal(a);
            if (d.negative) out += nf.negativeSign;
            // Zero has scale 0 but prints one digit, so it counts as one when padding: 0 with D3
            // gives 000, and 42 with D5 gives 00042. The sign does not count.
            const int n = d.isZero() ? 1 : d.scale;
            for (int i = n; i < precision; ++i) out.push_back('0');
            appendIntegerPart(out, d, false, nf);
            return true;
        }
        case 'X': {
            if (!integer) return fail(error, "format X needs an integer");
            std::uint64_t bits =
                a.kind() == FormatArg::Kind::UInt ? a.uintValue() : static_cast<std::uint64_t>(a.intValue());
            // A negative value was widened to 64 bits by sign extension; the mask cuts it back to
            // its own width, so -1 of 32 bits gives eight F digits. The test for 64 avoids a shift
            // by the full width, which is undefined.
            if (a.bits() < 64) bits &= (std::uint64_t(1) << a.bits()) - 1;
            char buf[20];
            char* end = std::to_chars(buf, buf + sizeof buf, bits, 16).ptr;
            const int n = static_cast<int>(end - buf);
            for (int i = n; i < precision; ++i) out.push_back('0');
            for (char* p = buf; p < end; ++p) {
                // to_chars writes lower-case hex digits, so only the letters need raising when the
                // format letter is X.
                out.push_back((letter == 'X' && *p >= 'a') ? static_cast<char>(*p - 'a' + 'A') : *p);
            }
            return true;
        }
        case 'F':
        case 'N': {
            const int fraction = precision >= 0 ? precision : nf.numberDecimalDigits;
            const Decimal d = fixedDecimal(a, fraction);
            // A negative value that rounded to zero prints without a sign: -0.004 with F2 gives
            // 0.00.
            if (d.negative && !d.isZero()) out += nf.negativeSign;
            appendFixed(out, d, fraction, upper == 'N', nf);
            return true;
        }
        case 'P': {
            const int fraction = precision >= 0 ? precision : nf.percentDecimalDigits;
            // Two more decimals are rounded here because multiplying by 100 moves two of them
            // before the point: 0.1234 with P1 is rounded to 0.123 and then shown as 12.3.
            Decimal d = fixedDecimal(a, fraction + 2);
            // Zero must keep scale 0, or its integer part would print as two zeros.
            if (!d.isZero()) d.scale += 2;
            if (d.negative && !d.isZero()) out += nf.negativeSign;
            appendFixed(out, d, fraction, true, nf);
            out += ' ';
            out += nf.percentSymbol;
            return true;
        }
        case 'C': {
            const int fraction = precision >= 0 ? precision : nf.currencyDecimalDigits;
            const Decimal d = fixedDecimal(a, fraction);
            // Parentheses stand in for the negative sign, and are left out when the amount rounds
            // to zero.
            const bool negative = d.negative && !d.isZero();
            if (negative) out.push_back('(');
            out += nf.currencySymbol;
            appendFixed(out, d, fraction, true, nf);
            if (negative) out.push_back(')');
            return true;
        }
        case 'E': {
            const int fraction = precision >= 0 ? precision : 6;
            // One digit goes before the point, so E2 needs three significant digits.
            const Decimal d = significantDecimal(a, fraction + 1);
            if (d.negative && !d.isZero()) out += nf.negativeSign;
            appendScientific(out, d, fraction, letter, 3, nf);
            return true;
        }
        case 'G':
        case 'R': {
            const char expLetter = letter == 'g' ? 'e' : 'E';
            // R ignores its precision, and G0 behaves like G without one; both use the shortest
            // digits.
            if (upper == 'R' || precision <= 0) {
                const Decimal d = shortestDecimal(a);
                // There is no zero test here, unlike in the rounded branch, so the floating value
                // -0.0 prints as -0.
                if (d.negative) out += nf.negativeSign;
                const int floor = a.kind() == FormatArg::Kind::Single ? 7 : 15;
                const int digits = static_cast<int>(d.digits.size());
                // An integer has at most 20 digits, so the limit of 1000 keeps it out of
                // scientific notation. A floating value may need more than 7 or 15 digits to read
                // back, and the limit grows with them.
                appendGeneral(out, d, integer ? 1000 : (digits > floor ? digits : floor), expLetter, nf);
                return true;
            }
            const Decimal d = significantDecimal(a, precision);
            if (d.negative && !d.isZero()) out += nf.negativeSign;
            appendGeneral(out, d, precision, expLetter, nf);
            return true;
        }
        default:
            return fail(error, std::string("unknown number format ") + letter);
    }
}

// --- custom patterns -------------------------------------------------------------------------

struct Section {
    std::string_view text;
    int intPlaceholders = 0;
    // Integer digits to show at least, padded with leading zeros. It counts from the first '0'
    // placeholder to the last integer one, so "#00#" asks for three.
    int minIntDigits = 0;
    int fracPlaceholders = 0;
    // Position of the last '0' after the point; fraction digits up to there show even when they
    // are zero.
    int minFracDigits = 0;
    bool grouped = false;
    int scaleShift = 0;  // decimal digits to move the point by (percent, per mille, scaling commas)
    bool scientific = false;
};

// Calls f(kind, begin, length) over the tokens of a section: 'q' quoted or escaped literal,
// 'l' plain literal, and the pattern characters themselves otherwise.
template <typename F>
void walkSection(std::string_view s, F&& f) {
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            const std::size_t close = s.find(c, i + 1);
            // A quote that is never closed takes the rest of the section as literal text.
            const std::size_t end = close == std::string_view::npos ? s.size() : close;
            f('q', s.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? s.size() : close + 1;
        } else if (c == '\\') {
            if (i + 1 < s.size()) {
                std::size_t len;
                // The escape covers a whole code point, so a multi-byte character is not split. A
                // backslash at the very end yields no token.
                decodeUtf8(s.substr(i + 1), len);
                f('q', s.substr(i + 1, len));
                i += 1 + len;
            } else {
                i += 1;
            }
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size()) {
            std::size_t j = i + 1;
            if (s[j] == '+' || s[j] == '-') ++j;
            std::size_t k = j;
            while (k < s.size() && s[k] == '0') ++k;
            // An E counts as an exponent only with at least one '0' behind it, after an optional
            // sign; otherwise it is plain text and the following characters are read as usual.
            if (k > j) {
                f('E', s.substr(i, k - i));
                i = k;
            } else {
                f('l', s.substr(i, 1));
                i += 1;
            }
        } else if (s.substr(i, 3) == "\u2030") {
            f('m', s.substr(i, 3));
            i += 3;
        } else if (c == '0' || c == '#' || c == '.' || c == ',' || c == '%') {
            f(c, s.substr(i, 1));
            i += 1;
        } else {
            std::size_t len;
            decodeUtf8(s.substr(i), len);
            f('l', s.substr(i, len));
            i += len;
        }
    }
}

// First pass over a section: it collects counts and shifts before any output, since emitSection
// must know the number of placeholders to place the digits. For "#,##0.00" it finds four integer
// placeholders, one required, two fraction digits and grouping.
Section analyse(std::string_view text) {
    Section sec;
    sec.text = text;
    bool afterPoint = false;
    int pendingCommas = 0;
    int firstZero = -1;
    walkSection(text, [&](char kind, std::string_view) {
        switch (kind) {
            case '0':
            case '#':
                // Digits placed after the exponent are no longer placeholders, and emitSection
                // copies them as they stand.
                if (sec.scientific) break;
                if (!afterPoint) {
                    // A comma means grouping only when an integer placeholder stands on both sides
                    // of it. Commas with none after them, just before the point or at the end,
                    // scale instead.
                    if (pendingCommas > 0 && sec.intPlaceholders > 0) sec.grouped = true;
                    pendingCommas = 0;
                    if (kind == '0' && firstZero < 0) firstZero = sec.intPlaceholders;
                    ++sec.intPlaceholders;
                } else {
                    ++sec.fracPlaceholders;
                    if (kind == '0') sec.minFracDigits = sec.fracPlaceholders;
                }
                break;
            case ',':
                if (!afterPoint && sec.intPlaceholders > 0) ++pendingCommas;
                break;
            case '.':
                if (!afterPoint) {
                    afterPoint = true;
                    // Each such comma divides by a thousand: "0,," shifts the point by -6, so
                    // 12345678 prints as 12.
                    sec.scaleShift -= 3 * pendingCommas;
                    pendingCommas = 0;
                }
                break;
            case '%':
                sec.scaleShift += 2;
                break;
            case 'm':
                sec.scaleShift += 3;
                break;
            case 'E':
                sec.scientific = true;
                break;
            default:
                break;
        }
    });
    // Without a point, the trailing commas are still pending when the section ends.
    if (!afterPoint) sec.scaleShift -= 3 * pendingCommas;
    sec.minIntDigits = firstZero < 0 ? 0 : sec.intPlaceholders - firstZero;
    return sec;
}

// Splits on ';' outside quotes and escapes.
std::vector<std::string_view> splitSections(std::string_view format) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\') {
            // Skips the escaped character, so an escaped ';' or quote has no effect on the split.
            ++i;
        } else if (c == ';') {
            out.push_back(format.substr(start, i - start));
            start = i + 1;
            // At most three parts are made; whatever follows the second separator stays in the
            // third.
            if (out.size() == 2) break;
        }
    }
    // Runs for an empty format as well, so the result has at least one part. The parts are views
    // into the format and must not outlive it.
    out.push_back(format.substr(start));
    return out;
}

// Produces the digits a section will show, scaled and rounded, and sets exponent, which is 0 for a
// section without one.
Decimal customDigits(const FormatArg& a, const Section& sec, int& exponent) {
    // Floating values are first cut to 7 or 15 significant digits and then rounded in decimal, so
    // 2.675 with "0.00" gives 2.68, where F2 gives 2.67.
    Decimal d = isIntegerKind(a.kind()) ? integerDecimal(a)
                                        : significantDecimal(a, a.kind() == FormatArg::Kind::Single ? 7 : 15);
    if (!d.isZero()) d.scale += sec.scaleShift;
    exponent = 0;
    if (sec.scientific) {
        if (d.isZero()) return d;
        // Moves the point so that the integer placeholders are filled exactly: 12345 with
        // "0.00E+00" has scale 5, giving exponent 4 and the digits 1.23.
        exponent = d.scale - sec.intPlaceholders;
        d.scale = sec.intPlaceholders;
        d.roundTo(sec.intPlaceholders + sec.fracPlaceholders);
        // 9.996 with "0.00E+00" rounds up to 10, which has one integer digit too many, so the
        // surplus goes into the exponent: 1.00E+01.
        if (d.scale > sec.intPlaceholders) {  // rounding carried into a new digit
            exponent += d.scale - sec.intPlaceholders;
            d.scale = sec.intPlaceholders;
        }
        return d;
    }
    // The scale counts the integer digits, so this keeps those plus the fraction placeholders. It
    // can be negative for tiny values, which roundTo turns into zero.
    d.roundTo(d.scale + sec.fracPlaceholders);
    return d;
}

// Second pass over the section: walks the same tokens as analyse and fills in the digits. It
// writes no number sign, which is the job of customFormat.
void emitSection(std::string& out, const Section& sec, const Decimal& d, int exponent,
                 const NumberFormat& nf) {
    std::string intDigits;
    // A value below one has no integer digits here, so 0.5 with "#.##" prints .5, while "0.##"
    // pads it to 0.5.
    for (int i = 0; i < d.scale; ++i) intDigits.push_back(d.at(i));
    while (static_cast<int>(intDigits.size()) < sec.minIntDigits) intDigits.insert(intDigits.begin(), '0');
    const int nInt = static_cast<int>(intDigits.size());
    // Fraction digits shown: up to the last '0' placeholder, and further while significant ones remain.
    const int significantFraction = static_cast<int>(d.digits.size()) - d.scale;
    int fracShown = significantFraction > sec.minFracDigits ? significantFraction : sec.minFracDigits;
    // The digits were rounded to this many places, except that a shorter fraction simply ends
    // earlier: 1.5 with "0.0##" shows one decimal.
    if (fracShown > sec.fracPlaceholders) fracShown = sec.fracPlaceholders;

    auto emitIntDigit = [&](int index) {
        out.push_back(intDigits[index]);
        const int left = nInt - 1 - index;
        if (sec.grouped && left > 0 && left % 3 == 0) out += nf.groupSeparator;
    };

    int intSeen = 0, fracSeen = 0;
    bool afterPoint = false, pastExponent = false;
    walkSection(sec.text, [&](char kind, std::string_view token) {
        switch (kind) {
            case '0':
            case '#':
                if (pastExponent) {
                    out += token;
                } else if (!afterPoint) {
                    // Digits beyond the placeholders all go to the first one.
                    if (intSeen == 0) {
                        // 1234567 with four integer placeholders has three surplus digits; they
                        // are written before the first placeholder takes the 4.
                        for (int i = 0; i < nInt - sec.intPlaceholders; ++i) emitIntDigit(i);
                    }
                    // Lines the digits up with the placeholders from the right. For 5 in "#,##0"
                    // the first three indexes are negative and write nothing, and the last one
                    // writes the 5.
                    const int index = nInt - sec.intPlaceholders + intSeen;
                    if (index >= 0) emitIntDigit(index);
                    ++intSeen;
                } else {
                    // Placeholders past the shown digits write nothing, which is how '#' drops
                    // trailing zeros.
                    if (fracSeen < fracShown) out.push_back(d.at(d.scale + fracSeen));
                    ++fracSeen;
                }
                break;
            case '.':
                if (!afterPoint) {
                    afterPoint = true;
                    // Without integer placeholders the integer digits still show, before the point.
                    if (sec.intPlaceholders == 0) {
                        for (int i = 0; i < nInt; ++i) emitIntDigit(i);
                    }
                    // The separator goes with the fraction: 3 in "0.##" prints without a point.
                    if (fracShown > 0) out += nf.decimalSeparator;
                }
                break;
            case ',':
                break;
            case '%':
                out += nf.percentSymbol;
                break;
            case 'm':
                out += nf.perMilleSymbol;
                break;
            case 'E': {
                const std::size_t zeros = token.find('0');
                const bool plus = token.size() > 1 && token[1] == '+';
                // The number of zeros in the token is the least number of exponent digits, so
                // "E+000" asks for three. Without the '+', only negative exponents show a sign.
                appendExponent(out, exponent, token[0], static_cast<int>(token.size() - zeros), plus);
                pastExponent = true;
                break;
            }
            default:
                out += token;
                break;
        }
    });
}

// Picks a section: the first for positive values, the second for negative ones and the third for
// zero. Missing sections, and an empty second one, fall back to the first.
bool customFormat(std::string& out, const FormatArg& a, std::string_view format, const NumberFormat& nf) {
    const std::vector<std::string_view> parts = splitSections(format);
    const double value = isIntegerKind(a.kind()) ? 0.0 : a.doubleValue();
    const bool negative =
        a.kind() == FormatArg::Kind::Int ? a.intValue() < 0 : (isFloatKind(a.kind()) && value < 0);
    const bool zero = a.kind() == FormatArg::Kind::Int    ? a.intValue() == 0
                      : a.kind() == FormatArg::Kind::UInt ? a.uintValue() == 0
                                                          : value == 0;
    std::size_t index = 0;
    // An empty third section is used too, so the format "0;;" prints zero as no text at all.
    if (zero && parts.size() >= 3) {
        index = 2;
    } else if (negative && parts.size() >= 2 && !parts[1].empty()) {
        index = 1;
    }
    Section sec = analyse(parts[index]);
    int exponent;
    Decimal d = customDigits(a, sec, exponent);
    // A value may become zero only by rounding: 0.004 with "0.00;(0.00);none" switches to the
    // third section here and is worked out again with its layout.
    if (d.isZero() && index != 2 && parts.size() >= 3) {
        index = 2;
        sec = analyse(parts[index]);
        d = customDigits(a, sec, exponent);
    }
    // A negative section writes its own sign; a value rounded to zero shows none.
    if (negative && index == 0 && !d.isZero()) out += nf.negativeSign;
    emitSection(out, sec, d, exponent, nf);
    return true;
}

// Recognises one letter followed by digits only; anything else, such as "0.00" or "F2x", is a
// custom pattern. A lone unknown letter passes too and is rejected by standardFormat.
bool isStandardSpec(std::string_view f, char& letter, int& precision) {
    // A length of ten leaves at most nine digits, so the precision below cannot overflow an int.
    if (f.empty() || f.size() > 10) return false;
    const char c = f[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    precision = -1;
    if (f.size() > 1) {
        precision = 0;
        for (std::size_t i = 1; i < f.size(); ++i) {
            if (f[i] < '0' || f[i] > '9') return false;
            precision = precision * 10 + (f[i] - '0');
        }
    }
    letter = c;
    return true;
}

// Appends one value to out and may leave partial text there on failure, so callers restore it.
// Null writes nothing, and null, bool and text ignore the format.
bool appendValue(std::string& out, const FormatArg& a, std::string_view format, const NumberFormat& nf,
                 std::string* error) {
    switch (a.kind()) {
        case FormatArg::Kind::Null:
            return true;
        case FormatArg::Kind::Bool:
            out += a.intValue() ? "True" : "False";
            return true;
        case FormatArg::Kind::Text:
            out += a.text();
            return true;
        default:
            break;
    }
    // Must come before the formats are looked at, because the digit conversions only work on
    // finite numbers.
    if (isFloatKind(a.kind()) && !std::isfinite(a.doubleValue())) {
        appendNonFinite(out, a.doubleValue(), nf);
        return true;
    }
    char letter;
    int precision;
    if (format.empty()) return standardFormat(out, a, 'G', -1, nf, error);
    if (isStandardSpec(format, letter, precision))
        return standardFormat(out, a, letter, precision, nf, error);
    return customFormat(out, a, format, nf);
}

std::size_t codePointCount(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) {
        // UTF-8 continuation bytes have the top bits 10, so counting the other bytes counts code
        // points.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

// Built on the first call and shared afterwards; the reference stays valid until the program's
// static objects are destroyed.
const NumberFormat& NumberFormat::invariant() {
    static const NumberFormat nf;
    return nf;
}

FormatArg::FormatArg(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Null:
            break;
        case Variant::Kind::Bool:
            kind_ = Kind::Bool;
            i_ = v.asBool();
            break;
        case Variant::Kind::Int:
            kind_ = Kind::Int;
            i_ = v.asInt();
            break;
        case Variant::Kind::Double:
            // Keeping the single-precision mark makes a float print with float digits later,
            // although it is held as a double.
            kind_ = v.singlePrecision() ? Kind::Single : Kind::Double;
            d_ = v.asDouble();
            break;
        case Variant::Kind::String:
            kind_ = Kind::Text;
            s_ = v.asString();
            break;
        case Variant::Kind::List:
            kind_ = Kind::Text;
            // Containers are not expanded; they print as a fixed word.
            s_ = "(list)";
            break;
        case Variant::Kind::Dict:
            kind_ = Kind::Text;
            s_ = "(dictionary)";
            break;
    }
}

FormatResult formatValue(const FormatArg& value, std::string_view format, const NumberFormat& nf) {
    FormatResult r;
    r.ok = appendValue(r.text, value, format, nf, &r.error);
    if (!r.ok) r.text.clear();
    return r;
}

// Appends the expanded format to out. When it fails, out is cut back to its earlier length, so the
// caller's own text survives.
bool formatCompositeTo(std::string& out, std::string_view format, std::span<const FormatArg> args,
                       const NumberFormat& nf, std::string* error) {
    const std::size_t start = out.size();
    auto bad = [&](std::string message) {
        out.resize(start);
        return fail(error, std::move(message));
    };
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            return bad("unmatched '}' at " + std::to_string(i));
        }
        if (c != '{') {
            // Copies plain text in one run up to the next brace; c is not a brace, so each round
            // advances.
            const std::size_t next = format.find_first_of("{}", i);
            const std::size_t end = next == std::string_view::npos ? n : next;
            out.append(format.substr(i, end - i));
            i = end;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // {index[,alignment][:format]}
        const std::size_t itemStart = i;
        ++i;
        if (i >= n || format[i] < '0' || format[i] > '9')
            return bad("bad format item at " + std::to_string(itemStart));
        std::size_t index = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            index = index * 10 + static_cast<std::size_t>(format[i] - '0');
            // Checked after each digit, so a long run of digits stops well before the number could
            // overflow; the width below does the same.
            if (index >= 1'000'000) return bad("format item index too large");
            ++i;
        }
        while (i < n && format[i] == ' ') ++i;
        int width = 0;
        bool leftAlign = false;
        if (i < n && format[i] == ',') {
            ++i;
            while (i < n && format[i] == ' ') ++i;
            if (i < n && format[i] == '-') {
                leftAlign = true;
                ++i;
            }
            if (i >= n || format[i] < '0' || format[i] > '9')
                return bad("bad alignment at " + std::to_string(itemStart));
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                width = width * 10 + (format[i] - '0');
                if (width >= 1'000'000) return bad("format item width too large");
                ++i;
            }
            while (i < n && format[i] == ' ') ++i;
        }
        std::string_view itemFormat;
        if (i < n && format[i] == ':') {
            // The item format runs to the next brace of either kind, and an opening one then fails
            // as an unclosed item. So a pattern inside an item cannot contain braces.
            const std::size_t fmtStart = ++i;
            while (i < n && format[i] != '}' && format[i] != '{') ++i;
            itemFormat = format.substr(fmtStart, i - fmtStart);
        }
        if (i >= n || format[i] != '}') return bad("unclosed format item at " + std::to_string(itemStart));
        ++i;
        if (index >= args.size()) {
            return bad("format item {" + std::to_string(index) + "} has no argument (" +
                       std::to_string(args.size()) + " given)");
        }
        const std::size_t valueStart = out.size();
        std::string why;
        if (!appendValue(out, args[index], itemFormat, nf, &why)) return bad(why);
        // The width is measured in code points, not bytes, so accented text still lines up. Longer
        // values are not cut.
        const std::size_t length = codePointCount(std::string_view(out).substr(valueStart));
        if (static_cast<std::size_t>(width) > length) {
            const std::size_t pad = static_cast<std::size_t>(width) - length;
            if (leftAlign) {
                out.append(pad, ' ');
            } else {
                // Right alignment puts the spaces in front of the value just written: "{0,6:F1}"
                // with 2.5 gives three spaces and then 2.5.
                out.insert(valueStart, pad, ' ');
            }
        }
    }
    return true;
}

FormatResult formatComposite(std::string_view format, std::span<const FormatArg> args,
                             const NumberFormat& nf) {
    FormatResult r;
    // The text starts empty, so a failure leaves it empty again.
    r.ok = formatCompositeTo(r.text, format, args, nf, &r.error);
    return r;
}

}  // namespace hf
