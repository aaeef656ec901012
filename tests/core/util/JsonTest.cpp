/*
 * Checks the JSON writer and reader from three directions. Tables pin exact text and values,
 * including how damaged input is read. TreeMaker builds random trees that are written and read
 * back, with asRead turning each tree into the form the reader is expected to give. Last, a folder
 * of JSON files is read and, for the well-formed ones, compared with what nlohmann's parser makes
 * of the same bytes, converted by fromReference. The corpus tests need REQUIRE_CORPUS to run
 * before corpus() lists the folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "core/util/Json.h"
#include "core/util/Number.h"
#include "core/util/Utf.h"
#include "support/LogCapture.h"

using hf::Variant;
using hf::VariantDict;
using hf::VariantList;
using Tavlin::Core::JSON;

namespace {

struct WriteCase {
    // Printed when a case fails, because many of the expected texts look alike.
    const char* name;
    Variant value;
    std::string expected;
};

TEST(JsonWriter, WritesCompactAsciiText) {
    const WriteCase cases[] = {
        {"dict in insertion order with escaped quote", Variant::dict({{"a", 1}, {"b", "x\""}}),
         R"({"a":1,"b":"x\""})"},
        {"null", Variant(), "null"},
        {"bools", Variant::list({true, false}), "[true,false]"},
        {"empty containers", Variant::list({Variant(VariantList{}), Variant(VariantDict{})}), "[[],{}]"},
        {"nested", Variant::dict({{"l", Variant::list({1, Variant::dict({{"k", nullptr}})})}}),
         R"({"l":[1,{"k":null}]})"},
        {"float half", Variant(0.5f), "0.5"},
        {"float without fraction", Variant(2.0f), "2"},
        {"float keeps its short text", Variant(0.1f), "0.1"},
        {"float widened to double", Variant(static_cast<double>(0.1f)), "0.10000000149011612"},
        {"double", Variant(0.1), "0.1"},
        {"double exponent form", Variant(1e15), "1E+15"},
        {"small double", Variant(1.5e-5), "1.5E-05"},
        {"negative zero", Variant(-0.0), "-0"},
        {"int64 extremes",
         Variant::list({std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}),
         "[-9223372036854775808,9223372036854775807]"},
        {"e acute", Variant("\xC3\xA9"), R"("\u00e9")"},
        {"single char", Variant('q'), R"("q")"},
        {"named controls", Variant("\b\f\n\r\t"), R"("\b\f\n\r\t")"},
        {"other controls and DEL", Variant(std::string("\x00\x0b\x1f\x7f", 4)),
         R"("\u0000\u000b\u001f\u007f")"},
        {"slash and backslash", Variant("/\\"), R"("/\\")"},
        {"euro sign", Variant("\xE2\x82\xAC"), R"("\u20ac")"},
        {"astral as surrogate pair", Variant("\xF0\x9F\x98\x80"), R"("\ud83d\ude00")"},
        {"ill-formed UTF-8",
         Variant("a\xFF"
                 "b"),
         R"("a\ufffdb")"},
        {"keys are escaped too", Variant::dict({{"\xC3\xA9", 1}}), R"({"\u00e9":1})"},
    };
    for (const WriteCase& c : cases) EXPECT_EQ(JSON::Serialise(c.value), c.expected) << c.name;
}

TEST(JsonWriter, WithoutReEncodingCopiesCharactersButStillEscapesTheNamedOnes) {
    // The length 10 is passed explicitly and must match the bytes: two for the accented letter,
    // one each for 0x01, the quote and the newline, four for the astral character and one for the
    // stray 0xFF.
    const Variant v(std::string("\xC3\xA9\x01\"\n\xF0\x9F\x98\x80\xFF", 10));
    // With the third argument true, the two valid multi-byte characters and even 0x01 are copied
    // as they are. The quote and newline are still escaped, and the stray 0xFF still turns into
    // U+FFFD, here as its three UTF-8 bytes.
    EXPECT_EQ(JSON::Serialise(v, false, true),
              std::string("\"\xC3\xA9\x01\\\"\\n\xF0\x9F\x98\x80\xEF\xBF\xBD\""));
}

TEST(JsonWriter, FormattingIndentsWithTabsAndPutsArraysOnTheirOwnLine) {
    const Variant v = Variant::dict({{"a", 1}, {"b", Variant::list({1, 2})}});
    // A list that is a dictionary value starts on a new line at the depth of its key, so the space
    // after the colon stays at the end of the line before it.
    EXPECT_EQ(JSON::Serialise(v, true), "{\n\t\"a\": 1,\n\t\"b\": \n\t[\n\t\t1,\n\t\t2\n\t]\n}");
    // An empty dictionary still gets both line breaks, with nothing between them.
    EXPECT_EQ(JSON::Serialise(Variant(VariantDict{}), true), "{\n\n}");
}

TEST(JsonWriter, NonFiniteNumbersAreWrittenAsZeroAndLoggedOncePerCall) {
    LogCapture log;
    // Mixes double and float values, so both kinds must go through the check for non-finite
    // numbers.
    const Variant v = Variant::list(
        {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<float>::infinity()});
    EXPECT_EQ(JSON::Serialise(v), "[0,0,0]");
    // Three bad values in one call give a single log line. The second call adds one more, so the
    // memory of having logged belongs to the call and not to the process.
    EXPECT_EQ(log.count(), 1u);
    JSON::Serialise(v);
    EXPECT_EQ(log.count(), 2u);
}

struct ReadCase {
    // Serves both as the input and as the label shown when a case fails.
    const char* text;
    Variant expected;
};

TEST(JsonReader, ReadsValuesAndNumbersByTheirWord) {
    const ReadCase cases[] = {
        {R"([1, 2.5, "x", true, null])", Variant::list({1, 2.5, "x", true, nullptr})},
        {R"({"a":1,"b":{"c":[false]}})",
         Variant::dict({{"a", 1}, {"b", Variant::dict({{"c", Variant::list({false})}})}})},
        {"1e5", Variant(1e5)},
        {"1E+15", Variant(1e15)},
        {"-2.5E-3", Variant(-2.5e-3)},
        {"-0", Variant(0)},
        {"007", Variant(7)},
        {"-9223372036854775808", Variant(std::numeric_limits<std::int64_t>::min())},
        {"12345678901234567890", Variant(12345678901234567890.0)},
        {"1.5abc", Variant(0.0)},
        {"12abc", Variant(0)},
        {"-", Variant(0)},
        {"1e999", Variant(std::numeric_limits<double>::infinity())},
        {"[-1e-999]", Variant::list({-0.0})},
        {" \t\r\n[1]", Variant::list({1})},
        {"\xC2\xA0\xE2\x80\xA8[1]", Variant::list({1})},  // Unicode blanks count as white space
    };
    for (const ReadCase& c : cases) EXPECT_EQ(JSON::Deserialise(c.text), c.expected) << c.text;
}

TEST(JsonReader, ReadsStringEscapes) {
    const ReadCase cases[] = {
        {R"("a\"b\\c\/d")", Variant("a\"b\\c/d")},
        {R"("\b\f\n\r\t")", Variant("\b\f\n\r\t")},
        {R"("\u00e9\u20AC")", Variant("\xC3\xA9\xE2\x82\xAC")},
        {R"("\ud83d\ude00")", Variant("\xF0\x9F\x98\x80")},
        {R"("\ud83dx")", Variant("\xEF\xBF\xBDx")},  // lone high surrogate
        {R"("\ude00")", Variant("\xEF\xBF\xBD")},    // lone low surrogate
        {R"("\ud83d\u0041")", Variant("\xEF\xBF\xBD"
                                      "A")},  // high surrogate then no low one
        {R"("a\qb")", Variant("ab")},         // unknown escape: both dropped
        {R"("a\u12g")", Variant("a12g")},     // \u without four hex digits gives nothing
        {R"("\u0000")", Variant(std::string(1, '\0'))},
        {"\"caf\xC3\xA9\"", Variant("caf\xC3\xA9")},
        {"\"a\xFF\"", Variant("a\xEF\xBF\xBD")},
        {R"("unterminated)", Variant("unterminated")},
    };
    for (const ReadCase& c : cases) EXPECT_EQ(JSON::Deserialise(c.text), c.expected) << c.text;
}

// Commas in a list act as mere separators, so missing, doubled and trailing ones change nothing:
// [,1,,2] and [1 2] both give 1 and 2. A stray } or : gives a null element instead. Dictionaries
// are stricter: a missing colon or a key without quotes turns the whole value into null. Once the
// outermost value is complete, the rest of the text is not looked at.
TEST(JsonReader, MalformedTextGivesNullOrNullInPlace) {
    const ReadCase cases[] = {
        {"", Variant()},
        {"   ", Variant()},
        {R"({"a" 1})", Variant()},
        {R"({1:2})", Variant()},
        {"[1", Variant()},
        {"tru", Variant()},
        {"[x]", Variant()},
        {"[[x],1]", Variant::list({nullptr})},  // the inner array is null, text after the outer one ignored
        {"[1,]", Variant::list({1})},
        {"[,1,,2]", Variant::list({1, 2})},
        {"[1 2]", Variant::list({1, 2})},
        {"[}]", Variant::list({nullptr})},
        {"[:]", Variant::list({nullptr})},
        {"[1] trailing", Variant::list({1})},
        {"true false", Variant(true)},
        {R"({"a":1,"b":2,"a":3})",
         Variant::dict({{"a", 3}, {"b", 2}})},  // the last value wins, first place kept
        {"\xEF\xBB\xBF[1]", Variant()},         // a byte-order mark is not white space
    };
    for (const ReadCase& c : cases) EXPECT_EQ(JSON::Deserialise(c.text), c.expected) << c.text;
}

TEST(JsonReader, CanReadEveryNumberAsADouble) {
    // The second argument true makes each number a double, so 7 is expected as 7.0 and the spoiled
    // word 7x as 0.0 rather than the integer 0.
    const Variant v = Tavlin::Core::Json::Deserialize(
        R"({"i":7,"d":0.5,"e":1E+15,"big":12345678901234567890,"bad":7x})", true);
    EXPECT_EQ(v, Variant::dict(
                     {{"i", 7.0}, {"d", 0.5}, {"e", 1e15}, {"big", 12345678901234567890.0}, {"bad", 0.0}}));
}

TEST(JsonReader, NullTextGivesNull) {
    // A null pointer gives the same result as empty text.
    EXPECT_TRUE(JSON::Deserialise(static_cast<const char*>(nullptr)).isNull());
}

TEST(JsonReader, NestingBeyondTheLimitGivesNull) {
    const int limit = Tavlin::Core::Json::Parser::kMaxDepth;
    // Exactly kMaxDepth nested lists must still be read. One level more makes the whole result
    // null, not just the innermost list.
    const std::string ok = std::string(limit, '[') + std::string(limit, ']');
    EXPECT_TRUE(JSON::Deserialise(ok).isList());
    const std::string deep = std::string(limit + 1, '[') + std::string(limit + 1, ']');
    EXPECT_TRUE(JSON::Deserialise(deep).isNull());
    // These unclosed texts would be malformed at any depth. Their length matters because a reader
    // that recursed for each bracket without a limit could exhaust the stack before it returned.
    EXPECT_TRUE(JSON::Deserialise(std::string(100000, '[')).isNull());
    EXPECT_TRUE(JSON::Deserialise("[" + std::string(100000, '{')).isNull());
}

// --- round trip over random trees ------------------------------------------------------------

class TreeMaker {
  public:
    // The choices all draw from this one generator, so a fixed seed lets a failing run be repeated
    // with the same build.
    explicit TreeMaker(std::uint64_t seed) : rng_(seed) {}

    Variant make(int depth) {
        // Kinds 5 and 6 are the containers. Below depth 3 only kinds 0 to 4 can be drawn, so
        // containers sit at depths 0 to 3, leaves at most at depth 4, and the recursion must end.
        const int kind = static_cast<int>(pick(depth > 3 ? 5 : 7));
        switch (kind) {
            case 0:
                return Variant();
            case 1:
                return Variant(pick(2) == 1);
            case 2:
                // Half of the integers span the full 64-bit range and the other half are small,
                // from -1000 to 999.
                return pick(2) ? Variant(static_cast<std::int64_t>(rng_()))
                               : Variant(static_cast<int>(pick(2000)) - 1000);
            case 3:
                return Variant(randomDouble());
            case 4:
                return Variant(randomText());
            case 5: {
                VariantList l;
                // The count is drawn once before the loop and lies between 0 and 5, so empty lists
                // occur as well.
                for (std::uint64_t i = 0, n = pick(6); i < n; ++i) l.push_back(make(depth + 1));
                return Variant(std::move(l));
            }
            default: {
                VariantDict d;
                for (std::uint64_t i = 0, n = pick(6); i < n; ++i) d.set(randomText(), make(depth + 1));
                return Variant(std::move(d));
            }
        }
    }

  private:
    // Gives 0 to n - 1, so n must not be 0. The slight bias of the remainder does not matter for
    // test data.
    std::uint64_t pick(std::uint64_t n) { return rng_() % n; }

    double randomDouble() {
        switch (pick(4)) {
            case 0:
                // Eighths from -12.5 to 12.375, which binary holds exactly. One in eight is whole,
                // such as 16 / 8 = 2, and is written without a fraction, which is the case asRead
                // has to handle.
                return static_cast<double>(static_cast<int>(pick(200)) - 100) / 8.0;
            case 1:
                // Values from 0 to just under 0.001, which bring in small numbers and their
                // exponent form.
                return static_cast<double>(pick(1000000)) * 1e-9;
            default: {
                double d;
                do {
                    // Random bits reach the whole range of doubles, including subnormal ones.
                    // Infinities and NaN are drawn again because the writer turns them into 0, so
                    // they could not be read back.
                    d = std::bit_cast<double>(rng_());
                } while (!std::isfinite(d));
                return d;
            }
        }
    }

    std::string randomText() {
        // Characters with special handling or at the edge of an encoding length, listed so that
        // they turn up often: a uniform draw over all code points would hardly ever hit a quote or
        // a backslash.
        static constexpr char32_t kSamples[] = {'a',    'Z',    '0',    ' ',     '"',     '\\',
                                                '/',    '\n',   '\t',   0x01,    0x7F,    0xE9,
                                                0x20AC, 0xFFFD, 0xFEFF, 0x1F600, 0x10FFFF};
        std::string s;
        for (std::uint64_t i = 0, n = pick(8); i < n; ++i) {
            char32_t cp;
            switch (pick(3)) {
                case 0:
                    cp = kSamples[pick(std::size(kSamples))];
                    break;
                case 1:
                    // Printable ASCII, from 0x20 to 0x7E.
                    cp = static_cast<char32_t>(0x20 + pick(0x5F));
                    break;
                default:
                    // Draws from all of Unicode but skips the surrogates 0xD800 to 0xDFFF. They
                    // have no valid UTF-8 form, so the text would not come back as it was written.
                    do {
                        cp = static_cast<char32_t>(pick(0x110000));
                    } while (cp >= 0xD800 && cp <= 0xDFFF);
            }
            hf::appendUtf8(s, cp);
        }
        return s;
    }

    std::mt19937_64 rng_;
};

// A double written without '.', 'e' or 'E' (a whole number) reads back as an integer.
Variant asRead(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Double: {
            // Must give the same digits as the writer, since the choice between integer and double
            // is made from this text. For example, 2.0 is written as 2 and expected back as the
            // integer 2, while 1e15 is written as 1E+15 and stays a double.
            const std::string text = hf::formatRoundTrip(v.asDouble());
            // The result is dereferenced unchecked. This relies on large whole numbers being
            // written with an exponent, so that digits without one fit 64 bits.
            if (text.find_first_of(".eE") == std::string::npos) return Variant(*hf::parseInt64(text));
            return Variant(v.asDouble());
        }
        case Variant::Kind::List: {
            VariantList l;
            for (const Variant& e : v.asList()) l.push_back(asRead(e));
            return Variant(std::move(l));
        }
        case Variant::Kind::Dict: {
            VariantDict d;
            for (const auto& e : v.asDict()) d.set(e.key, asRead(e.value));
            return Variant(std::move(d));
        }
        // The remaining kinds that TreeMaker produces are read back unchanged.
        default:
            return v;
    }
}

TEST(JsonRoundTrip, RandomTreesReadBackAsWritten) {
    TreeMaker maker(20240611);
    for (int i = 0; i < 400; ++i) {
        const Variant tree = maker.make(0);
        const std::string text = JSON::Serialise(tree);
        // Default output must stay within printable ASCII whatever the tree holds, so control
        // characters, DEL and all non-ASCII text have to be escaped.
        for (char c : text) ASSERT_TRUE(c >= 32 && c <= 126) << text;
        const Variant back = JSON::Deserialise(text);
        // Compared with asRead(tree) and not with the tree itself, because whole doubles come back
        // as integers.
        ASSERT_EQ(back, asRead(tree)) << text;
        // The change from double to integer must not show in the text: 2.0 and 2 are both written
        // as 2.
        ASSERT_EQ(JSON::Serialise(back), text);
        // Tabs, line breaks and unescaped characters may change the text but not the value read
        // from it.
        ASSERT_EQ(JSON::Deserialise(JSON::Serialise(tree, true)), back) << JSON::Serialise(tree, true);
        ASSERT_EQ(JSON::Deserialise(JSON::Serialise(tree, false, true)), back);
    }
}

// --- the public parsing test corpus ------------------------------------------------------------

std::string readFile(const std::filesystem::path& p) {
    // Binary mode keeps line endings and odd bytes as they are on disk. A file that cannot be
    // opened gives an empty string, not an error.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rebuilds the reference tree as a Variant so the two readers can be compared directly.
// ordered_json keeps the members in file order, as the dictionary under test does.
Variant fromReference(const nlohmann::ordered_json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return Variant();
        case nlohmann::json::value_t::boolean:
            return Variant(j.get<bool>());
        case nlohmann::json::value_t::number_integer:
            return Variant(j.get<std::int64_t>());
        // nlohmann gives non-negative integers this type. Those above the signed 64-bit maximum
        // become doubles, matching the reader's own fallback.
        case nlohmann::json::value_t::number_unsigned:
            return j.get<std::uint64_t>() >
                           static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                       ? Variant(static_cast<double>(j.get<std::uint64_t>()))
                       : Variant(static_cast<std::int64_t>(j.get<std::uint64_t>()));
        case nlohmann::json::value_t::number_float:
            return Variant(j.get<double>());
        case nlohmann::json::value_t::string:
            return Variant(j.get<std::string>());
        case nlohmann::json::value_t::array: {
            VariantList l;
            for (const auto& e : j) l.push_back(fromReference(e));
            return Variant(std::move(l));
        }
        case nlohmann::json::value_t::object: {
            VariantDict d;
            for (const auto& [k, v] : j.items()) d.set(k, fromReference(v));
            return Variant(std::move(d));
        }
        // Covers the binary and discarded types. JSON text does not produce the first, and the
        // caller rules out the second.
        default:
            return Variant();
    }
}

// The JSON test-suite folder: HF_JSON_CORPUS when set, else the shared test data beside the tree.
std::filesystem::path corpusFolder() {
    // An empty HF_JSON_CORPUS counts as not set.
    if (const char* set = std::getenv("HF_JSON_CORPUS"); set && *set) return set;
    // HF_TESTDATA_DIR has to be a string literal, since the path is joined to it at compile time.
    return HF_TESTDATA_DIR "/json-test-suite";
}

// Skips the calling test when there is no corpus (a plain clone); a folder named by
// HF_JSON_CORPUS must exist.
#define REQUIRE_CORPUS()                                                                                     \
    do {                                                                                                     \
        std::error_code ec_;                                                                                 \
        if (!std::filesystem::is_directory(corpusFolder(), ec_)) {                                           \
            const char* set_ = std::getenv("HF_JSON_CORPUS");                                                \
            ASSERT_FALSE(set_&&* set_) << "HF_JSON_CORPUS names no folder: " << corpusFolder();              \
            GTEST_SKIP() << "no JSON corpus at " << corpusFolder() << " (set HF_JSON_CORPUS to its folder)"; \
        }                                                                                                    \
    } while (false)

// Lists the .json files whose names start with the prefix; an empty prefix takes them all. The
// iterator throws when the folder does not exist, so REQUIRE_CORPUS has to come first.
std::vector<std::filesystem::path> corpus(std::string_view prefix) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(corpusFolder())) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".json")) files.push_back(e.path());
    }
    // Directory order is unspecified, so sorting keeps the order of failures the same between
    // machines.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(JsonCorpus, WellFormedFilesReadLikeAStrictReader) {
    // Has to stand in the test body itself: the skip and the assertion work by returning from the
    // function they are in.
    REQUIRE_CORPUS();
    const auto files = corpus("y_");
    // Without this, a folder holding no matching files would pass with nothing checked.
    ASSERT_FALSE(files.empty());
    for (const auto& f : files) {
        const std::string text = readFile(f);
        // The last argument turns exceptions off, so a file the reference refuses comes back as
        // discarded and is reported by name.
        const auto reference = nlohmann::ordered_json::parse(text, nullptr, false);
        ASSERT_FALSE(reference.is_discarded()) << f;
        EXPECT_EQ(JSON::Deserialise(text), fromReference(reference)) << f.filename();
    }
}

TEST(JsonCorpus, AnyFileReadsWithoutHarmAndWhatIsReadWritesStably) {
    REQUIRE_CORPUS();
    const auto files = corpus("");
    ASSERT_GT(files.size(), 300u);
    LogCapture quiet;  // non-finite numbers from the overflow files are logged
    for (const auto& f : files) {
        const Variant v = JSON::Deserialise(readFile(f));
        const std::string text = JSON::Serialise(v);
        // There is no reference here, as many files are malformed. What is required is that
        // writing settles after one pass: an infinity is written as 0, is read as 0 and stays 0.
        EXPECT_EQ(JSON::Serialise(JSON::Deserialise(text)), text) << f.filename();
    }
}

}  // namespace
