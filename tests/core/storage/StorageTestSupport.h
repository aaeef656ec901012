/*
 * Makes storage tests repeatable and their results easy to compare. A predictable random source
 * and a fixed key give the same signed bytes on each run, spaced hex text becomes the bytes to
 * expect or to feed in, and a whole key space can be flattened into one string for a single
 * comparison.
 */
#pragma once
// Shared helpers of the storage tests: fixed salts, hex bytes and a log capture.
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/Crypto.h"
#include "core/storage/KeyValue.h"
#include "support/LogCapture.h"

namespace Tavlin::Core::Storage::Testing {

// Every salt is the same 8 bytes.
class FixedRandom final : public IRandomSource {
  public:
    explicit FixedRandom(std::vector<uint8_t> pattern = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})
        : m_pattern(std::move(pattern)) {}
    bool Fill(std::span<uint8_t> out) override {
        // A failing source leaves the output untouched, and stays failing until SetFailing(false).
        if (m_fail) return false;
        // The pattern repeats when more bytes are asked for: ten bytes from the default end in 11
        // 22. It must not be empty, as its size is the divisor.
        for (size_t i = 0; i < out.size(); ++i) out[i] = m_pattern[i % m_pattern.size()];
        return true;
    }
    void SetFailing(bool fail) { m_fail = fail; }

  private:
    std::vector<uint8_t> m_pattern;
    bool m_fail = false;
};

// "26 03 24" -> bytes.
inline std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> out;
    // Holds the first digit of a pair, or -1 between pairs.
    int high = -1;
    for (char c : text) {
        int v = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        // Other characters are skipped, even inside a pair, and a last digit without a partner is
        // dropped: "abc" gives the single byte AB.
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

inline std::vector<uint8_t> TestKey() {
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
}

// "a=Int32 1;l=[Int32 1, String \"x\"];d={n: Boolean True};" in key order.
inline std::string Describe(const KeyValueStorageCollection& space) {
    std::ostringstream out;
    for (const auto& [key, entry] : space) {
        out << key << '=';
        switch (entry->GetKind()) {
            case KeyValue::Kind::Single:
                // The kind decides the concrete class, which is what makes these static casts
                // valid.
                out << static_cast<const SingleValue&>(*entry).Get();
                break;
            case KeyValue::Kind::List: {
                out << '[';
                const char* sep = "";
                for (const Value& v : static_cast<const ListValue&>(*entry)) {
                    out << sep << v;
                    sep = ", ";
                }
                out << ']';
                break;
            }
            case KeyValue::Kind::Dictionary: {
                out << '{';
                const char* sep = "";
                for (const auto& [name, v] : static_cast<const DictionaryValue&>(*entry)) {
                    out << sep << name << ": " << v;
                    sep = ", ";
                }
                out << '}';
                break;
            }
        }
        out << ';';
    }
    return out.str();
}

}  // namespace Tavlin::Core::Storage::Testing
