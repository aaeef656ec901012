#pragma once
// Enumerations whose member names are stored or sent as text.
//
//   HF_ENUM(GAME_MODE, int, CLASSIC, HARDCORE, MASSACRE, PITCHBLACK)      at namespace scope
//   HF_NESTED_ENUM(CloudId, int, PLAYTHROUGHS, COINS = 5, ...)            inside a class
//
// Then engine::name(e) gives the member name and engine::parse<E>("CLASSIC") the member.
// Explicit values must be integer literals.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class EnumTable {
public:
    struct Entry {
        std::string name;
        std::int64_t value;
    };
    explicit EnumTable(std::string_view declaration);
    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* byValue(std::int64_t v) const;
    const Entry* byName(std::string_view n) const;

private:
    std::vector<Entry> entries_;
};

template <typename E>
concept NamedEnum = requires(E* p) {
    { hfEnumTable(p) } -> std::same_as<const EnumTable&>;
};

template <NamedEnum E>
const EnumTable& enumTable() {
    return hfEnumTable(static_cast<E*>(nullptr));
}

// The member name; a value with no member gives its number as text.
template <NamedEnum E>
std::string name(E e) {
    auto v = static_cast<std::int64_t>(e);
    if (const auto* entry = enumTable<E>().byValue(v)) return entry->name;
    return std::to_string(v);
}

template <NamedEnum E>
std::optional<E> parse(std::string_view text) {
    if (const auto* entry = enumTable<E>().byName(text)) return static_cast<E>(entry->value);
    return std::nullopt;
}

template <NamedEnum E>
std::vector<E> members() {
    std::vector<E> out;
    for (const auto& entry : enumTable<E>().entries()) out.push_back(static_cast<E>(entry.value));
    return out;
}

template <NamedEnum E>
std::size_t memberCount() {
    return enumTable<E>().entries().size();
}

}  // namespace engine

#define HF_ENUM(E, Underlying, ...)                                           \
    enum class E : Underlying { __VA_ARGS__ };                                \
    inline const ::engine::EnumTable& hfEnumTable(E*) {                       \
        static const ::engine::EnumTable table(#__VA_ARGS__);                 \
        return table;                                                         \
    }

#define HF_NESTED_ENUM(E, Underlying, ...)                                    \
    enum class E : Underlying { __VA_ARGS__ };                                \
    friend const ::engine::EnumTable& hfEnumTable(E*) {                       \
        static const ::engine::EnumTable table(#__VA_ARGS__);                 \
        return table;                                                         \
    }
