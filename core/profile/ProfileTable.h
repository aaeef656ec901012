#pragma once
// The key tables of the player profile: text keys to values of the kinds the setters store and
// the stored-text reader yields. Containers are held by shared pointer, so a stored dictionary is
// the caller's own object and a table handed around keeps its identity.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/util/Variant.h"

class ProfileTable;
class ProfileValue;

using ProfileList = std::vector<ProfileValue>;
using ProfileDictionary = hf::VariantDict;
using ProfileIntDict = std::map<int, int>;
using ProfileDictionaryList = std::vector<std::shared_ptr<ProfileDictionary>>;

class ProfileValue {
  public:
    enum class Kind : std::uint8_t {
        Null,
        Bool,
        Int32,
        Int64,
        Float32,
        Float64,
        String,
        Table,           // a key table (read from a stored text, or handed over by the backend)
        List,            // an array read from a stored text
        Dictionary,      // stored by SetDictionary
        IntDict,         // stored by SetIntDict
        DictionaryList,  // stored by SetDictionaryList
    };

    ProfileValue() = default;
    ProfileValue(std::nullptr_t) {}
    ProfileValue(bool b) : v_(b) {}
    ProfileValue(std::int32_t i) : v_(i) {}
    ProfileValue(std::int64_t i) : v_(i) {}
    ProfileValue(float f) : v_(f) {}
    ProfileValue(double d) : v_(d) {}
    ProfileValue(std::string s) : v_(std::move(s)) {}
    ProfileValue(std::string_view s) : v_(std::string(s)) {}
    ProfileValue(const char* s) : v_(std::string(s)) {}
    ProfileValue(std::shared_ptr<ProfileTable> t);
    ProfileValue(std::shared_ptr<ProfileList> l);
    ProfileValue(std::shared_ptr<ProfileDictionary> d);
    ProfileValue(std::shared_ptr<ProfileIntDict> d);
    ProfileValue(std::shared_ptr<ProfileDictionaryList> l);

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    template <typename T>
    const T* get() const {
        return std::get_if<T>(&v_);
    }
    template <typename T>
    T* get() {
        return std::get_if<T>(&v_);
    }
    const std::string* getString() const { return get<std::string>(); }

    // Short name of the kind, for log lines ("int32", "double", "table", ...).
    std::string_view typeName() const;
    // The value as text for log lines: numbers in round-trip form, containers as JSON.
    std::string text() const;

    // The JSON-shaped form: integers and floats keep their value, containers are copied deeply.
    // A non-finite float has no JSON form and becomes null.
    hf::Variant toVariant() const;
    // Integers become 64-bit integers, doubles 64-bit floats, dictionaries key tables.
    static ProfileValue fromVariant(const hf::Variant& v);

    friend bool operator==(const ProfileValue& a, const ProfileValue& b);

  private:
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                 std::shared_ptr<ProfileTable>, std::shared_ptr<ProfileList>,
                 std::shared_ptr<ProfileDictionary>, std::shared_ptr<ProfileIntDict>,
                 std::shared_ptr<ProfileDictionaryList>>
        v_;
};

// Text keys to values in insertion order, with constant-time look-up.
class ProfileTable {
  public:
    struct Entry {
        std::string key;
        ProfileValue value;
    };

    ProfileTable() = default;
    ProfileTable(const ProfileTable&) = default;
    ProfileTable& operator=(const ProfileTable&) = default;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool contains(std::string_view key) const { return index_.find(key) != index_.end(); }
    const ProfileValue* find(std::string_view key) const;
    ProfileValue* find(std::string_view key);
    // Replaces the value of a present key in place, else appends the pair.
    void set(std::string_view key, ProfileValue value);
    bool erase(std::string_view key);
    void clear();
    void reserve(std::size_t n);

    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    hf::VariantDict toVariant() const;
    static std::shared_ptr<ProfileTable> fromVariant(const hf::VariantDict& dict);

    // Same pairs in the same order; containers compare by content.
    friend bool operator==(const ProfileTable& a, const ProfileTable& b);

  private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
};
