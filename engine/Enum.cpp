/*
 * Turns the text of an enum's enumerator list into a table of name and value entries, then answers
 * lookups by scanning those entries in declaration order.
 */
#include "engine/Enum.h"

#include <cassert>
#include <charconv>

namespace engine {
namespace {
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
}  // namespace

EnumTable::EnumTable(std::string_view declaration) {
    // Value for the next enumerator without an initializer: "A, B = 5, C" yields 0, 5 and 6.
    std::int64_t next = 0;
    while (!declaration.empty()) {
        auto comma = declaration.find(',');
        auto item = trim(declaration.substr(0, comma));
        declaration = comma == std::string_view::npos ? std::string_view{} : declaration.substr(comma + 1);
        // A trailing or doubled comma leaves an empty item, which adds no entry and uses up no
        // value.
        if (item.empty()) continue;
        auto eq = item.find('=');
        std::string_view nm = trim(item.substr(0, eq));
        if (eq != std::string_view::npos) {
            auto num = trim(item.substr(eq + 1));
            std::int64_t v = 0;
            int base = 10;
            if (num.size() > 2 && num[0] == '0' && (num[1] == 'x' || num[1] == 'X')) {
                // from_chars does not accept a 0x prefix even in base 16, so it is cut off here.
                base = 16;
                num.remove_prefix(2);
            }
            bool neg = !num.empty() && num.front() == '-';
            if (neg) num.remove_prefix(1);
            auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v, base);
            assert(ec == std::errc{} && "enum values must be integer literals");
            (void)p;
            next = neg ? -v : v;
        }
        // The name is copied because nm only views the caller's text.
        entries_.push_back({std::string(nm), next});
        ++next;
    }
}

const EnumTable::Entry* EnumTable::byValue(std::int64_t v) const {
    // When enumerators share a value, the one declared first is returned.
    for (const auto& e : entries_)
        if (e.value == v) return &e;
    return nullptr;
}

const EnumTable::Entry* EnumTable::byName(std::string_view n) const {
    for (const auto& e : entries_)
        if (e.name == n) return &e;
    return nullptr;
}

}  // namespace engine
