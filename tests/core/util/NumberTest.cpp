/*
 * Checks text-to-number parsing and round-trip formatting against fixed tables, then feeds
 * formatted random values back through the parsers. The parsers return an optional, so rejected
 * text shows up as nullopt and cannot be confused with a parsed zero. The tables pin individual
 * spellings and limits, while the random test reaches bit patterns that no table lists.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "core/util/Number.h"

namespace {

// Whitespace around the number is accepted, tab and newline included, and so is one sign, but not
// a space after the sign. 2147483648 is one past the int32 maximum and must give nullopt instead
// of wrapping, while -2147483648 still fits.
TEST(Number, ParsesIntegers) {
    const struct {
        const char* text;
        std::optional<std::int32_t> expected;
    } cases[] = {
        {"42", 42},         {" -7 ", -7},
        {"+3", 3},          {"2147483647", 2147483647},
        {"2147483648", {}}, {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"1.0", {}},        {"", {}},
        {"12a", {}},        {"- 1", {}},
        {"0x10", {}},       {"--1", {}},
        {"\t9\n", 9},
    };
    for (const auto& c : cases) EXPECT_EQ(hf::parseInt32(c.text), c.expected) << c.text;
    EXPECT_EQ(hf::parseInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(hf::parseInt64("9223372036854775808"), std::nullopt);
}

// Out-of-range decimals are not rejected as integers are: 1e400 becomes infinity and 1e-400
// becomes zero. The words inf and nan are refused all the same, and so are hex floats and a comma
// as decimal separator.
TEST(Number, ParsesDecimals) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"1.5", 1.5},       {" -2.5e3 ", -2500.0},
        {".5", 0.5},        {"5.", 5.0},
        {"+1E2", 100.0},    {"1e400", inf},
        {"-1e400", -inf},   {"1e-400", 0.0},
        {"0.1", 0.1},       {"abc", {}},
        {"1e", {}},         {"inf", {}},
        {"nan", {}},        {"1,5", {}},
        {"+-1", {}},        {"0x1p3", {}},
        {"", {}},           {".", {}},
        {"5e-324", 5e-324},
    };
    for (const auto& c : cases) EXPECT_EQ(hf::parseDouble(c.text), c.expected) << c.text;
    EXPECT_EQ(hf::parseFloat("3.4028235e38"), std::numeric_limits<float>::max());
    EXPECT_EQ(hf::parseFloat("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(hf::parseFloat("0.1"), 0.1f);
}

TEST(Number, ParsesBooleansInAnyCase) {
    EXPECT_EQ(hf::parseBool("True"), true);
    EXPECT_EQ(hf::parseBool(" false "), false);
    EXPECT_EQ(hf::parseBool("TRUE"), true);
    EXPECT_EQ(hf::parseBool("yes"), std::nullopt);
    EXPECT_EQ(hf::parseBool("1"), std::nullopt);
}

// Size alone does not pick the form: 1e15 is written 1E+15, yet 1234567890123456 has the same
// magnitude and stays plain because it needs all sixteen digits. Exponents carry a sign and at
// least two digits, as in 1E-05.
TEST(Number, RoundTripTextSwitchesToExponentFormOutsideItsRange) {
    const struct {
        double value;
        const char* expected;
    } doubles[] = {
        {0, "0"},
        {-0.0, "-0"},
        {1, "1"},
        {-60, "-60"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {1234567890123456.0, "1234567890123456"},
        {1.2345678901234568e20, "1.2345678901234568E+20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {1e100, "1E+100"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {5e-324, "5E-324"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {std::nan(""), "NaN"},
    };
    for (const auto& c : doubles) EXPECT_EQ(hf::formatRoundTrip(c.value), c.expected) << c.expected;
    // Floats switch earlier than doubles: 1e7f already takes the exponent form, while 16777216
    // stays plain.
    const struct {
        float value;
        const char* expected;
    } floats[] = {
        {0.1f, "0.1"},
        {2.0f, "2"},
        {1234567.0f, "1234567"},
        {1e7f, "1E+07"},
        {16777216.0f, "16777216"},
        {std::numeric_limits<float>::max(), "3.4028235E+38"},
        {1e-5f, "1E-05"},
    };
    for (const auto& c : floats) EXPECT_EQ(hf::formatRoundTrip(c.value), c.expected) << c.expected;
}

TEST(Number, RoundTripTextReadsBackToTheSameBits) {
    // The fixed seed makes each run draw the same values, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const double d = std::bit_cast<double>(rng());
        // Infinities and NaNs are skipped, and with them this round's float draw.
        if (!std::isfinite(d)) continue;
        const std::optional<double> back = hf::parseDouble(hf::formatRoundTrip(d));
        ASSERT_TRUE(back.has_value()) << hf::formatRoundTrip(d);
        // Comparing bits also tells -0 from 0, which == would treat as equal.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(d))
            << hf::formatRoundTrip(d);
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (!std::isfinite(f)) continue;
        const std::optional<float> fb = hf::parseFloat(hf::formatRoundTrip(f));
        ASSERT_TRUE(fb.has_value());
        ASSERT_EQ(std::bit_cast<std::uint32_t>(*fb), std::bit_cast<std::uint32_t>(f))
            << hf::formatRoundTrip(f);
    }
}

}  // namespace
