#pragma once
// Developer overrides of configuration fields (debug builds only): every simple field of the
// project's configuration assets has a key, "<owner type>/<enclosing fields>.<field>", under
// which the platform's developer store may hold a replacement value. The settings tree groups
// the same fields for developer tooling.
#ifndef NDEBUG

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/config/ConfigFields.h"
#include "engine/JavaBridge.h"

namespace Tavlin::Core::Settings {

class IDebugConfigWriter;
class IDebugConfigReader;

class DebugConfig {
  public:
    struct Setting {
        virtual ~Setting() = default;
        std::string Name;
        const std::string& TextName() const { return Name; }
        virtual void Save(IDebugConfigWriter& writer) { (void)writer; }
    };

    // One simple field. Variable points into CurrentValue, which the configuration asset owns.
    struct Value : Setting {
        std::string Owner;  // full type name of the asset the walk started from
        ConfigField Variable;
        std::vector<std::string> Parents;  // names of the enclosing fields, from the asset down
        ConfigObject* CurrentValue = nullptr;
        std::vector<ConfigValueMetaData> AlternateValues;

        std::string Key() const;
        void Save(IDebugConfigWriter& writer) override;
    };

    struct Group : Setting {
        std::vector<std::shared_ptr<Setting>> Settings;

        // The first child that is a T with that name; otherwise a new T appended.
        template <class T>
        T& GetCreateGroup(std::string_view name) {
            for (const auto& s : Settings)
                if (auto* t = dynamic_cast<T*>(s.get()); t && t->Name == name) return *t;
            auto made = std::make_shared<T>();
            made->Name = std::string(name);
            T& ref = *made;
            Settings.push_back(std::move(made));
            return ref;
        }
        void Save(IDebugConfigWriter& writer) override;
    };

    struct Screen : Group {
        void Save(IDebugConfigWriter& writer) override;
    };

    // Applies the developer store's values to the fields of every asset in the project
    // configuration's Configs. A value that does not convert to its field is logged and skipped.
    static void Load();
    // Appends a Value for every simple field below root. Objects that are none or that enclose
    // themselves are not walked.
    static void FindValues(ConfigObject& root, std::vector<Value>& list);
    static void FindSettings(ConfigObject& root, Group& group);
    // The shared-preferences reader on Android, the stub elsewhere.
    static std::unique_ptr<IDebugConfigReader> CreatePlatformReader();
    // A registered configuration type by full name, none when no class has it.
    static const ConfigType* GetType(std::string_view name);
};

class IDebugConfigWriter {
  public:
    virtual ~IDebugConfigWriter() = default;
    virtual void SaveGroup(DebugConfig::Group& group) = 0;
    virtual void SaveScreen(DebugConfig::Screen& screen) = 0;
    virtual void SaveValue(DebugConfig::Value& value) = 0;
};

// What a developer store holds for a field.
using DebugConfigRead = std::variant<bool, std::string>;

// Disposed by destruction.
class IDebugConfigReader {
  public:
    virtual ~IDebugConfigReader() = default;
    virtual std::optional<DebugConfigRead> Load(const DebugConfig::Value& value) = 0;
};

// The default shared preferences of the current activity. Bools come from getBoolean, 32- and
// 64-bit integers, floats and text from getString; other kinds and absent keys give none. A
// Java failure is logged and gives none.
class DebugConfigReader_Android : public IDebugConfigReader {
  public:
    explicit DebugConfigReader_Android(engine::JavaBridge& bridge);
    ~DebugConfigReader_Android() override;
    std::optional<DebugConfigRead> Load(const DebugConfig::Value& value) override;

  private:
    engine::JavaBridge& m_bridge;
    engine::JavaObject m_preferences;
};

class DebugConfigReader_Stub : public IDebugConfigReader {
  public:
    std::optional<DebugConfigRead> Load(const DebugConfig::Value& value) override {
        (void)value;
        return std::nullopt;
    }
};

}  // namespace Tavlin::Core::Settings

#endif  // NDEBUG
