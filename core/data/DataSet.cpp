#include "core/data/DataSet.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/Log.h"

namespace {

// A node handle is one pointer: compared here, without a call into the parser.
static_assert(sizeof(pugi::xml_node) == sizeof(std::uintptr_t) &&
              std::is_trivially_copyable_v<pugi::xml_node>);
bool sameNode(const pugi::xml_node& a, const pugi::xml_node& b) {
    return std::bit_cast<std::uintptr_t>(a) == std::bit_cast<std::uintptr_t>(b);
}
static_assert(sizeof(pugi::xml_attribute) == sizeof(std::uintptr_t) &&
              std::is_trivially_copyable_v<pugi::xml_attribute>);
bool isNull(const pugi::xml_attribute& a) {
    return std::bit_cast<std::uintptr_t>(a) == 0;
}

// The attributes of the row being read, taken from the document as the reads go, so that each
// read compares names here and a row read in document order walks its attributes once.
struct RowIndex {
    static constexpr std::size_t kMax = 32;
    const DataSet* owner = nullptr;
    pugi::xml_node node;
    pugi::xml_attribute next;  // the first attribute not taken yet
    std::size_t size = 0;
    std::size_t cursor = 0;  // just after the last one found
    const char* names[kMax];
    const char* values[kMax];
    // Of the names found so far, keyOf(name), so that later reads pass them without reading
    // their text; 0 for a name not found yet.
    std::uint32_t keys[kMax];
};

// The length and the first and last letters of a name; 0 for the empty one.
std::uint32_t keyOf(std::string_view id) {
    if (id.empty()) return 0;
    return std::uint32_t(id.size()) << 16 | std::uint32_t(static_cast<unsigned char>(id.front())) << 8 |
           std::uint32_t(static_cast<unsigned char>(id.back()));
}
thread_local RowIndex t_row;

}  // namespace

DataSet::~DataSet() {
    if (t_row.owner == this) t_row.owner = nullptr;
}

void DataSet::Init(pugi::xml_node element) {
    if (t_row.owner == this) t_row.owner = nullptr;
    node = element;
    attr = element.attributes();
    cursor_ = pugi::xml_attribute();
    cursorOf_ = element;
    Init();
}

namespace {

// A name as pugixml wants it, terminated, without allocating for the usual short one.
class TerminatedName {
  public:
    explicit TerminatedName(std::string_view id) {
        if (id.size() < sizeof(small_)) {
            std::memcpy(small_, id.data(), id.size());
            small_[id.size()] = '\0';
        } else {
            large_.assign(id);
        }
    }
    const char* c_str() const { return large_.empty() ? small_ : large_.c_str(); }

  private:
    char small_[64];
    std::string large_;
};

// "<weapon id="pistol">", or "<weapon>" for a row without an id.
std::string rowName(const pugi::xml_node& node) {
    std::string s = "<" + std::string(node.name());
    if (const pugi::xml_attribute id = node.attribute("id")) s += " id=\"" + std::string(id.value()) + "\"";
    return s + ">";
}

bool nameIs(const char* name, std::string_view id) {
    for (char c : id)
        if (c == '\0' || *name++ != c) return false;
    return *name == '\0';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The usual integer text, an optional minus and up to nine digits, read in place; anything else
// (blanks, a plus, long numbers) through the general reader.
std::optional<std::int32_t> readInt32(const char* text) {
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    std::int32_t v = 0;
    int digits = 0;
    for (; isDigit(*p) && digits < 9; ++p, ++digits) v = v * 10 + (*p - '0');
    if (digits == 0 || *p != '\0') return hf::parseInt32(text);
    return negative ? -v : v;
}

// A plain decimal of up to seven digits ("12", "-0.25") read in place: the digits as a whole
// number over a power of ten, both exact in a float, so the one division rounds as the general
// reader does. Anything else (blanks, a plus, an exponent, more digits) through the general reader.
std::optional<float> readFloat(const char* text) {
    static constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    std::int32_t digits = 0, places = 0, count = 0;
    for (; isDigit(*p) && count < 8; ++p, ++count) digits = digits * 10 + (*p - '0');
    const bool whole = count > 0;
    if (*p == '.' && whole) {
        for (++p; isDigit(*p) && count < 8; ++p, ++count, ++places) digits = digits * 10 + (*p - '0');
        if (places == 0) count = 8;  // "3." is left to the general reader
    }
    if (!whole || count > 7 || *p != '\0') return hf::parseFloat(text);
    const float value = static_cast<float>(digits) / kPowersOfTen[places];
    return negative ? -value : value;
}

// "true" and "false" as they are usually written, else the general reader.
std::optional<bool> readBool(const char* text) {
    // Letter by letter: each test stops at the first difference, so none reads past the end.
    const auto is = [text](std::string_view word) {
        for (std::size_t i = 0; i < word.size(); ++i)
            if (text[i] != word[i]) return false;
        return text[word.size()] == '\0';
    };
    if (is("true")) return true;
    if (is("false")) return false;
    return hf::parseBool(text);
}

}  // namespace

// From just after the last attribute found, then from the first: rows mostly read in document
// order.
const char* DataSet::findAttribute(std::string_view ID) const {
    RowIndex& row = t_row;
    if (row.owner != this || !sameNode(row.node, node)) {
        row.owner = this;
        row.node = node;
        row.next = node.first_attribute();
        row.size = 0;
        row.cursor = 0;
    }
    const std::uint32_t key = keyOf(ID);
    const auto matches = [&row, key, ID](std::size_t i) {
        return (row.keys[i] == 0 || row.keys[i] == key) && nameIs(row.names[i], ID);
    };
    const auto found = [&row, key](std::size_t i) {
        row.keys[i] = key;
        row.cursor = i + 1;
        return row.values[i];
    };
    for (std::size_t i = row.cursor; i < row.size; ++i)
        if (matches(i)) return found(i);
    while (!isNull(row.next) && row.size < RowIndex::kMax) {
        const std::size_t i = row.size++;
        row.names[i] = row.next.name();
        row.values[i] = row.next.value();
        row.keys[i] = 0;
        row.next = row.next.next_attribute();
        if (nameIs(row.names[i], ID)) return found(i);
    }
    if (isNull(row.next)) {
        // Every attribute is taken: the ones before the cursor are left.
        for (std::size_t i = 0; i < row.cursor && i < row.size; ++i)
            if (matches(i)) return found(i);
        return nullptr;
    }
    // A row too long for the index: the parser's own search.
    if (!sameNode(cursorOf_, node)) {
        cursor_ = pugi::xml_attribute();
        cursorOf_ = node;
    }
    const TerminatedName name(ID);
    const pugi::xml_attribute a = node.attribute(name.c_str(), cursor_);
    return a ? a.value() : nullptr;
}

void DataSet::logNoAttribute(std::string_view ID) const {
    engine::Log::warning("[DataSet] the row " + rowName(node) + " has no attribute \"" + std::string(ID) +
                         "\"");
}

void DataSet::logNoMember(std::string_view ID, std::string_view text) const {
    engine::Log::error("[DataSet] the attribute \"" + std::string(ID) + "\" of the row " + rowName(node) +
                       " names no member: \"" + std::string(text) + "\"");
}

std::string DataSet::GetValue(std::string_view ID) const {
    const char* text = attributeText(ID);
    return text ? std::string(text) : std::string();
}

void DataSet::GetValue(std::string_view ID, std::string& out) const {
    out = GetValue(ID);
}

void DataSet::GetValue(std::string_view ID, int& out) const {
    const char* text = attributeText(ID);
    out = text ? readInt32(text).value_or(0) : 0;
}

void DataSet::GetValue(std::string_view ID, float& out) const {
    const char* text = attributeText(ID);
    const std::optional<float> f = text ? readFloat(text) : std::nullopt;
    // A number beyond the float range counts as one that does not parse.
    out = f && std::isfinite(*f) ? *f : 0.0f;
}

void DataSet::GetValue(std::string_view ID, bool& out) const {
    const char* text = attributeText(ID);
    out = text ? readBool(text).value_or(false) : false;
}

void DataSet::GetValue(std::string_view ID, std::vector<std::string>& list) const {
    // The texts are found first, so the list grows once.
    constexpr std::size_t kAtOnce = 16;
    const char* found[kAtOnce];
    // ID followed by the number, in place on the stack for the usual short ID.
    constexpr std::size_t kDigits = 12;
    char small[64];
    std::string large;
    char* name = small;
    if (ID.size() + kDigits > sizeof small) {
        large.resize(ID.size() + kDigits);
        name = large.data();
    }
    std::memcpy(name, ID.data(), ID.size());
    char* const number = name + ID.size();
    for (int i = 1;;) {
        std::size_t n = 0;
        const char* text = nullptr;
        for (; n < kAtOnce; ++n, ++i) {
            const char* end = std::to_chars(number, number + kDigits, i).ptr;
            text = findAttribute(std::string_view(name, static_cast<std::size_t>(end - name)));
            if (!text) break;
            found[n] = text;
        }
        list.reserve(list.size() + n);
        for (std::size_t k = 0; k < n; ++k) list.emplace_back(found[k]);
        if (!text) return;
    }
}

void DataSet::GetValue(std::string_view ID, engine::Color& out) const {
    const char* text = attributeText(ID);
    const auto bits = static_cast<std::uint32_t>(text ? readInt32(text).value_or(0) : 0);
    out = engine::Color{static_cast<float>(bits & 0xFFu) / 256.0f,
                        static_cast<float>((bits >> 8) & 0xFFu) / 256.0f,
                        static_cast<float>((bits >> 16) & 0xFFu) / 256.0f, 1.0f};
}
