#pragma once
// Composite formatting in the .NET manner: "{0}", "{1,-6}", "{0:N0}", "{0:F2}", custom number
// patterns such as "0.0m/s", and "{{" / "}}" for literal braces. Failures come back as a result.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/util/Variant.h"

namespace hf {

// The culture-dependent symbols; the default is the invariant culture.
struct NumberFormat {
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
    std::string negativeSign = "-";
    std::string percentSymbol = "%";
    std::string perMilleSymbol = "\u2030";
    std::string currencySymbol = "\u00a4";
    int numberDecimalDigits = 2;
    int currencyDecimalDigits = 2;
    int percentDecimalDigits = 2;

    static const NumberFormat& invariant();
};

// One argument of a composite format. Texts are referenced, not copied: the argument must not
// outlive what it was built from.
class FormatArg {
  public:
    enum class Kind { Null, Bool, Int, UInt, Single, Double, Text };

    FormatArg(std::nullptr_t) {}
    FormatArg(bool b) : kind_(Kind::Bool), i_(b) {}
    template <std::signed_integral I>
    requires(!std::same_as<I, char>) FormatArg(I i) : kind_(Kind::Int), i_(i), bits_(sizeof(I) * 8) {}
    template <std::unsigned_integral U>
    requires(!std::same_as<U, bool>) FormatArg(U u) : kind_(Kind::UInt), u_(u), bits_(sizeof(U) * 8) {}
    FormatArg(float f) : kind_(Kind::Single), d_(f) {}
    FormatArg(double d) : kind_(Kind::Double), d_(d) {}
    FormatArg(char c) = delete;  // ambiguous between a number and a text; pass a string
    FormatArg(const char* s) : kind_(Kind::Text), s_(s) {}
    FormatArg(std::string_view s) : kind_(Kind::Text), s_(s) {}
    FormatArg(const std::string& s) : kind_(Kind::Text), s_(s) {}
    // Lists and dictionaries show as "(list)" and "(dictionary)".
    FormatArg(const Variant& v);

    Kind kind() const { return kind_; }
    std::int64_t intValue() const { return i_; }
    std::uint64_t uintValue() const { return u_; }
    double doubleValue() const { return d_; }
    std::string_view text() const { return s_; }
    // Width of the integer type it came from, for hexadecimal output.
    int bits() const { return bits_; }

  private:
    Kind kind_ = Kind::Null;
    std::int64_t i_ = 0;
    std::uint64_t u_ = 0;
    double d_ = 0;
    std::string_view s_;
    int bits_ = 64;
};

struct FormatResult {
    bool ok = true;
    std::string text;
    std::string error;  // why formatting failed; empty on success
    explicit operator bool() const { return ok; }
};

// One value with a format: a standard number format ("N0", "F2", "D2", "X8", "E3", "P1", "G",
// "R", "C") or a custom pattern ("0.0", "#,##0", "0deaths", "0.00;(0.00);zero").
// An empty format is the value's default text. Texts, bools and null ignore the format.
FormatResult formatValue(const FormatArg& value, std::string_view format,
                         const NumberFormat& nf = NumberFormat::invariant());

// Appends the formatted text to `out`; on failure returns false with the reason in `error`
// (when given) and leaves `out` as it was.
bool formatCompositeTo(std::string& out, std::string_view format, std::span<const FormatArg> args,
                       const NumberFormat& nf = NumberFormat::invariant(), std::string* error = nullptr);

FormatResult formatComposite(std::string_view format, std::span<const FormatArg> args,
                             const NumberFormat& nf = NumberFormat::invariant());

template <typename... Args>
FormatResult formatComposite(std::string_view format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(nullptr)};
    return formatComposite(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

}  // namespace hf
