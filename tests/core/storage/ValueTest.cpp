/*
 * Pins how a Value behaves as a tagged scalar: which kind it takes on, when it converts, when two
 * are equal and what text it gives. Conversions run from one table in which each row turns its
 * result back into text, so different target types share one comparison. As and the implicit
 * conversions may change the kind and throw on failure, while ToType hands out just what is
 * stored. The Decimal and DateTime tests cover the parsing and limits that those conversions rest
 * on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/storage/Value.h"

namespace Tavlin::Core::Storage {
namespace {

// Expected results are written as invariant text, so each result is wrapped in a Value again to be
// formatted. A uint8_t goes through std::to_string instead, and if constexpr keeps the Value
// branch from being compiled for it.
template <class T>
std::string Render(const T& v) {
    if constexpr (std::is_same_v<T, uint8_t>)
        return std::to_string(v);
    else
        return Value(v).ToString(FormatProvider::Invariant());
}

// The target type is hidden inside the function, which lets rows for different types sit in one
// array.
struct ConversionCase {
    const char* name;
    Value input;
    std::function<std::string(const Value&)> convert;
    const char* expected;  // nullptr: the conversion fails
};

template <class T>
std::function<std::string(const Value&)> To() {
    // An error from As passes through the std::function unchanged, so EXPECT_THROW can see its
    // type.
    return [](const Value& v) { return Render(v.As<T>()); };
}

// Doubles and decimals are rounded to the nearest integer, halves to the even one, and the range
// is checked afterwards. So 2147483647.5 becomes 2147483648 and no longer fits Int32, while
// -2147483648.5 rounds to the even -2147483648 and does. 2^63 is one above the largest Int64. NaN
// has no integer form but survives the step from Double to Single, where 1e300 is refused.
TEST(ValueConversion, FollowsTheGeneralScalarRules) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Text parsed as an integer may have spaces and a sign but no point, so "4.0" fails even
    // though it is whole. Boolean tests for nonzero without rounding first: 0.5 is true, though as
    // an integer it would be 0. A Char trades places with integers through its code, but not with
    // Double or Boolean. DateTime converts from text but not to or from Int64.
    const ConversionCase cases[] = {
        {"Int32 widens to Int64", Value(int32_t(5)), To<int64_t>(), "5"},
        {"Int64 2^40 does not fit Int32", Value(int64_t(1) << 40), To<int32_t>(), nullptr},
        {"Int64 max fits Int64", Value(std::numeric_limits<int64_t>::max()), To<int64_t>(),
         "9223372036854775807"},
        {"UInt64 max does not fit Int64", Value(std::numeric_limits<uint64_t>::max()), To<int64_t>(),
         nullptr},
        {"Int32 -1 does not fit UInt32", Value(int32_t(-1)), To<uint32_t>(), nullptr},
        {"Int32 255 fits Byte", Value(int32_t(255)), To<uint8_t>(), "255"},
        {"Int32 256 does not fit Byte", Value(int32_t(256)), To<uint8_t>(), nullptr},
        {"Int32 -129 does not fit SByte", Value(int32_t(-129)), To<int8_t>(), nullptr},
        {"text of digits parses", Value("42"), To<int32_t>(), "42"},
        {"text with sign and spaces parses", Value(" -7 "), To<int16_t>(), "-7"},
        {"text of letters fails", Value("abc"), To<int32_t>(), nullptr},
        {"text with a point is no integer", Value("4.0"), To<int32_t>(), nullptr},
        {"missing text fails", Value(Text()), To<int32_t>(), nullptr},
        {"2.5 rounds to even 2", Value(2.5), To<int32_t>(), "2"},
        {"3.5 rounds to even 4", Value(3.5), To<int32_t>(), "4"},
        {"-2.5 rounds to even -2", Value(-2.5), To<int32_t>(), "-2"},
        {"2.6 rounds to 3", Value(2.6), To<int32_t>(), "3"},
        {"2147483647.4 fits Int32", Value(2147483647.4), To<int32_t>(), "2147483647"},
        {"2147483647.5 rounds past Int32", Value(2147483647.5), To<int32_t>(), nullptr},
        {"-2147483648.5 rounds to Int32 min", Value(-2147483648.5), To<int32_t>(), "-2147483648"},
        {"2^63 does not fit Int64", Value(9223372036854775808.0), To<int64_t>(), nullptr},
        {"NaN is no integer", Value(nan), To<int32_t>(), nullptr},
        {"Double beyond Single fails", Value(1e300), To<float>(), nullptr},
        {"Double NaN stays NaN as Single", Value(nan), To<float>(), "NaN"},
        {"Decimal 2.5 rounds to even 2", Value(*Decimal::Parse("2.5")), To<int32_t>(), "2"},
        {"Decimal converts to Double", Value(*Decimal::Parse("-1.25")), To<double>(), "-1.25"},
        {"Double converts to Decimal", Value(0.1), To<Decimal>(), "0.1"},
        {"Int32 0 is false", Value(int32_t(0)), To<bool>(), "False"},
        {"Int32 -3 is true", Value(int32_t(-3)), To<bool>(), "True"},
        {"Double 0.5 is true", Value(0.5), To<bool>(), "True"},
        {"true is 1", Value(true), To<int32_t>(), "1"},
        {"false is 0.0", Value(false), To<double>(), "0"},
        {"text True in any case", Value("tRuE"), To<bool>(), "True"},
        {"text yes is no Boolean", Value("yes"), To<bool>(), nullptr},
        {"Char to Int32 is its code", Value(u'A'), To<int32_t>(), "65"},
        {"Int32 65 to Char", Value(int32_t(65)), To<char16_t>(), "A"},
        {"Int32 70000 is no Char", Value(int32_t(70000)), To<char16_t>(), nullptr},
        {"Char to Double has no meaning", Value(u'A'), To<double>(), nullptr},
        {"Double to Char has no meaning", Value(65.0), To<char16_t>(), nullptr},
        {"Char to Boolean has no meaning", Value(u'A'), To<bool>(), nullptr},
        {"one-character text to Char", Value("\xC3\xA9"), To<char16_t>(), "\xC3\xA9"},
        {"two-character text is no Char", Value("ab"), To<char16_t>(), nullptr},
        {"DateTime to Int64 has no meaning", Value(DateTime{1, DateTimeKind::Utc}), To<int64_t>(), nullptr},
        {"Int64 to DateTime has no meaning", Value(int64_t(1)), To<DateTime>(), nullptr},
        {"ISO text to DateTime", Value("2024-01-02T03:04:05"), To<DateTime>(), "01/02/2024 03:04:05"},
        {"invariant text to DateTime", Value("12/31/1999 23:59:59"), To<DateTime>(), "12/31/1999 23:59:59"},
        {"Int32 to text", Value(int32_t(42)), To<std::string>(), "42"},
        {"Double 0.1 to text", Value(0.1), To<std::string>(), "0.1"},
        {"Single 0.1 to text", Value(0.1f), To<std::string>(), "0.1"},
        {"Double 1e20 to text", Value(1e20), To<std::string>(), "1E+20"},
        {"text 1e3 to Double", Value("1e3"), To<double>(), "1000"},
        {"text Infinity to Double", Value("-Infinity"), To<double>(), "-Infinity"},
        {"text inf is no Double", Value("inf"), To<double>(), nullptr},
        {"Decimal keeps its scale as text", Value(*Decimal::Parse("1.50")), To<std::string>(), "1.50"},
        {"Boolean to text", Value(true), To<std::string>(), "True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No expected text means the conversion has to throw, not return a default.
        if (c.expected) {
            EXPECT_EQ(c.convert(c.input), c.expected);
        } else {
            EXPECT_THROW(c.convert(c.input), ValueConversionError);
        }
    }
}

TEST(ValueConversion, ImplicitConversionsConvertWhenTheKindDiffers) {
    // The declared type on the left picks the target, with no cast or method call in sight.
    int32_t fromInt64 = Value(int64_t(7));
    int64_t fromText = Value("123");
    std::string fromInt32 = Value(int32_t(42));
    double fromSingle = Value(0.5f);
    EXPECT_EQ(fromInt64, 7);
    EXPECT_EQ(fromText, 123);
    EXPECT_EQ(fromInt32, "42");
    EXPECT_EQ(fromSingle, 0.5);
    // The conversion happens in a declaration, so a lambda wraps it for the macro. The cast to
    // void keeps the unused variable from raising a warning.
    EXPECT_THROW(
        [] {
            int32_t tooBig = Value(int64_t(1) << 40);
            (void)tooBig;
        }(),
        ValueConversionError);
}

// The result is filled just when the requested type is the stored kind, so even the lossless step
// from Int32 to Int64 gives nothing. ToString without a format provider follows the same rule and
// is empty for 42, whereas the call with a provider in Render formats any kind.
TEST(ValueConversion, ToTypeNeverConverts) {
    Value i(int32_t(42));
    EXPECT_EQ(i.ToType<int32_t>(), 42);
    EXPECT_FALSE(i.ToType<int64_t>());
    EXPECT_FALSE(i.ToType<std::string>());
    EXPECT_FALSE(i.ToString());
    EXPECT_TRUE(i.ToType(TypeCode::Int32));
    EXPECT_FALSE(i.ToType(TypeCode::Int64));
    EXPECT_EQ(Value("x").ToString(), "x");
    // Missing text has no string to hand out, even when a string is what was asked for.
    EXPECT_FALSE(Value(Text()).ToType<std::string>());
}

TEST(ValueConstruction, EachKindSetsItsTypeCode) {
    // long and long long are distinct C++ types even where both have 64 bits, so each needs its
    // own row. The literal "s" matters as well: a pointer converts to bool by a built-in rule, and
    // it must still end up as String.
    const std::pair<Value, TypeCode> cases[] = {
        {Value(true), TypeCode::Boolean},
        {Value(u'x'), TypeCode::Char},
        {Value(int8_t(1)), TypeCode::SByte},
        {Value(int16_t(1)), TypeCode::Int16},
        {Value(uint16_t(1)), TypeCode::UInt16},
        {Value(1), TypeCode::Int32},
        {Value(1u), TypeCode::UInt32},
        {Value(1L), TypeCode::Int64},
        {Value(1LL), TypeCode::Int64},
        {Value(1ULL), TypeCode::UInt64},
        {Value(1.0f), TypeCode::Single},
        {Value(1.0), TypeCode::Double},
        {Value(Decimal()), TypeCode::Decimal},
        {Value(DateTime{}), TypeCode::DateTime},
        {Value("s"), TypeCode::String},
        {Value::Create(int16_t(3)), TypeCode::Int16},
        {Value::Create(std::string("s")), TypeCode::String},
    };
    for (const auto& [value, code] : cases) EXPECT_EQ(value.GetTypeCode(), code) << value;
}

TEST(ValueEquality, NeedsTheSameKindAndAnEqualScalar) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Value a, b;
        bool equal;
    };
    // Equality goes by value within one kind, not by stored bits: 1.0 equals 1.00, 0.0 equals
    // -0.0, and NaN equals itself, unlike with the == of double. Missing text differs from empty
    // text, and two dates with the same ticks differ if their kinds do.
    const Case cases[] = {
        {Value(5), Value(5), true},
        {Value(5), Value(int64_t(5)), false},
        {Value(5), Value("5"), false},
        {Value(nan), Value(nan), true},
        {Value(0.0), Value(-0.0), true},
        {Value(*Decimal::Parse("1.0")), Value(*Decimal::Parse("1.00")), true},
        {Value(*Decimal::Parse("-0")), Value(*Decimal::Parse("0.000")), true},
        {Value(*Decimal::Parse("1.5")), Value(*Decimal::Parse("-1.5")), false},
        {Value("a"), Value("a"), true},
        {Value(Text()), Value(Text()), true},
        {Value(Text()), Value(""), false},
        {Value(DateTime{5, DateTimeKind::Utc}), Value(DateTime{5, DateTimeKind::Local}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Equals(c.b), c.equal) << c.a << " vs " << c.b;
        if (c.equal) {
            // Equal values must hash alike, so the hash cannot be taken from raw bits: 1.0 and
            // 1.00 differ in their scale. Unequal values may share a hash, so nothing is asserted
            // for them.
            EXPECT_EQ(c.a.GetHashCode(), c.b.GetHashCode()) << c.a;
        }
    }
    EXPECT_TRUE(Value(5).Equals(5));
    // A bare scalar follows the same rule: its C++ type sets the kind, so the number 5 as Int64 is
    // not equal.
    EXPECT_FALSE(Value(5).Equals(int64_t(5)));
}

TEST(ValueEncodability, MissingTextAndHalfSurrogatesCannotBeJournaled) {
    EXPECT_TRUE(Value("").CanEncode());
    // U+FFFF is no assigned character but still has a UTF-8 form. Surrogates have none on their
    // own, and D800 and DFFF are the two ends of their range.
    EXPECT_TRUE(Value(u'\uFFFF').CanEncode());
    EXPECT_FALSE(Value(Text()).CanEncode());
    EXPECT_FALSE(Value(static_cast<const char*>(nullptr)).CanEncode());
    EXPECT_FALSE(Value(char16_t(0xD800)).CanEncode());
    EXPECT_FALSE(Value(char16_t(0xDFFF)).CanEncode());
}

TEST(DecimalText, ParsesAndFormatsWithScale) {
    // A Decimal is an integer of up to 96 bits with 0 to 28 decimals, and its largest value is
    // 79228162514264337593543950335. Digits beyond that are rounded, halves to even: a 5 in the
    // 29th place gives 0, a 15 ending there gives 2. With .46 the number keeps one decimal, as .5
    // lands exactly on the limit. With .56 one decimal would need ...336, so it drops to none and
    // rounds up to ...034.
    const std::pair<const char*, const char*> cases[] = {
        {"1.50", "1.50"},
        {"-0.001", "-0.001"},
        {"  +7  ", "7"},
        {"1e3", "1000"},
        {"1.5e-2", "0.015"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"79228162514264337593543950336", nullptr},
        {"0.12345678901234567890123456789", "0.1234567890123456789012345679"},
        {"0.00000000000000000000000000005", "0.0000000000000000000000000000"},
        {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
        {"7922816251426433759354395033.46", "7922816251426433759354395033.5"},
        {"7922816251426433759354395033.56", "7922816251426433759354395034"},
        {"abc", nullptr},
        {"1.2.3", nullptr},
        {"", nullptr},
    };
    for (const auto& [text, expected] : cases) {
        auto d = Decimal::Parse(text);
        if (expected) {
            ASSERT_TRUE(d) << text;
            EXPECT_EQ(d->ToString(), expected) << text;
        } else {
            EXPECT_FALSE(d) << text;
        }
    }
    // The result is the short decimal text of the double, not its long exact binary expansion.
    EXPECT_EQ(Decimal::FromDouble(0.1)->ToString(), "0.1");
    EXPECT_EQ(Decimal::FromDouble(-123.456)->ToString(), "-123.456");
    EXPECT_FALSE(Decimal::FromDouble(1e29));
    // The scale sits in the flags from bit 16 up, and 29 is one more than allowed. The next call
    // sets a flag bit that belongs to neither scale nor sign.
    EXPECT_FALSE(Decimal::FromBits(1, 0, 0, 29u << 16));
    EXPECT_FALSE(Decimal::FromBits(1, 0, 0, 1));
}

TEST(DateTimeText, KeepsTheCalendar) {
    auto leap = DateTime::FromParts(2024, 2, 29, 23, 59, 58);
    ASSERT_TRUE(leap);
    EXPECT_EQ(leap->ToString(), "02/29/2024 23:59:58");
    // Ticks count from the first day of year 1, so that date is 0, and the last tick of year 9999
    // is the upper limit.
    EXPECT_EQ(DateTime::FromParts(1, 1, 1)->ticks, 0);
    EXPECT_EQ(DateTime::FromParts(1970, 1, 1)->ticks, DateTime::UnixEpochTicks);
    EXPECT_EQ(DateTime::FromParts(9999, 12, 31, 23, 59, 59, DateTime::TicksPerSecond - 1)->ticks,
              DateTime::MaxTicks);
    EXPECT_FALSE(DateTime::FromParts(2023, 2, 29));
    EXPECT_FALSE(DateTime::FromParts(2024, 13, 1));
    auto utc = DateTime::Parse("2024-05-06T07:08:09.1234567Z");
    ASSERT_TRUE(utc);
    EXPECT_EQ(utc->kind, DateTimeKind::Utc);
    // A second has ten million ticks, so seven fraction digits are exactly the tick count:
    // .1234567 is 1234567.
    EXPECT_EQ(utc->ticks % DateTime::TicksPerSecond, 1234567);
    // The seconds may not be left out of the text.
    EXPECT_FALSE(DateTime::Parse("2024-05-06T07:08"));
}

}  // namespace
}  // namespace Tavlin::Core::Storage
