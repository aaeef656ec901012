/*
 * Fixes the exact text that number and composite formatting must produce, in the style of .NET
 * format strings. Tables pair a value and a format with the expected text and go through one
 * helper that also requires success. Single values come first, with standard letters, custom
 * patterns and culture symbols, and then composite strings that place such values in numbered
 * items. Failures are tested apart: they are reported in the result with an error text, not
 * thrown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/util/Format.h"

using hf::FormatArg;
using hf::formatComposite;
using hf::formatValue;

namespace {

struct ValueCase {
    FormatArg value;
    const char* format;
    const char* expected;
};

// Uses non-fatal checks and puts the format in the message, so one run shows all failing rows.
void expectAll(std::span<const ValueCase> cases) {
    for (const ValueCase& c : cases) {
        const hf::FormatResult r = formatValue(c.value, c.format);
        EXPECT_TRUE(r.ok) << c.format << ": " << r.error;
        EXPECT_EQ(r.text, c.expected) << "format \"" << c.format << "\"";
    }
}

TEST(FormatValue, StandardFormatsOfIntegers) {
    // The integer type matters for X: an int of -1 gives 8 digits, a 64-bit one gives 16. The
    // smallest int64 is included because its magnitude does not fit the same signed type, and the
    // largest uint64 because a double would lose its last digits.
    const ValueCase cases[] = {
        {1234567, "N0", "1,234,567"},
        {-1234, "N0", "-1,234"},
        {0, "N0", "0"},
        {1234, "N00", "1,234"},
        {1234, "N", "1,234.00"},
        {999, "N0", "999"},
        {5, "D2", "05"},
        {-5, "D3", "-005"},
        {123, "D", "123"},
        {std::numeric_limits<std::int64_t>::min(), "D", "-9223372036854775808"},
        {255, "X", "FF"},
        {255, "x4", "00ff"},
        {-1, "X", "FFFFFFFF"},
        {std::int64_t{-1}, "X", "FFFFFFFFFFFFFFFF"},
        {42, "", "42"},
        {42, "F2", "42.00"},
        {123456, "G2", "1.2E+05"},
        {1234, "E2", "1.23E+003"},
        {5, "P0", "500 %"},
        {1234, "C", "\u00a41,234.00"},
        {-1234, "C0", "(\u00a41,234)"},
        {std::uint64_t{18446744073709551615u}, "N0", "18,446,744,073,709,551,615"},
    };
    expectAll(cases);
}

TEST(FormatValue, StandardFormatsOfFloatingPoint) {
    // A float is written with its own shortest digits: 0.1f gives 0.1, where widening it to double
    // first would show extra digits. E writes at least three exponent digits and G at least two,
    // hence 1.235E+003 but 1.23E-05.
    const ValueCase cases[] = {
        {3.14159, "F2", "3.14"},
        {59.876, "F2", "59.88"},
        {1234.5678, "N2", "1,234.57"},
        {-1234.5678, "N1", "-1,234.6"},
        {-0.004, "F2", "0.00"},  // no sign on a value that rounds to zero
        {0.1, "", "0.1"},
        {1e15, "", "1E+15"},
        {0.1f, "", "0.1"},
        {0.1f, "R", "0.1"},
        {1.0 / 3, "R", "0.3333333333333333"},
        {0.25, "P1", "25.0 %"},
        {1234.56, "E3", "1.235E+003"},
        {0.0, "E2", "0.00E+000"},
        {12.345, "G3", "12.3"},
        {0.00001234, "G3", "1.23E-05"},
        {std::nan(""), "F2", "NaN"},
        {std::numeric_limits<double>::infinity(), "N0", "Infinity"},
        {-std::numeric_limits<double>::infinity(), "", "-Infinity"},
    };
    expectAll(cases);
    // Fixed notation of a large double writes all its integer digits.
    const hf::FormatResult big = formatValue(1e300, "F0");
    ASSERT_TRUE(big.ok);
    EXPECT_EQ(big.text.size(), 301u);
    // Only the length and the leading digits are checked, which leaves open how the digits beyond
    // a double's precision are written.
    EXPECT_EQ(big.text.substr(0, 17), "10000000000000000");
}

TEST(FormatValue, CustomPatterns) {
    // The double nearest 12.35 lies slightly below it, so rounding it directly would give 12.3;
    // cutting to fifteen digits first restores the tie. Commas after the last integer digit divide
    // by 1000 apiece: 1234567 with two becomes 1.23 and prints 1. Sections are chosen after
    // rounding, so -0.004 at two decimals takes the zero section, and a negative section prints no
    // minus of its own.
    const ValueCase cases[] = {
        {12.34, "0.0", "12.3"},
        {12.35, "0.0", "12.4"},  // fifteen significant digits first, then half away from zero
        {5.0, "0.0m/s", "5.0m/s"},
        {3, "0deaths", "3deaths"},
        {7, "0:", "7:"},
        {0.5, "0", "1"},
        {2.5, "0", "3"},
        {-1.5, "0", "-2"},
        {1234567, "#,##0", "1,234,567"},
        {12, "#,##0", "12"},
        {0, "#", ""},
        {0, "0.##", "0"},
        {1.5, "0.##", "1.5"},
        {1.0, "0.00", "1.00"},
        {0.5, "#.00", ".50"},
        {1.5, ".00", "1.50"},
        {1234567, "#,,", "1"},
        {1234567, "0,.0", "1234.6"},
        {0.256, "0%", "26%"},
        {1234, "00000", "01234"},
        {1234.5, "0.00E+00", "1.23E+03"},
        {0.00012, "0.0e0", "1.2e-4"},
        {-5, "0;(0)", "(5)"},
        {5, "0;(0);zero", "5"},
        {0, "0;(0);zero", "zero"},
        {-0.004, "0.00;(0.00);zero", "zero"},
        {-0.004, "0.00", "0.00"},
        {5, "'#'0", "#5"},
        {5, "\\#0", "#5"},
        {1234.5, "#,##0.0", "1,234.5"},
        {-1234.5, "#,##0.0", "-1,234.5"},
        {5, "ab", "ab"},  // letters without a standard meaning are literal
        {9.99, "0.0", "10.0"},
        {0.1f, "0.000000000", "0.100000000"},  // a float carries seven significant digits
    };
    expectAll(cases);
}

TEST(FormatValue, TextsBoolsAndNullIgnoreTheFormat) {
    // A Variant is formatted by what it holds, so a number inside one does obey D3.
    const ValueCase cases[] = {
        {"abc", "N0", "abc"},          {true, "", "True"},
        {false, "D2", "False"},        {nullptr, "F2", ""},
        {hf::Variant(7), "D3", "007"}, {hf::Variant::list({1}), "", "(list)"},
    };
    expectAll(cases);
}

TEST(FormatValue, InvalidStandardFormatsFail) {
    const struct {
        FormatArg value;
        const char* format;
    } cases[] = {{1.5, "D2"}, {1.5, "X"}, {5, "Z"}, {5, "Q1"}, {1.5, "F100"}};
    // D and X accept integers only, Z and Q are unknown letters, and the precision 100 is refused.
    // A single letter with optional digits is read as a standard format, so it fails here, while
    // "ab" above counts as literal text.
    for (const auto& c : cases) {
        const hf::FormatResult r = formatValue(c.value, c.format);
        EXPECT_FALSE(r.ok) << c.format;
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(r.text.empty());
    }
}

TEST(FormatValue, CultureSymbolsAreUsed) {
    hf::NumberFormat de;
    de.decimalSeparator = ",";
    de.groupSeparator = ".";
    EXPECT_EQ(formatValue(1234.5, "N1", de).text, "1.234,5");
    // The pattern keeps "." and "," as its own placeholders whatever the culture; the symbols are
    // swapped only in the output.
    EXPECT_EQ(formatValue(1234567, "#,##0.00", de).text, "1.234.567,00");
}

TEST(FormatComposite, FillsItemsInOrderWithAlignmentAndBraces) {
    EXPECT_EQ(formatComposite("{0}m", 5).text, "5m");
    EXPECT_EQ(formatComposite("{0:N0}m", 12345).text, "12,345m");
    EXPECT_EQ(formatComposite("{0:F2} FPS", 59.876).text, "59.88 FPS");
    // Doubled braces are taken first from the left: a literal brace, then the item, then a literal
    // closing brace.
    EXPECT_EQ(formatComposite("{{{0}}}", 5).text, "{5}");
    // A positive width pads on the left and a negative one on the right.
    EXPECT_EQ(formatComposite("{0,5}|{1,-5}|", 42, "ab").text, "   42|ab   |");
    // The two bytes are one character in UTF-8, so width 3 adds two spaces; counting bytes would
    // add one.
    EXPECT_EQ(formatComposite("{0,3}", "\xC3\xA9").text, "  \xC3\xA9");
    EXPECT_EQ(formatComposite("{1}{0}{1}", "a", "b").text, "bab");
    EXPECT_EQ(formatComposite("{0}?c={1}", "https://x.test/p", "c7").text, "https://x.test/p?c=c7");
    EXPECT_EQ(formatComposite("{0 , 4 :D2}", 7).text, "  07");
    EXPECT_EQ(formatComposite("no items").text, "no items");
}

TEST(FormatComposite, MalformedFormatsAndBadIndexesFail) {
    // With 1.5 as the sole argument, "{1}" is out of range and "{0:D2}" fails inside the item, so
    // errors of the value format must reach the caller. Spaces are allowed after the index but not
    // before it.
    const char* formats[] = {"{1}",  "{0",     "}",      "x}y",  "{a}",  "{-1}",
                             "{0,}", "{0:D2}", "{0:Z9}", "{ 0}", "{0:{}"};
    for (const char* f : formats) {
        const hf::FormatResult r = formatComposite(f, 1.5);
        EXPECT_FALSE(r.ok) << f;
        EXPECT_FALSE(r.error.empty()) << f;
    }
    EXPECT_NE(formatComposite("{2}", 1, 2).error.find("{2}"), std::string::npos);
}

TEST(FormatComposite, AFailureLeavesTheTargetAsItWas) {
    std::string out = "keep";
    const FormatArg args[] = {1};
    std::string error;
    // The failure comes at the second item, when "a1b" has already been worked out, so partial
    // output must not reach the target.
    EXPECT_FALSE(hf::formatCompositeTo(out, "a{0}b{1}", args, hf::NumberFormat::invariant(), &error));
    EXPECT_EQ(out, "keep");
    EXPECT_FALSE(error.empty());
}

}  // namespace
