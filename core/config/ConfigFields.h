#pragma once
// Configuration objects list their own fields (name, kind, storage) in Describe, so developer
// tools can walk and override them without reflection. Nested configuration objects are listed
// as object fields and walked in turn.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/Enum.h"

namespace Tavlin::Core {

namespace Settings {
// Places a configuration class's settings on the screen Name inside the group Group of the
// developer settings tree.
struct ConfigMetaData {
    std::string Name;
    std::string Group;
};
// An alternative value offered for a field.
struct ConfigValueMetaData {
    std::string Name;
    std::string Value;
    friend bool operator==(const ConfigValueMetaData&, const ConfigValueMetaData&) = default;
};
}  // namespace Settings

class ConfigObject;
class ConfigFieldVisitor;

enum class ConfigFieldKind { Bool, Int32, Int64, Float, Double, String, Enum, Object };

// One field of a configuration object; storage points into the object that described it.
struct ConfigField {
    std::string name;
    ConfigFieldKind kind = ConfigFieldKind::Object;
    void* storage = nullptr;  // the object itself for Object (none when the field holds none)
    const engine::EnumTable* enumTable = nullptr;
    std::int64_t (*readEnum)(const void*) = nullptr;
    void (*writeEnum)(void*, std::int64_t) = nullptr;
    std::vector<Settings::ConfigValueMetaData> alternates;

    // Numbers, bool, text and enumerations; everything else is walked as an object.
    bool IsSimple() const { return kind != ConfigFieldKind::Object; }
    ConfigObject* Object() const;

    // The value as invariant text: "True"/"False", round-trip numbers, a member name.
    std::string Text() const;
    // Converts and writes; false, leaving the field as it was, when the text does not convert.
    // Bools read "true"/"false" in any case, numbers the invariant form, enumerations a member
    // name or a member's number.
    bool SetFromText(std::string_view text);
    // A bool into a bool field, 1/0 into a number, "True"/"False" into text; false otherwise.
    bool SetFromBool(bool value);

    template <class T>
    T& As() const {
        return *static_cast<T*>(storage);
    }
};

class ConfigFieldVisitor {
  public:
    using Alternates = std::vector<Settings::ConfigValueMetaData>;

    virtual ~ConfigFieldVisitor() = default;
    virtual void Visit(const ConfigField& field) = 0;

    void Field(std::string name, bool& v, Alternates alt = {}) {
        simple(std::move(name), ConfigFieldKind::Bool, &v, std::move(alt));
    }
    void Field(std::string name, std::int32_t& v, Alternates alt = {}) {
        simple(std::move(name), ConfigFieldKind::Int32, &v, std::move(alt));
    }
    void Field(std::string name, std::int64_t& v, Alternates alt = {}) {
        simple(std::move(name), ConfigFieldKind::Int64, &v, std::move(alt));
    }
    void Field(std::string name, float& v, Alternates alt = {}) {
        simple(std::move(name), ConfigFieldKind::Float, &v, std::move(alt));
    }
    void Field(std::string name, double& v, Alternates alt = {}) {
        simple(std::move(name), ConfigFieldKind::Double, &v, std::move(alt));
    }
    void Field(std::string name, std::string& v, Alternates alt = {}) {
        simple(std::move(name), ConfigFieldKind::String, &v, std::move(alt));
    }
    template <engine::NamedEnum E>
    void Field(std::string name, E& v, Alternates alt = {}) {
        ConfigField f;
        f.name = std::move(name);
        f.kind = ConfigFieldKind::Enum;
        f.storage = &v;
        f.enumTable = &engine::enumTable<E>();
        f.readEnum = [](const void* p) { return static_cast<std::int64_t>(*static_cast<const E*>(p)); };
        f.writeEnum = [](void* p, std::int64_t x) { *static_cast<E*>(p) = static_cast<E>(x); };
        f.alternates = std::move(alt);
        Visit(f);
    }
    template <std::derived_from<ConfigObject> T>
    void Field(std::string name, T& nested) {
        object(std::move(name), static_cast<ConfigObject*>(&nested));
    }
    template <std::derived_from<ConfigObject> T>
    void Field(std::string name, const std::shared_ptr<T>& nested) {
        object(std::move(name), static_cast<ConfigObject*>(nested.get()));
    }

  private:
    void simple(std::string name, ConfigFieldKind kind, void* storage, Alternates alt);
    void object(std::string name, ConfigObject* nested);
};

class ConfigObject {
  public:
    virtual ~ConfigObject() = default;
    // Namespace-qualified with full stops ("Tavlin.Core.ProjectConfig").
    virtual std::string_view FullTypeName() const = 0;
    // The part after the last full stop.
    std::string_view ShortTypeName() const;
    // Lists the fields in declaration order. Lists and arrays are not listed.
    virtual void Describe(ConfigFieldVisitor& fields) = 0;
    virtual std::optional<Settings::ConfigMetaData> MetaData() const { return std::nullopt; }
};

// A configuration asset: a data object of the engine's resources.
class ConfigAsset : public ConfigObject {};

// Names a configuration class: HF_CONFIG_TYPE("Tavlin.Core.ProjectConfig") inside the class.
#define HF_CONFIG_TYPE(FullName)                               \
  public:                                                      \
    static constexpr std::string_view TypeFullName = FullName; \
    std::string_view FullTypeName() const override {           \
        return TypeFullName;                                   \
    }

// Configuration classes by full name, each with a factory of a default-built object.
struct ConfigType {
    std::string fullName;
    std::type_index type;
    std::function<std::shared_ptr<ConfigObject>()> create;
};

class ConfigTypes {
  public:
    template <class T>
    static bool Register() {
        return Add(ConfigType{std::string(T::TypeFullName), std::type_index(typeid(T)),
                              [] { return std::static_pointer_cast<ConfigObject>(std::make_shared<T>()); }});
    }
    // False when the name is taken already (the first registration stays).
    static bool Add(ConfigType type);
    static const ConfigType* Find(std::string_view fullName);
    static const ConfigType* Find(std::type_index type);
};

}  // namespace Tavlin::Core
