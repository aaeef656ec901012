/*
 * Replays a journal into an in-memory key space and prints the result as tagged JSON, with a
 * one-line summary on the second stream. storageDump settles the key, then checks that the file
 * opens, then replays, and judges how replay ended before it writes any entry. WriteEntry chooses
 * the JSON shape by kind and passes each scalar to WriteTagged, which uses WriteJsonString and
 * WriteJsonFloat. Characters outside printable ASCII are escaped, so the JSON is plain ASCII.
 */
#include "core/storage/StorageDump.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/storage/Journal.h"
#include "core/storage/KeyValue.h"
#include "core/storage/KeyValueStorage.h"

namespace Tavlin::Core::Storage {
namespace {

bool ParseHex(std::string_view hex, std::vector<uint8_t>& out) {
    if (hex.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        uint8_t byte = 0;
        auto res = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
        // The end pointer must be checked too: for "4g" the parser accepts 4 and stops at g
        // without an error.
        if (res.ec != std::errc() || res.ptr != hex.data() + i + 2) return false;
        out.push_back(byte);
    }
    return true;
}

// Next code point of UTF-8 text; an invalid sequence gives U+FFFD for its first byte.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    // char may be signed, so bytes are read as unsigned before the comparisons and masks below.
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t lead = b(i);
    size_t length = lead < 0x80             ? 1
                    : (lead & 0xE0) == 0xC0 ? 2
                    : (lead & 0xF0) == 0xE0 ? 3
                    : (lead & 0xF8) == 0xF0 ? 4
                                            : 0;
    if (length == 1) {
        ++i;
        return lead;
    }
    if (length == 0 || i + length > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The shift keeps the payload bits of the lead: for C3 A9, 0x7F >> 2 is 0x1F, which leaves 3,
    // and the loop makes (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Smallest code point that needs each length, indexed by length; C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return cp;
}

// Every character outside 32 to 126 as \u and four lower-case hexadecimal digits.
void WriteJsonString(std::ostream& out, std::string_view s) {
    out << '"';
    char buf[8];
    auto unit = [&](uint32_t u) {
        std::snprintf(buf, sizeof buf, "\\u%04x", u);
        out << buf;
    };
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = NextCodePoint(s, i);
        if (cp == '"' || cp == '\\') {
            out << '\\' << static_cast<char>(cp);
        } else if (cp >= 32 && cp <= 126) {
            out << static_cast<char>(cp);
        } else if (cp > 0xFFFF) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    out << '"';
}

template <class F>
void WriteJsonFloat(std::ostream& out, F v) {
    // JSON has no NaN or infinities: those are written as their text.
    if (!std::isfinite(v)) {
        WriteJsonString(out, Value(v).ToString(FormatProvider::Invariant()));
        return;
    }
    char buf[64];
    // to_chars gives the shortest digits that read back as the same F, whatever the locale or
    // stream settings.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.write(buf, res.ptr - buf);
}

void WriteTagged(std::ostream& out, const Value& value) {
    out << "{\"t\":\"" << TypeCodeName(value.GetTypeCode()) << "\",\"v\":";
    std::visit(
        [&](const auto& v) {
            using S = std::decay_t<decltype(v)>;
            // bool and char16_t are integral types too, so they must be tested before the integral
            // branch. That branch goes through to_string because a stream would print an int8_t as
            // a character.
            if constexpr (std::is_same_v<S, bool>)
                out << (v ? "true" : "false");
            else if constexpr (std::is_same_v<S, char16_t>)
                WriteJsonString(out, value.ToString(FormatProvider::Invariant()));
            else if constexpr (std::is_integral_v<S>)
                out << std::to_string(v);
            else if constexpr (std::is_floating_point_v<S>)
                WriteJsonFloat(out, v);
            else if constexpr (std::is_same_v<S, Decimal> || std::is_same_v<S, DateTime>)
                WriteJsonString(out, v.ToString());
            else if (v)
                WriteJsonString(out, *v);
            else
                out << "null";
        },
        value.Stored());
    out << '}';
}

void WriteEntry(std::ostream& out, const KeyValue& entry) {
    // The casts below rely on GetKind matching the real class of the entry.
    switch (entry.GetKind()) {
        case KeyValue::Kind::Single:
            WriteTagged(out, static_cast<const SingleValue&>(entry).Get());
            break;
        case KeyValue::Kind::List: {
            out << "{\"t\":\"List\",\"v\":[";
            bool first = true;
            for (const Value& v : static_cast<const ListValue&>(entry)) {
                if (!first) out << ',';
                first = false;
                WriteTagged(out, v);
            }
            out << "]}";
            break;
        }
        case KeyValue::Kind::Dictionary: {
            out << "{\"t\":\"Dictionary\",\"v\":{";
            bool first = true;
            for (const auto& [name, v] : static_cast<const DictionaryValue&>(entry)) {
                if (!first) out << ',';
                first = false;
                WriteJsonString(out, name);
                out << ':';
                WriteTagged(out, v);
            }
            out << "}}";
            break;
        }
    }
}

}  // namespace

int storageDump(const std::string& file, std::optional<std::string> keyHex, std::ostream& out,
                std::ostream& err) {
    std::vector<uint8_t> key;
    if (keyHex) {
        if (!ParseHex(*keyHex, key)) {
            err << "storage dump: --key-hex needs an even number of hexadecimal digits\n";
            return 2;
        }
    } else {
        key = KeyValueStorageConfig::DefaultSigningKey();
    }
    std::shared_ptr<IFileSystem> fs = engine::DefaultFileSystem();
    IoResult opened;
    // This open only tests the file, so that the I/O message can be reported before the journal is
    // built.
    if (!fs->OpenRead(file, opened)) {
        err << "storage dump: " << opened.message << '\n';
        return 2;
    }
    SystemTimeZone zone;
    // The journal is given raw pointers to fs and zone, which are declared earlier and so outlive
    // it.
    Journal journal(file, std::move(key), {fs.get(), SystemRandom().get(), &zone});
    // A key space without a journal: replaying it writes nothing.
    KeyValueStorageCollection space;
    ReplayReport report;
    {
        auto reader = journal.OpenRead();
        report = reader->ExecuteCommands(space);
    }
    // Unreadable counts as failure only when nothing verified; after three verified records it
    // falls through and those entries are printed.
    if (report.end == ReplayEnd::BadHeader || report.end == ReplayEnd::BadVersion ||
        report.end == ReplayEnd::NoFile ||
        (report.end == ReplayEnd::Unreadable && report.recordsVerified == 0)) {
        err << "storage dump: " << file << ": " << report.Describe() << '\n';
        return 2;
    }
    out << '{';
    bool first = true;
    for (const auto& [name, entry] : space) {
        if (!first) out << ',';
        first = false;
        WriteJsonString(out, name);
        out << ':';
        WriteEntry(out, *entry);
    }
    out << "}\n";
    // The summary goes to err so that out holds nothing but the JSON object.
    err << "records verified: " << report.recordsVerified << ", bytes skipped: " << report.bytesSkipped
        << ", replay ended: " << report.Describe() << '\n';
    // What verified is shown; a file that did not verify to its end is no success.
    return report.ReadToEnd() ? 0 : 1;
}

}  // namespace Tavlin::Core::Storage
