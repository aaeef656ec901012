/*
 * Implements the profile's value type and its insertion-ordered table. A value is a variant whose
 * containers sit behind shared pointers; conversion and comparison follow those pointers and
 * recurse through nested tables and lists. The table keeps its pairs in a vector and a hash index
 * from key to vector position, and each change must keep the two in step.
 */
#include "core/profile/ProfileTable.h"

#include <cmath>

#include "core/profile/ProfileJson.h"
#include "core/util/Number.h"

// A null pointer leaves the value as Null instead of a Table holding nothing. The same holds for
// the other pointer constructors, and toVariant and operator== rely on it when they dereference
// without a check.
ProfileValue::ProfileValue(std::shared_ptr<ProfileTable> t) {
    if (t) v_ = std::move(t);
}
ProfileValue::ProfileValue(std::shared_ptr<ProfileList> l) {
    if (l) v_ = std::move(l);
}
ProfileValue::ProfileValue(std::shared_ptr<ProfileDictionary> d) {
    if (d) v_ = std::move(d);
}
ProfileValue::ProfileValue(std::shared_ptr<ProfileIntDict> d) {
    if (d) v_ = std::move(d);
}
ProfileValue::ProfileValue(std::shared_ptr<ProfileDictionaryList> l) {
    if (l) v_ = std::move(l);
}

std::string_view ProfileValue::typeName() const {
    // kind() is the variant's index cast to the enum, so the enumerators and the variant's
    // alternatives must stay in the same order.
    switch (kind()) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "bool";
        case Kind::Int32:
            return "int32";
        case Kind::Int64:
            return "int64";
        case Kind::Float32:
            return "float";
        case Kind::Float64:
            return "double";
        case Kind::String:
            return "string";
        case Kind::Table:
            return "table";
        case Kind::List:
            return "list";
        case Kind::Dictionary:
            return "dictionary";
        case Kind::IntDict:
            return "int dictionary";
        case Kind::DictionaryList:
            return "dictionary list";
    }
    return "unknown";
}

// Strings come back raw, without quotes or escapes, and null as empty text, so the result is not
// always JSON. Numbers are formatted directly and don't pass through toVariant, which would turn a
// non-finite one into null.
std::string ProfileValue::text() const {
    switch (kind()) {
        case Kind::Null:
            return "";
        case Kind::Bool:
            return *get<bool>() ? "True" : "False";
        case Kind::Int32:
            return hf::formatInt(*get<std::int32_t>());
        case Kind::Int64:
            return hf::formatInt(*get<std::int64_t>());
        case Kind::Float32:
            return hf::formatRoundTrip(*get<float>());
        case Kind::Float64:
            return hf::formatRoundTrip(*get<double>());
        case Kind::String:
            return *get<std::string>();
        default:
            return writeProfileJson(toVariant());
    }
}

hf::Variant ProfileValue::toVariant() const {
    switch (kind()) {
        case Kind::Null:
            return {};
        case Kind::Bool:
            return *get<bool>();
        case Kind::Int32:
            return *get<std::int32_t>();
        case Kind::Int64:
            return *get<std::int64_t>();
        case Kind::Float32: {
            float f = *get<float>();
            return std::isfinite(f) ? hf::Variant(f) : hf::Variant();
        }
        case Kind::Float64: {
            double d = *get<double>();
            return std::isfinite(d) ? hf::Variant(d) : hf::Variant();
        }
        case Kind::String:
            return *get<std::string>();
        case Kind::Table:
            return (*get<std::shared_ptr<ProfileTable>>())->toVariant();
        case Kind::List: {
            hf::VariantList out;
            // get returns a pointer to the held shared pointer, hence the two dereferences.
            const auto& list = **get<std::shared_ptr<ProfileList>>();
            out.reserve(list.size());
            for (const auto& v : list) out.push_back(v.toVariant());
            return out;
        }
        case Kind::Dictionary:
            return **get<std::shared_ptr<ProfileDictionary>>();
        case Kind::IntDict: {
            hf::VariantDict out;
            // Keys become decimal text, set in the map's ascending numeric order: 2 comes before
            // 10, as text sorting would not have it.
            for (const auto& [k, v] : **get<std::shared_ptr<ProfileIntDict>>()) out.set(hf::formatInt(k), v);
            return out;
        }
        case Kind::DictionaryList: {
            hf::VariantList out;
            for (const auto& d : **get<std::shared_ptr<ProfileDictionaryList>>()) {
                // The list itself may hold null pointers; each becomes a null item, so the others
                // keep their positions.
                out.push_back(d ? hf::Variant(*d) : hf::Variant());
            }
            return out;
        }
    }
    return {};
}

// Does not undo toVariant exactly: an Int32 5 comes back as an Int64 5, and a Dictionary or
// IntDict as a Table. Such a value no longer equals the one it came from, because operator==
// compares kinds first.
ProfileValue ProfileValue::fromVariant(const hf::Variant& v) {
    switch (v.kind()) {
        case hf::Variant::Kind::Null:
            return {};
        case hf::Variant::Kind::Bool:
            return v.asBool();
        case hf::Variant::Kind::Int:
            return v.asInt();
        case hf::Variant::Kind::Double:
            return v.asDouble();
        case hf::Variant::Kind::String:
            return v.asString();
        case hf::Variant::Kind::List: {
            auto list = std::make_shared<ProfileList>();
            list->reserve(v.asList().size());
            for (const auto& item : v.asList()) list->push_back(fromVariant(item));
            return list;
        }
        case hf::Variant::Kind::Dict:
            return ProfileTable::fromVariant(v.asDict());
    }
    return {};
}

bool operator==(const ProfileValue& a, const ProfileValue& b) {
    if (a.kind() != b.kind()) return false;
    using K = ProfileValue::Kind;
    switch (a.kind()) {
        case K::Table:
            // Dereferenced to compare contents; the variant's own comparison would only compare
            // the pointers' addresses.
            return **a.get<std::shared_ptr<ProfileTable>>() == **b.get<std::shared_ptr<ProfileTable>>();
        case K::List:
            return **a.get<std::shared_ptr<ProfileList>>() == **b.get<std::shared_ptr<ProfileList>>();
        case K::Dictionary:
            return **a.get<std::shared_ptr<ProfileDictionary>>() ==
                   **b.get<std::shared_ptr<ProfileDictionary>>();
        case K::IntDict:
            return **a.get<std::shared_ptr<ProfileIntDict>>() == **b.get<std::shared_ptr<ProfileIntDict>>();
        case K::DictionaryList: {
            const auto& x = **a.get<std::shared_ptr<ProfileDictionaryList>>();
            const auto& y = **b.get<std::shared_ptr<ProfileDictionaryList>>();
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i) {
                // Two null items match, a null and a set one don't. The contents are read only
                // once both are known to be set.
                if (bool(x[i]) != bool(y[i]) || (x[i] && !(*x[i] == *y[i]))) return false;
            }
            return true;
        }
        default:
            // Scalars, strings and null use the variant's comparison. A NaN is unequal even to
            // itself, and so is a table that holds one.
            return a.v_ == b.v_;
    }
}

// The pointer leads into entries_, so an append that reallocates or an erase can leave it
// dangling.
const ProfileValue* ProfileTable::find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].value;
}

ProfileValue* ProfileTable::find(std::string_view key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].value;
}

void ProfileTable::set(std::string_view key, ProfileValue value) {
    if (ProfileValue* v = find(key)) {
        *v = std::move(value);
        return;
    }
    entries_.push_back(Entry{std::string(key), std::move(value)});
    // The index key is copied from the stored entry, not from the parameter: a caller's view into
    // this table could dangle once push_back has moved the entries.
    index_.emplace(entries_.back().key, entries_.size() - 1);
}

bool ProfileTable::erase(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    // Copied first, since erasing the index node destroys the number.
    const std::size_t pos = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    // Later entries moved down one place. Erasing position 1 of four turns positions 2 and 3 into
    // 1 and 2, so erasing takes time linear in the entries that follow.
    for (std::size_t i = pos; i < entries_.size(); ++i) index_.find(entries_[i].key)->second = i;
    return true;
}

// Both must be emptied together, because find uses positions from the index without a bounds
// check.
void ProfileTable::clear() {
    entries_.clear();
    index_.clear();
}

void ProfileTable::reserve(std::size_t n) {
    entries_.reserve(n);
    index_.reserve(n);
}

hf::VariantDict ProfileTable::toVariant() const {
    hf::VariantDict out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.set(e.key, e.value.toVariant());
    return out;
}

// An empty dictionary gives an empty table, not a null pointer.
std::shared_ptr<ProfileTable> ProfileTable::fromVariant(const hf::VariantDict& dict) {
    auto t = std::make_shared<ProfileTable>();
    t->reserve(dict.size());
    for (const auto& e : dict) t->set(e.key, ProfileValue::fromVariant(e.value));
    return t;
}

// Order counts: a, b and b, a with the same values are unequal. The index is left out, as it
// follows from the entries.
bool operator==(const ProfileTable& a, const ProfileTable& b) {
    if (a.entries_.size() != b.entries_.size()) return false;
    for (std::size_t i = 0; i < a.entries_.size(); ++i) {
        if (a.entries_[i].key != b.entries_[i].key || !(a.entries_[i].value == b.entries_[i].value))
            return false;
    }
    return true;
}
