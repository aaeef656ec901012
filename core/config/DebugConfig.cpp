/*
 * Finds the simple fields below a configuration asset and either overwrites them from a platform
 * store or sorts them into a settings tree. One walker does the traversal for both: an object's
 * Describe calls back into Visit, which hands simple fields to a sink and recurses into nested
 * objects. The resulting values hold pointers into the assets rather than copies of the data, so
 * they must not outlive them. Load ties the parts together by collecting values, asking the reader
 * for each by key, and writing the answer through the stored pointer.
 */
#include "core/config/DebugConfig.h"

#ifndef NDEBUG

#include <algorithm>

#include "core/config/ProjectConfig.h"
#include "engine/AppInfo.h"
#include "engine/Log.h"
#include "platform/DevicePlugins.h"

namespace Tavlin::Core::Settings {
namespace {

// Walks the fields below one asset, keeping the chain of enclosing fields and objects.
class FieldWalk : public ConfigFieldVisitor {
  public:
    // Receives the walk's results. Each Enter that answers true is matched by one Leave after the
    // nested object has been described, so a sink can keep its own stack in step.
    struct Sink {
        virtual ~Sink() = default;
        virtual void Simple(const ConfigField& field, ConfigObject& holder, const FieldWalk& walk) = 0;
        // Returns true to walk into the nested object.
        virtual bool Enter(const ConfigField& field) = 0;
        virtual void Leave() = 0;
    };

    FieldWalk(ConfigObject& root, Sink& sink) : m_root(root), m_sink(sink) {}

    void Run() { Walk(m_root); }
    const ConfigObject& Root() const { return m_root; }
    const std::vector<std::string>& Parents() const { return m_parents; }

    void Visit(const ConfigField& field) override {
        if (field.IsSimple()) {
            // Walk pushes an object before calling its Describe, so the last element is the object
            // whose field is being visited.
            m_sink.Simple(field, *m_objects.back(), *this);
            return;
        }
        ConfigObject* nested = field.Object();
        if (!nested) return;
        // Only the chain of enclosing objects is searched. A cycle such as A, B, A stops at the
        // second A, while one object shared by two sibling fields is walked under both names.
        if (std::find(m_objects.begin(), m_objects.end(), nested) != m_objects.end()) {
            engine::Log::warning("DebugSettings: " + std::string(m_root.FullTypeName()) + " field " +
                                 field.name + " refers back to an enclosing object; not walked");
            return;
        }
        if (!m_sink.Enter(field)) return;
        // The name is pushed after Enter accepts and popped before Leave, so Parents holds exactly
        // the fields enclosing the one being visited.
        m_parents.push_back(field.name);
        Walk(*nested);
        m_parents.pop_back();
        m_sink.Leave();
    }

  private:
    void Walk(ConfigObject& object) {
        m_objects.push_back(&object);
        object.Describe(*this);
        m_objects.pop_back();
    }

    ConfigObject& m_root;
    Sink& m_sink;
    std::vector<std::string> m_parents;
    std::vector<ConfigObject*> m_objects;
};

// Copying the field copies its storage pointer, not the data behind it, so SetFromText or
// SetFromBool on the resulting Value changes the asset itself.
DebugConfig::Value MakeValue(const ConfigField& field, ConfigObject& holder, const FieldWalk& walk) {
    DebugConfig::Value v;
    v.Name = field.name;
    v.Owner = std::string(walk.Root().FullTypeName());
    v.Variable = field;
    v.Parents = walk.Parents();
    v.CurrentValue = &holder;
    v.AlternateValues = field.alternates;
    return v;
}

}  // namespace

// With Owner "Tavlin.Core.ProjectConfig" and no parents, the field AppName gives
// "Tavlin.Core.ProjectConfig/AppName"; parents a and b with field c end in "/a.b.c". Renaming a
// type or a field therefore detaches the overrides stored under the old key.
std::string DebugConfig::Value::Key() const {
    std::string key = Owner + "/";
    for (const auto& p : Parents) key += p + ".";
    return key + Variable.name;
}

void DebugConfig::Value::Save(IDebugConfigWriter& writer) {
    writer.SaveValue(*this);
}
void DebugConfig::Group::Save(IDebugConfigWriter& writer) {
    writer.SaveGroup(*this);
}
void DebugConfig::Screen::Save(IDebugConfigWriter& writer) {
    writer.SaveScreen(*this);
}

// Appends to list without clearing it, and enters every nested object the walker offers.
void DebugConfig::FindValues(ConfigObject& root, std::vector<Value>& list) {
    struct Collect : FieldWalk::Sink {
        std::vector<Value>& out;
        explicit Collect(std::vector<Value>& o) : out(o) {}
        void Simple(const ConfigField& field, ConfigObject& holder, const FieldWalk& walk) override {
            out.push_back(MakeValue(field, holder, walk));
        }
        bool Enter(const ConfigField&) override { return true; }
        void Leave() override {}
    } sink(list);
    FieldWalk(root, sink).Run();
}

void DebugConfig::FindSettings(ConfigObject& root, Group& group) {
    Group* start;
    // With metadata the fields start on a Screen inside the named Group; without it they start in
    // a Group called after the short type name. Existing nodes of that name are reused, so several
    // assets can share a screen, but values are appended anew, and a second run over the same root
    // lists them twice.
    if (auto meta = root.MetaData()) {
        start = &group.GetCreateGroup<Group>(meta->Group).GetCreateGroup<Screen>(meta->Name);
    } else {
        start = &group.GetCreateGroup<Group>(root.ShortTypeName());
    }
    struct Tree : FieldWalk::Sink {
        // The node for the current depth is last. The raw pointers stay valid while Settings
        // grows, because the children are held by shared_ptr and do not move.
        std::vector<Group*> path;
        void Simple(const ConfigField& field, ConfigObject& holder, const FieldWalk& walk) override {
            path.back()->Settings.push_back(std::make_shared<Value>(MakeValue(field, holder, walk)));
        }
        bool Enter(const ConfigField& field) override {
            Group& current = *path.back();
            // Levels alternate: below a Screen comes a Group, below a plain Group a Screen.
            // Starting from a Screen, field A becomes a Group and an object field B inside it a
            // Screen.
            if (dynamic_cast<Screen*>(&current))
                path.push_back(&current.GetCreateGroup<Group>(field.name));
            else
                path.push_back(&current.GetCreateGroup<Screen>(field.name));
            return true;
        }
        void Leave() override { path.pop_back(); }
    } sink;
    sink.path.push_back(start);
    FieldWalk(root, sink).Run();
}

void DebugConfig::Load() {
    engine::Log::info("DebugSettings: Loading settings");
    std::unique_ptr<IDebugConfigReader> reader = CreatePlatformReader();
    // Only the assets in Configs are walked; the project configuration's own fields, such as
    // AppName, take no overrides unless it is listed there itself.
    if (auto project = ProjectConfig::Instance()) {
        for (const auto& asset : project->Configs) {
            if (!asset) continue;
            std::vector<Value> values;
            FindValues(*asset, values);
            for (Value& v : values) {
                std::optional<DebugConfigRead> read = reader->Load(v);
                if (!read) continue;
                ConfigField& field = v.Variable;
                // A bool answer goes through SetFromBool and text through SetFromText, which
                // parses it for the field's kind; on failure the field keeps its value.
                const bool applied = std::holds_alternative<bool>(*read)
                                         ? field.SetFromBool(std::get<bool>(*read))
                                         : field.SetFromText(std::get<std::string>(*read));
                // The value itself is not logged: overrides may hold addresses or tokens.
                if (!applied)
                    engine::Log::warning("DebugSettings: the override of " + v.Key() +
                                         " does not fit its field");
            }
        }
    }
    reader.reset();
}

std::unique_ptr<IDebugConfigReader> DebugConfig::CreatePlatformReader() {
    if (engine::AppInfo::current().platform() == engine::RuntimePlatform::Android)
        return std::make_unique<DebugConfigReader_Android>(engine::JavaBridge::current());
    return std::make_unique<DebugConfigReader_Stub>();
}

const ConfigType* DebugConfig::GetType(std::string_view name) {
    return ConfigTypes::Find(name);
}

// ---------------------------------------------------------------- the Android reader

DebugConfigReader_Android::DebugConfigReader_Android(engine::JavaBridge& bridge) : m_bridge(bridge) {
    // Declared outside the try so that the release below is reached after a Java failure too. In
    // that case m_preferences stays unset, and Load answers none for every field.
    engine::JavaObject activity;
    try {
        activity = engine::javaAs<engine::JavaObject>(
            m_bridge.getStatic(hf::platform::kPlayerClass, "currentActivity"));
        m_preferences = engine::javaAs<engine::JavaObject>(m_bridge.callStatic(
            hf::platform::kPreferenceManagerClass, "getDefaultSharedPreferences", {activity}));
    } catch (const engine::JavaException& e) {
        engine::Log::warning(std::string("DebugSettings: no shared preferences (") + e.javaClass() + ")");
    }
    m_bridge.release(activity);
}

DebugConfigReader_Android::~DebugConfigReader_Android() {
    m_bridge.release(m_preferences);
}

std::optional<DebugConfigRead> DebugConfigReader_Android::Load(const DebugConfig::Value& value) {
    if (!m_preferences) return std::nullopt;
    const std::string key = value.Key();
    try {
        switch (value.Variable.kind) {
            case ConfigFieldKind::Bool:
                // getBoolean answers false for an absent key, which would reset every switch.
                if (!engine::javaAs<bool>(m_bridge.call(m_preferences, "contains", {key})))
                    return std::nullopt;
                return engine::javaAs<bool>(m_bridge.call(m_preferences, "getBoolean", {key, false}));
            case ConfigFieldKind::Int32:
            case ConfigFieldKind::Int64:
            case ConfigFieldKind::Float:
            case ConfigFieldKind::String: {
                // The null default marks an absent key, so a stored empty string still counts as
                // an override.
                engine::JavaValue text = m_bridge.call(m_preferences, "getString", {key, std::monostate{}});
                if (std::holds_alternative<std::monostate>(text)) return std::nullopt;
                return engine::javaAs<std::string>(text);
            }
            case ConfigFieldKind::Double:
            case ConfigFieldKind::Enum:
            case ConfigFieldKind::Object:
                break;
        }
    } catch (const engine::JavaException& e) {
        // A failed read counts as no override, so the caller goes on with the next field.
        engine::Log::warning("DebugSettings: cannot read " + key + " (" + e.javaClass() + ")");
    }
    return std::nullopt;
}

}  // namespace Tavlin::Core::Settings

#endif  // NDEBUG
