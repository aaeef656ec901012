/*
 * Reads and writes configuration values through type-erased fields and keeps a registry of
 * configuration types. A ConfigField pairs a kind with an untyped pointer to the real member, and
 * every conversion switches on the kind to choose the type behind that pointer. A
 * ConfigFieldVisitor builds such fields and hands them to Visit one at a time. ConfigTypes finds a
 * registered type by full name or by C++ type.
 */
#include "core/config/ConfigFields.h"

#include <cassert>
#include <map>

#include "core/util/Number.h"

namespace Tavlin::Core {

// The kind is checked before the cast, since for other kinds the storage points to a plain value.
ConfigObject* ConfigField::Object() const {
    return kind == ConfigFieldKind::Object ? static_cast<ConfigObject*>(storage) : nullptr;
}

std::string ConfigField::Text() const {
    // A nested object may be null: its text is always empty and its storage is not read here.
    assert(storage || kind == ConfigFieldKind::Object);
    switch (kind) {
        case ConfigFieldKind::Bool:
            return As<bool>() ? "True" : "False";
        case ConfigFieldKind::Int32:
            return hf::formatInt(As<std::int32_t>());
        case ConfigFieldKind::Int64:
            return hf::formatInt(As<std::int64_t>());
        case ConfigFieldKind::Float:
            return hf::formatRoundTrip(As<float>());
        case ConfigFieldKind::Double:
            return hf::formatRoundTrip(As<double>());
        case ConfigFieldKind::String:
            return As<std::string>();
        case ConfigFieldKind::Enum: {
            // A stored value without a table entry is written as its number, so a value of 7 with
            // no name gives "7".
            std::int64_t v = readEnum(storage);
            if (const auto* e = enumTable->byValue(v)) return e->name;
            return hf::formatInt(v);
        }
        case ConfigFieldKind::Object:
            break;
    }
    return {};
}

namespace {
// Writes only when parsing succeeded, so a failed parse leaves the old value in place. T comes
// from the parser's result and must be the type the storage really points to.
template <class T>
bool store(void* storage, const std::optional<T>& v) {
    if (!v) return false;
    *static_cast<T*>(storage) = *v;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
}  // namespace

// Returns whether the field was written. Nested objects always give false, as they have no text
// form.
bool ConfigField::SetFromText(std::string_view text) {
    switch (kind) {
        case ConfigFieldKind::Bool:
            return store(storage, hf::parseBool(text));
        case ConfigFieldKind::Int32:
            return store(storage, hf::parseInt32(text));
        case ConfigFieldKind::Int64:
            return store(storage, hf::parseInt64(text));
        case ConfigFieldKind::Float:
            return store(storage, hf::parseFloat(text));
        case ConfigFieldKind::Double:
            return store(storage, hf::parseDouble(text));
        case ConfigFieldKind::String:
            // Text is taken exactly as given, including blanks at the ends and empty text.
            As<std::string>() = std::string(text);
            return true;
        case ConfigFieldKind::Enum: {
            // Blanks and tabs around the word are dropped for both the name and the number lookup.
            std::string_view word = trim(text);
            if (const auto* e = enumTable->byName(word)) {
                writeEnum(storage, e->value);
                return true;
            }
            // A number must name a member too.
            std::optional<std::int64_t> n = hf::parseInt64(word);
            // With members 0 and 1, the text "1" is stored, while "7" is refused and the field
            // keeps its value.
            if (!n || !enumTable->byValue(*n)) return false;
            writeEnum(storage, *n);
            return true;
        }
        case ConfigFieldKind::Object:
            break;
    }
    return false;
}

// Converts a bool to the field's own kind: true becomes 1, 1.0 or "True". Enums and nested objects
// are refused and left unchanged.
bool ConfigField::SetFromBool(bool value) {
    switch (kind) {
        case ConfigFieldKind::Bool:
            As<bool>() = value;
            return true;
        case ConfigFieldKind::Int32:
            As<std::int32_t>() = value ? 1 : 0;
            return true;
        case ConfigFieldKind::Int64:
            As<std::int64_t>() = value ? 1 : 0;
            return true;
        case ConfigFieldKind::Float:
            As<float>() = value ? 1.0f : 0.0f;
            return true;
        case ConfigFieldKind::Double:
            As<double>() = value ? 1.0 : 0.0;
            return true;
        case ConfigFieldKind::String:
            As<std::string>() = value ? "True" : "False";
            return true;
        case ConfigFieldKind::Enum:
        case ConfigFieldKind::Object:
            break;
    }
    return false;
}

void ConfigFieldVisitor::simple(std::string name, ConfigFieldKind kind, void* storage, Alternates alt) {
    ConfigField f;
    f.name = std::move(name);
    f.kind = kind;
    f.storage = storage;
    f.alternates = std::move(alt);
    // The field is a local that ends with this call, so Visit must copy it to keep it. The storage
    // it points to belongs to the caller.
    Visit(f);
}

void ConfigFieldVisitor::object(std::string name, ConfigObject* nested) {
    ConfigField f;
    f.name = std::move(name);
    f.kind = ConfigFieldKind::Object;
    f.storage = nested;
    Visit(f);
}

std::string_view ConfigObject::ShortTypeName() const {
    std::string_view full = FullTypeName();
    std::size_t dot = full.rfind('.');
    // "A.B.C" gives "C", and a name without a dot is returned whole. The result is a view into the
    // full name and lives only as long as that text.
    return dot == std::string_view::npos ? full : full.substr(dot + 1);
}

namespace {
// Built on first use, so types can be added during static initialisation whatever the order of the
// source files. The transparent comparison allows lookups by string_view without making a string.
std::map<std::string, ConfigType, std::less<>>& registry() {
    static std::map<std::string, ConfigType, std::less<>> types;
    return types;
}
}  // namespace

bool ConfigTypes::Add(ConfigType type) {
    // The key is copied out first because the type itself is moved into the map in the same call.
    std::string name = type.fullName;
    // A second type with the same full name is not stored: the first stays and the result is
    // false.
    return registry().emplace(std::move(name), std::move(type)).second;
}

const ConfigType* ConfigTypes::Find(std::string_view fullName) {
    auto it = registry().find(fullName);
    // Map entries do not move when others are added, so the pointer stays usable after later calls
    // to Add.
    return it == registry().end() ? nullptr : &it->second;
}

// The map is keyed by name, so this walks all entries in name order; if two names share one C++
// type, the alphabetically first wins.
const ConfigType* ConfigTypes::Find(std::type_index type) {
    for (const auto& [name, t] : registry())
        if (t.type == type) return &t;
    return nullptr;
}

}  // namespace Tavlin::Core
