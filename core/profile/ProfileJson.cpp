/*
 * Feeds the JSON parser's events to a builder that keeps a stack of open containers, and hands
 * back the finished table only when the whole text parsed. Writing goes the other way, through the
 * variant form and the shared serializer. The redaction half copies a variant dictionary, judging
 * each entry first by its key and then by its text; redactedForLog and redactValue call each other
 * to reach nested dictionaries.
 */
#include "core/profile/ProfileJson.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/util/Json.h"

namespace {

// Builds the table straight from the parser's events: objects become key tables, arrays lists,
// every number a 64-bit float.
class TableBuilder : public nlohmann::json_sax<nlohmann::json> {
  public:
    // Stays null until the root object has closed, so a half-built table is not handed out.
    std::shared_ptr<ProfileTable> result() { return done_ ? root_ : nullptr; }

    bool null() override { return add(ProfileValue()); }
    bool boolean(bool v) override { return add(ProfileValue(v)); }
    // Integers beyond 2^53 are rounded: 9007199254740993 is stored as 9007199254740992.
    bool number_integer(number_integer_t v) override { return add(ProfileValue(static_cast<double>(v))); }
    bool number_unsigned(number_unsigned_t v) override { return add(ProfileValue(static_cast<double>(v))); }
    bool number_float(number_float_t v, const string_t&) override { return add(ProfileValue(double(v))); }
    bool string(string_t& v) override { return add(ProfileValue(std::move(v))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override {
        // The root counts as a level, so 64 containers may be open at once and the 65th makes the
        // parse fail.
        if (int(stack_.size()) >= kMaxProfileDepth) return false;
        auto table = std::make_shared<ProfileTable>();
        if (stack_.empty()) {
            if (root_) return false;
            root_ = table;
        } else if (!add(ProfileValue(table))) {
            return false;
        }
        // The parent already holds this same table through its shared pointer, so entries added
        // through the frame appear there too.
        stack_.push_back(Frame{table, nullptr, {}});
        return true;
    }
    bool key(string_t& k) override {
        // Kept in the object's own frame until its value arrives; a nested object has another
        // frame and can't overwrite it. When a key repeats, the later value wins but keeps the
        // first one's position.
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return pop(); }

    bool start_array(std::size_t) override {
        // The root must be an object.
        if (stack_.empty() || int(stack_.size()) >= kMaxProfileDepth) return false;
        auto list = std::make_shared<ProfileList>();
        if (!add(ProfileValue(list))) return false;
        stack_.push_back(Frame{nullptr, list, {}});
        return true;
    }
    bool end_array() override { return pop(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    struct Frame {
        std::shared_ptr<ProfileTable> table;
        std::shared_ptr<ProfileList> list;
        std::string key;
    };

    bool add(ProfileValue v) {
        if (stack_.empty()) return false;  // a scalar root is not a table
        Frame& f = stack_.back();
        if (f.table) {
            f.table->set(f.key, std::move(v));
        } else {
            f.list->push_back(std::move(v));
        }
        return true;
    }
    bool pop() {
        stack_.pop_back();
        if (stack_.empty()) done_ = true;
        return true;
    }

    std::vector<Frame> stack_;
    std::shared_ptr<ProfileTable> root_;
    bool done_ = false;
};

bool keyNamesSecret(std::string_view key) {
    std::string lower(key);
    // The unsigned char parameter matters: tolower is undefined for negative char values, which
    // UTF-8 bytes can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "guid" || lower.ends_with("sessionid") || lower.ends_with("session_id")) return true;
    // The game's coins are "tokens" ("PERK_TOKENS", "PENDING_TOKENS", "TOKEN_DOUBLER"): counts, no
    // credentials (a text that looks like one is still caught by its form).
    if (lower.find("_tokens") != std::string::npos || lower == "token_doubler") return false;
    for (std::string_view word : {"token", "secret", "password", "auth"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

hf::Variant redactValue(std::string_view key, const hf::Variant& v) {
    static const hf::Variant kRedacted("<redacted>");
    // Tested before the containers, so a secret key hides a whole list or dictionary. Null stays
    // null and shows that nothing was stored.
    if (!v.isNull() && keyNamesSecret(key)) return kRedacted;
    if (const auto* s = v.getString(); s && looksLikeToken(*s)) return kRedacted;
    if (const auto* d = v.getDict()) return redactedForLog(*d);
    if (const auto* l = v.getList()) {
        hf::VariantList out;
        out.reserve(l->size());
        // List items have no key, so only their text or the keys inside them can mark them.
        for (const auto& item : *l) out.push_back(redactValue({}, item));
        return out;
    }
    return v;
}

}  // namespace

std::shared_ptr<ProfileTable> readProfileTable(std::string_view text) {
    TableBuilder builder;
    // The final true demands the end of the text after the object, so trailing characters fail the
    // parse.
    const bool ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true);
    return ok ? builder.result() : nullptr;
}

std::string writeProfileJson(const hf::Variant& value) {
    return Tavlin::Core::Json::Serialize(value);
}

std::string writeProfileTable(const ProfileTable& table) {
    return writeProfileJson(table.toVariant());
}

bool looksLikeToken(std::string_view text) {
    if (text.size() < 20) return false;
    bool letter = false, digit = false;
    for (unsigned char c : text) {
        if (std::isalpha(c)) {
            letter = true;
        } else if (std::isdigit(c)) {
            digit = true;
        } else if (c != '-' && c != '_' && c != '.' && c != '=' && c != '+' && c != '/') {
            return false;
        }
    }
    // A long number or a single long word is no token; a hyphenated UUID with both letters and
    // digits is.
    return letter && digit;
}

hf::VariantDict redactedForLog(const hf::VariantDict& table) {
    hf::VariantDict out;
    out.reserve(table.size());
    for (const auto& e : table) out.set(e.key, redactValue(e.key, e.value));
    return out;
}
