#pragma once
// A JSON-shaped value tree: null, bool, 64-bit integer, double, text, list and an
// insertion-ordered dictionary. Shared by the JSON code, the profile and the backend.
#include <cassert>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace hf {

class Variant;
using VariantList = std::vector<Variant>;

// Text keys to values, enumerated in insertion order. Setting a present key replaces its value
// in place; erasing keeps the order of the rest. Dictionaries above a few entries keep a hash
// index so look-ups stay constant time.
class VariantDict {
  public:
    struct Entry;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    VariantDict();
    VariantDict(std::initializer_list<Entry> entries);
    VariantDict(const VariantDict& other);
    VariantDict(VariantDict&& other) noexcept;
    VariantDict& operator=(const VariantDict& other);
    VariantDict& operator=(VariantDict&& other) noexcept;
    ~VariantDict();

    std::size_t size() const;
    bool empty() const;
    bool contains(std::string_view key) const { return indexOf(key) >= 0; }
    // Position of the key, or -1.
    std::ptrdiff_t indexOf(std::string_view key) const;
    const Variant* find(std::string_view key) const;
    Variant* find(std::string_view key);
    // The value of the key; a null value is appended first when the key is absent.
    Variant& operator[](std::string_view key);
    // Replaces the value of a present key in place, else appends the pair.
    Variant& set(std::string key, Variant value);
    bool erase(std::string_view key);
    void clear();
    void reserve(std::size_t n);

    Entry& at(std::size_t index);
    const Entry& at(std::size_t index) const;
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    // Order matters: two dictionaries are equal when they hold equal pairs in the same order.
    friend bool operator==(const VariantDict& a, const VariantDict& b);

  private:
    void rebuildIndex();
    void indexInsert(std::size_t position);

    std::vector<Entry> entries_;
    // Open-addressed table of entry positions + 1 (0 = free slot); empty while the dictionary is small.
    std::vector<std::uint32_t> index_;
};

class Variant {
  public:
    enum class Kind : std::uint8_t { Null, Bool, Int, Double, String, List, Dict };

    Variant() noexcept = default;
    Variant(std::nullptr_t) noexcept {}
    Variant(bool b) : v_(b) {}
    // Integers are held in 64 bits; one from a type that fits in 32 signed bits keeps a hint of it.
    template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>) Variant(I i)
        : v_(static_cast<std::int64_t>(i)),
          narrow_(sizeof(I) < 4 || (sizeof(I) == 4 && std::is_signed_v<I>)) {}
    Variant(double d) : v_(d) {}
    // A float keeps a hint so that the JSON writer gives its shortest single-precision text.
    Variant(float f) : v_(static_cast<double>(f)), narrow_(true) {}
    Variant(char c) : v_(std::string(1, c)) {}
    Variant(const char* s) : v_(std::string(s)) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(std::string_view s) : v_(std::string(s)) {}
    Variant(VariantList l) : v_(std::move(l)) {}
    Variant(VariantDict d) : v_(std::move(d)) {}

    static Variant list(std::initializer_list<Variant> items) { return Variant(VariantList(items)); }
    static Variant dict(std::initializer_list<VariantDict::Entry> entries);

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInt() const { return kind() == Kind::Int; }
    bool isDouble() const { return kind() == Kind::Double; }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isString() const { return kind() == Kind::String; }
    bool isList() const { return kind() == Kind::List; }
    bool isDict() const { return kind() == Kind::Dict; }
    // True for a double built from a float.
    bool singlePrecision() const { return isDouble() && narrow_; }
    // True for an integer built from a 32-bit (or smaller) signed type; the reader never sets it.
    bool from32BitInt() const { return isInt() && narrow_; }

    // Checked reads: the kind must match (a programmer error otherwise).
    bool asBool() const { return get<bool>(); }
    std::int64_t asInt() const { return get<std::int64_t>(); }
    double asDouble() const { return get<double>(); }
    const std::string& asString() const { return get<std::string>(); }
    std::string& asString() { return get<std::string>(); }
    const VariantList& asList() const { return get<VariantList>(); }
    VariantList& asList() { return get<VariantList>(); }
    const VariantDict& asDict() const { return get<VariantDict>(); }
    VariantDict& asDict() { return get<VariantDict>(); }

    // Unchecked reads: nothing when the kind differs.
    std::optional<bool> getBool() const;
    std::optional<std::int64_t> getInt() const;
    // An integer or a double, as a double.
    std::optional<double> getNumber() const;
    const std::string* getString() const { return std::get_if<std::string>(&v_); }
    const VariantList* getList() const { return std::get_if<VariantList>(&v_); }
    VariantList* getList() { return std::get_if<VariantList>(&v_); }
    const VariantDict* getDict() const { return std::get_if<VariantDict>(&v_); }
    VariantDict* getDict() { return std::get_if<VariantDict>(&v_); }

    // Same kind and value (an integer never equals a double; the width hints are ignored).
    friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

  private:
    template <typename T>
    const T& get() const {
        assert(std::holds_alternative<T>(v_) && "Variant read as the wrong kind");
        return *std::get_if<T>(&v_);
    }
    template <typename T>
    T& get() {
        assert(std::holds_alternative<T>(v_) && "Variant read as the wrong kind");
        return *std::get_if<T>(&v_);
    }

    std::variant<std::monostate, bool, std::int64_t, double, std::string, VariantList, VariantDict> v_;
    bool narrow_ = false;
};

struct VariantDict::Entry {
    std::string key;
    Variant value;
    friend bool operator==(const Entry&, const Entry&) = default;
};

inline VariantDict::VariantDict() = default;
inline std::size_t VariantDict::size() const {
    return entries_.size();
}
inline bool VariantDict::empty() const {
    return entries_.empty();
}
inline VariantDict::VariantDict(VariantDict&& other) noexcept = default;
inline VariantDict& VariantDict::operator=(VariantDict&& other) noexcept = default;
inline VariantDict::~VariantDict() = default;
inline VariantDict::Entry& VariantDict::at(std::size_t index) {
    return entries_.at(index);
}
inline const VariantDict::Entry& VariantDict::at(std::size_t index) const {
    return entries_.at(index);
}
inline VariantDict::iterator VariantDict::begin() {
    return entries_.begin();
}
inline VariantDict::iterator VariantDict::end() {
    return entries_.end();
}
inline VariantDict::const_iterator VariantDict::begin() const {
    return entries_.begin();
}
inline VariantDict::const_iterator VariantDict::end() const {
    return entries_.end();
}
inline bool operator==(const VariantDict& a, const VariantDict& b) {
    return a.entries_ == b.entries_;
}

inline Variant Variant::dict(std::initializer_list<VariantDict::Entry> entries) {
    return Variant(VariantDict(entries));
}

}  // namespace hf
