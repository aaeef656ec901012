/*
 * Turns text into a Variant tree and back. Reader makes one forward pass: nextToken classifies
 * what comes next, and parseByToken recurses through the object and array methods, which share a
 * cursor, a depth count and an abort flag. Writer walks the tree recursively and appends to the
 * caller's string, with the nesting level driving the indentation. A Reader or Writer serves a
 * single call, so no state carries over between calls. The public static functions are thin
 * wrappers around these two.
 */
#include "core/util/Json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/util/Number.h"
#include "core/util/Utf.h"
#include "engine/Log.h"

namespace Tavlin::Core {
namespace {

using hf::Variant;
using hf::VariantDict;
using hf::VariantList;
using TOKEN = Json::Parser::TOKEN;

// --- reading ---------------------------------------------------------------------------------

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Holds a cursor into the caller's text, which is not copied and must outlive the Reader. Reads
// stop at end_, so no terminating zero is needed.
class Reader {
  public:
    Reader(std::string_view text, bool everyNumberAsDouble)
        : p_(text.data()), end_(text.data() + text.size()), numbersAsDouble_(everyNumberAsDouble) {}

    Variant parse() {
        Variant v = parseByToken(nextToken());
        // Going too deep discards the whole result, including the outer levels that were already
        // read.
        return aborted_ ? Variant() : v;
    }

  private:
    // Byte length of the white space character at p_ (the Unicode space and line separators
    // count, as in the platform's white space test), or 0.
    std::size_t whitespaceAt(const char* p) const {
        const auto c = static_cast<unsigned char>(*p);
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        // 0xC2 is the lowest lead byte of a well-formed multi-byte sequence, so other ASCII and
        // continuation bytes leave here.
        if (c < 0xC2) return 0;
        const std::size_t left = static_cast<std::size_t>(end_ - p);
        // Missing bytes read as 0, which matches none of the cases below, so a sequence cut off at
        // the end of the text counts as no white space.
        const auto b1 = left > 1 ? static_cast<unsigned char>(p[1]) : 0;
        const auto b2 = left > 2 ? static_cast<unsigned char>(p[2]) : 0;
        if (c == 0xC2) return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;  // U+0085, U+00A0
        if (c == 0xE1) return (b1 == 0x9A && b2 == 0x80) ? 3 : 0;  // U+1680
        if (c == 0xE2) {
            // E2 80 80 to E2 80 8A are U+2000 to U+200A; A8, A9 and AF as the last byte are
            // U+2028, U+2029 and U+202F. The lower bound on b2 also turns away a missing byte.
            if (b1 == 0x80 && (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) && b2 >= 0x80) return 3;
            if (b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
            return 0;
        }
        if (c == 0xE3) return (b1 == 0x80 && b2 == 0x80) ? 3 : 0;  // U+3000
        return 0;
    }

    void skipWhitespace() {
        while (p_ < end_) {
            const std::size_t n = whitespaceAt(p_);
            if (n == 0) return;
            p_ += n;
        }
    }

    bool isWordBreak(const char* p) const {
        switch (*p) {
            case '{':
            case '}':
            case '[':
            case ']':
            case ',':
            case ':':
            case '"':
                return true;
            default:
                return whitespaceAt(p) != 0;
        }
    }

    std::string_view readWord() {
        const char* start = p_;
        while (p_ < end_ && !isWordBreak(p_)) ++p_;
        return std::string_view(start, static_cast<std::size_t>(p_ - start));
    }

    // Punctuation and words are consumed here, but for a string or number p_ stays on the first
    // character, because parseString and parseNumber need it. So a STRING or NUMBER token must be
    // handed to its parser before the next call.
    TOKEN nextToken() {
        skipWhitespace();
        if (p_ == end_) return TOKEN::NONE;
        switch (*p_) {
            case '{':
                ++p_;
                return TOKEN::CURLY_OPEN;
            case '}':
                ++p_;
                return TOKEN::CURLY_CLOSE;
            case '[':
                ++p_;
                return TOKEN::SQUARED_OPEN;
            case ']':
                ++p_;
                return TOKEN::SQUARED_CLOSE;
            case ',':
                ++p_;
                return TOKEN::COMMA;
            case ':':
                ++p_;
                return TOKEN::COLON;
            case '"':
                return TOKEN::STRING;
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                return TOKEN::NUMBER;
            default:
                break;
        }
        // Whole words are compared, so "trueish" is not true. An unknown word is used up and gives
        // NONE, the same token as the end of the text.
        const std::string_view word = readWord();
        if (word == "true") return TOKEN::TRUE;
        if (word == "false") return TOKEN::FALSE;
        if (word == "null") return TOKEN::NULL_;
        return TOKEN::NONE;
    }

    // Every token is consumed by the time this returns, so the loops always move on.
    Variant parseByToken(TOKEN token) {
        // The default case covers null but also stray closers, colons and commas, which read as
        // null. In {"a":,"b":1} the comma becomes the null value of "a" and reading goes on with
        // "b".
        switch (token) {
            case TOKEN::STRING:
                return Variant(parseString());
            case TOKEN::NUMBER:
                return parseNumber();
            case TOKEN::CURLY_OPEN:
                return parseObject();
            case TOKEN::SQUARED_OPEN:
                return parseArray();
            case TOKEN::TRUE:
                return Variant(true);
            case TOKEN::FALSE:
                return Variant(false);
            default:
                return Variant();
        }
    }

    // Objects and arrays share the depth count: 512 open levels pass and the 513th sets aborted_.
    // The flag is never cleared, and both loops test it, so the open levels unwind without reading
    // further.
    bool enter() {
        if (++depth_ > Json::Parser::kMaxDepth) aborted_ = true;
        return !aborted_;
    }

    Variant parseObject() {
        if (!enter()) return Variant();
        VariantDict table;
        // Stays null unless the closing brace is reached, so each early break drops the entries
        // gathered so far.
        Variant result;
        for (;;) {
            if (aborted_) break;
            const TOKEN token = nextToken();
            if (token == TOKEN::NONE) break;
            // Commas are skipped rather than required, so {"a":1 "b":2} and a trailing comma are
            // both accepted.
            if (token == TOKEN::COMMA) continue;
            if (token == TOKEN::CURLY_CLOSE) {
                result = Variant(std::move(table));
                break;
            }
            if (token != TOKEN::STRING) break;
            std::string key = parseString();
            if (nextToken() != TOKEN::COLON) break;
            Variant value = parseByToken(nextToken());
            table.set(std::move(key), std::move(value));
        }
        --depth_;
        return result;
    }

    Variant parseArray() {
        if (!enter()) return Variant();
        VariantList list;
        Variant result;
        for (;;) {
            if (aborted_) break;
            const TOKEN token = nextToken();
            if (token == TOKEN::NONE) break;
            if (token == TOKEN::COMMA) continue;
            if (token == TOKEN::SQUARED_CLOSE) {
                result = Variant(std::move(list));
                break;
            }
            // The token is already fetched, so it is passed on as it is. [1 2] gives two elements,
            // and a stray colon adds a null.
            list.push_back(parseByToken(token));
        }
        --depth_;
        return result;
    }

    // Four hex digits at p_, or -1 (nothing consumed then).
    int readHex4() {
        if (end_ - p_ < 4) return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(p_[i]);
            if (h < 0) return -1;
            // Most significant digit first: 00e9 runs through 0, 0, 14 and 14 * 16 + 9 = 233.
            v = v * 16 + h;
        }
        p_ += 4;
        return v;
    }

    // p_ is on the opening quote.
    std::string parseString() {
        ++p_;
        std::string s;
        while (p_ < end_) {
            // Plain ASCII is appended in whole runs; the scan stops at a quote, a backslash or a
            // byte from 0x80 up, each handled below.
            const char* run = p_;
            while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) < 0x80) ++p_;
            s.append(run, static_cast<std::size_t>(p_ - run));
            // Without a closing quote the text read so far is returned as the string.
            if (p_ == end_) break;
            const char c = *p_;
            if (c == '"') {
                ++p_;
                break;
            }
            if (c == '\\') {
                ++p_;
                if (p_ == end_) break;
                const char e = *p_++;
                switch (e) {
                    case '"':
                    case '\\':
                    case '/':
                        s.push_back(e);
                        break;
                    case 'b':
                        s.push_back('\b');
                        break;
                    case 'f':
                        s.push_back('\f');
                        break;
                    case 'n':
                        s.push_back('\n');
                        break;
                    case 'r':
                        s.push_back('\r');
                        break;
                    case 't':
                        s.push_back('\t');
                        break;
                    case 'u':
                        readEscapedCodeUnit(s);
                        break;
                    default:
                        break;  // an unknown escape gives nothing
                }
                continue;
            }
            // Non-ASCII: copy well-formed UTF-8, replace ill-formed bytes.
            std::size_t len;
            const char32_t cp =
                hf::decodeUtf8(std::string_view(p_, static_cast<std::size_t>(end_ - p_)), len);
            if (cp == hf::kReplacementCharacter) {
                hf::appendUtf8(s, cp);
            } else {
                s.append(p_, len);
            }
            p_ += len;
        }
        return s;
    }

    // After "\u": one UTF-16 code unit, joined with a following low surrogate escape. Unpaired
    // surrogates give U+FFFD; "\u" without four hex digits gives nothing.
    void readEscapedCodeUnit(std::string& s) {
        const int unit = readHex4();
        if (unit < 0) return;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                const char* save = p_;
                p_ += 2;
                const int low = readHex4();
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    hf::appendUtf8(s, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                    return;
                }
                p_ = save;
            }
            hf::appendUtf8(s, hf::kReplacementCharacter);
            return;
        }
        hf::appendUtf8(s, static_cast<char32_t>(unit));  // a lone low surrogate becomes U+FFFD
    }

    Variant parseNumber() {
        const std::string_view word = readWord();
        // The spelling decides the kind, not the value: 5 is an integer while 5.0 and 5e0 are
        // doubles.
        if (numbersAsDouble_ || word.find_first_of(".eE") != std::string_view::npos) {
            double d;
            return Variant(hf::parseDecimalWord(word, d) ? d : 0.0);
        }
        std::int64_t i;
        const auto r = std::from_chars(word.data(), word.data() + word.size(), i);
        // from_chars stops at the first character that doesn't fit, so the end check rejects words
        // such as 12ab, which then read as 0.
        if (r.ec == std::errc() && r.ptr == word.data() + word.size()) return Variant(i);
        // For an out-of-range number from_chars still reports where the digits end, so
        // 9223372036854775808, one above the largest 64-bit value, is read again as a double.
        if (r.ec == std::errc::result_out_of_range && r.ptr == word.data() + word.size()) {
            double d;
            if (hf::parseDecimalWord(word, d)) return Variant(d);
        }
        return Variant(std::int64_t{0});
    }

    const char* p_;
    const char* end_;
    bool numbersAsDouble_;
    int depth_ = 0;
    bool aborted_ = false;
};

// --- writing ---------------------------------------------------------------------------------

// Bytes copied as they are: printable ASCII except the quote and the backslash.
constexpr std::array<bool, 256> kPlainAscii = [] {
    std::array<bool, 256> t{};
    for (int c = 32; c <= 126; ++c) t[c] = true;
    t['"'] = t['\\'] = false;
    return t;
}();

// Without re-encoding everything but the quote, the backslash and the named controls is copied.
constexpr std::array<bool, 256> kPlainRaw = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x80; ++c) t[c] = true;
    // Bytes from 0x80 up stay false here too, so they leave the copying loop and ill-formed UTF-8
    // is still replaced.
    t['"'] = t['\\'] = t['\b'] = t['\f'] = t['\n'] = t['\r'] = t['\t'] = false;
    return t;
}();

// Appends to out_ and never clears it, so earlier content of the caller's buffer stays. value
// picks the method by kind, and object and array call back into it for their children.
class Writer {
  public:
    Writer(std::string& out, bool format, bool reencode) : out_(out), format_(format), reencode_(reencode) {}

    void value(const Variant& v) {
        switch (v.kind()) {
            case Variant::Kind::Null:
                out_ += "null";
                break;
            case Variant::Kind::String:
                string(v.asString());
                break;
            case Variant::Kind::Bool:
                out_ += v.asBool() ? "true" : "false";
                break;
            case Variant::Kind::List:
                array(v.asList());
                break;
            case Variant::Kind::Dict:
                object(v.asDict());
                break;
            case Variant::Kind::Int: {
                // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no
                // terminator, hence the length from the returned pointer.
                char buf[24];
                out_.append(
                    buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v.asInt()).ptr - buf));
                break;
            }
            case Variant::Kind::Double:
                number(v.asDouble(), v.singlePrecision());
                break;
        }
    }

  private:
    void newLine() {
        if (format_) out_.push_back('\n');
    }
    void indent() {
        if (format_) out_.append(static_cast<std::size_t>(level_), '\t');
    }

    void number(double d, bool single) {
        if (!std::isfinite(d)) {
            if (!loggedNonFinite_) {
                engine::Log::warning("JSON: a non-finite number was written as 0");
                loggedNonFinite_ = true;
            }
            out_.push_back('0');
            return;
        }
        char buf[hf::kRoundTripBufferSize];
        // A value marked as single precision is narrowed back first: 0.1f held as a double would
        // otherwise need the digits 0.10000000149011612 to round-trip.
        const std::size_t n =
            single ? hf::writeRoundTrip(buf, static_cast<float>(d)) : hf::writeRoundTrip(buf, d);
        out_.append(buf, n);
    }

    void escape(unsigned unit) {
        static constexpr char kHex[] = "0123456789abcdef";
        const char e[6] = {'\\',
                           'u',
                           kHex[(unit >> 12) & 0xF],
                           kHex[(unit >> 8) & 0xF],
                           kHex[(unit >> 4) & 0xF],
                           kHex[unit & 0xF]};
        out_.append(e, 6);
    }

    void string(std::string_view s) {
        const std::array<bool, 256>& plain = reencode_ ? kPlainAscii : kPlainRaw;
        out_.push_back('"');
        const char* p = s.data();
        const char* end = p + s.size();
        while (p < end) {
            const char* run = p;
            while (p < end && plain[static_cast<unsigned char>(*p)]) ++p;
            out_.append(run, static_cast<std::size_t>(p - run));
            if (p == end) break;
            const auto c = static_cast<unsigned char>(*p);
            switch (c) {
                case '"':
                    out_ += "\\\"";
                    ++p;
                    continue;
                case '\\':
                    out_ += "\\\\";
                    ++p;
                    continue;
                case '\b':
                    out_ += "\\b";
                    ++p;
                    continue;
                case '\f':
                    out_ += "\\f";
                    ++p;
                    continue;
                case '\n':
                    out_ += "\\n";
                    ++p;
                    continue;
                case '\r':
                    out_ += "\\r";
                    ++p;
                    continue;
                case '\t':
                    out_ += "\\t";
                    ++p;
                    continue;
                default:
                    break;
            }
            // kPlainRaw lets these bytes through in the run above, so this is reached only when
            // re-encoding.
            if (c < 0x80) {  // other controls and DEL
                escape(c);
                ++p;
                continue;
            }
            std::size_t len;
            const char32_t cp = hf::decodeUtf8(std::string_view(p, static_cast<std::size_t>(end - p)), len);
            if (!reencode_) {
                if (cp == hf::kReplacementCharacter) {
                    hf::appendUtf8(out_, cp);
                } else {
                    out_.append(p, len);
                }
            } else if (cp > 0xFFFF) {
                // Splits the 20 remaining bits into two halves of ten: for U+1F600 v is 0xF600,
                // giving 0xD83D and 0xDE00, the reverse of readEscapedCodeUnit.
                const char32_t v = cp - 0x10000;
                escape(0xD800 + (v >> 10));
                escape(0xDC00 + (v & 0x3FF));
            } else {
                escape(cp);
            }
            p += len;
        }
        out_.push_back('"');
    }

    void object(const VariantDict& d) {
        out_.push_back('{');
        newLine();
        ++level_;
        bool first = true;
        for (const VariantDict::Entry& e : d) {
            if (!first) {
                out_.push_back(',');
                newLine();
            }
            first = false;
            indent();
            string(e.key);
            out_.push_back(':');
            if (format_) out_.push_back(' ');
            value(e.value);
        }
        // The level drops before the closing brace is indented, so the brace lines up with the
        // line that opened the object. An empty object still gets both line breaks when
        // formatting.
        --level_;
        newLine();
        indent();
        out_.push_back('}');
    }

    void array(const VariantList& l) {
        // Unlike an object, an array starts on a line of its own: formatted {"a":[1]} has the
        // opening bracket below its key, indented one tab, and the 1 on the next line with two.
        // Without formatting, newLine and indent do nothing.
        newLine();
        indent();
        out_.push_back('[');
        newLine();
        ++level_;
        bool first = true;
        for (const Variant& v : l) {
            if (!first) {
                out_.push_back(',');
                newLine();
            }
            first = false;
            indent();
            value(v);
        }
        --level_;
        newLine();
        indent();
        out_.push_back(']');
    }

    std::string& out_;
    bool format_;
    bool reencode_;
    int level_ = 0;
    bool loggedNonFinite_ = false;
};

}  // namespace

hf::Variant Json::Parser::Parse(std::string_view text, bool everyNumberAsDouble) {
    return Reader(text, everyNumberAsDouble).parse();
}

void Json::Serializer::SerializeTo(std::string& out, const hf::Variant& value, bool applyFormatting,
                                   bool disableCharacterReEncoding) {
    // The parameter switches re-encoding off while Writer takes a flag that switches it on, hence
    // the negation.
    Writer(out, applyFormatting, !disableCharacterReEncoding).value(value);
}

std::string Json::Serializer::Serialize(const hf::Variant& value, bool applyFormatting,
                                        bool disableCharacterReEncoding) {
    std::string out;
    SerializeTo(out, value, applyFormatting, disableCharacterReEncoding);
    return out;
}

std::string Json::Serialize(const hf::Variant& value, bool applyFormatting, bool disableCharacterReEncoding) {
    return Serializer::Serialize(value, applyFormatting, disableCharacterReEncoding);
}

hf::Variant Json::Deserialize(std::string_view text) {
    return Parser::Parse(text);
}

hf::Variant Json::Deserialize(std::string_view text, bool everyNumberAsDouble) {
    return Parser::Parse(text, everyNumberAsDouble);
}

hf::Variant Json::Deserialize(const char* text) {
    // A string_view must not be built from a null pointer, so null is caught before the
    // conversion.
    if (text == nullptr) return hf::Variant();
    return Parser::Parse(text);
}

}  // namespace Tavlin::Core
