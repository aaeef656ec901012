/*
 * Follows debug overrides through their stages, in builds where NDEBUG is not defined. FindValues
 * flattens an object into values with a key each, Load looks such keys up in the Android shared
 * preferences and writes what converts into the project's configurations, and FindSettings
 * arranges the same fields as a tree for a writer. Load finds its targets through the current
 * engine, so a project has to be registered again after every makeEngine call.
 */
#include "core/config/DebugConfig.h"

#ifndef NDEBUG

#include <gtest/gtest.h>

#include "core/config/ProjectConfig.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "platform/DevicePlugins.h"
#include "tests/core/config/TestConfigs.h"
#include "tests/support/EngineFixture.h"

namespace Tavlin::Core::Settings {
namespace {

using Testing::ConnectionConfig;
using Testing::Endpoint;
using Testing::Link;
using Testing::Tier;

// Keeps the order of the walk, so comparisons with the result check the sequence as well as the
// names.
std::vector<std::string> Keys(ConfigObject& root) {
    std::vector<DebugConfig::Value> values;
    DebugConfig::FindValues(root, values);
    std::vector<std::string> keys;
    for (const auto& v : values) keys.push_back(v.Key());
    return keys;
}

TEST(DebugConfigValuesTest, KeysNameTheOwnerAndTheEnclosingFields) {
    ConnectionConfig c;
    const std::string owner = "Tavlin.Ombrel.ConnectionConfig/";
    std::vector<std::string> expected;
    for (const char* name : {"ServerURL", "UseCache", "Verbose", "Retries", "TimeoutMs", "Backoff", "Ratio",
                             "tier", "outer.inner", "outer.port"})
        expected.push_back(owner + name);
    EXPECT_EQ(Keys(c), expected);  // the empty object field is not walked

    std::vector<DebugConfig::Value> values;
    DebugConfig::FindValues(c, values);
    EXPECT_EQ(values[0].Name, "ServerURL");
    EXPECT_EQ(values[0].AlternateValues,
              (std::vector<ConfigValueMetaData>{{"local", "http://localhost:8080"}}));
    EXPECT_EQ(values[0].CurrentValue, &c);
    // CurrentValue is the object that directly holds the field, not the root of the walk. The
    // eight plain fields take indexes 0 to 7, so index 8 is "outer.inner" and belongs to
    // `c.outer`.
    EXPECT_EQ(values[8].CurrentValue, &c.outer);
    EXPECT_EQ(values[8].Parents, std::vector<std::string>{"outer"});

    // Once filled, the pointer field is walked like `outer` and adds the two fields of Endpoint.
    // They come last because `spare` is described last.
    c.spare = std::make_shared<Endpoint>();
    auto withSpare = Keys(c);
    ASSERT_EQ(withSpare.size(), expected.size() + 2);
    EXPECT_EQ(withSpare.back(), owner + "spare.port");
}

TEST(DebugConfigValuesTest, AnObjectThatEnclosesItselfIsWalkedOnce) {
    engine::Log::clear();
    Link root;
    root.next = std::make_shared<Link>();
    // The second link now points to itself. The walk lists the root's id and the second link's id,
    // then meets that link while still inside it and stops with a log message instead of recursing
    // without end.
    root.next->next = root.next;
    EXPECT_EQ(Keys(root), (std::vector<std::string>{"Tavlin.Tests.Link/id", "Tavlin.Tests.Link/next.id"}));
    EXPECT_TRUE(engine::Log::contains("refers back to an enclosing object"));
    // Opens the loop again; otherwise the link would own itself through its shared pointer and
    // never be freed.
    root.next->next.reset();
}

class DebugConfigLoadTest : public hftest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        useProject();
    }
    void useProject() {
        // The factory captures the shared pointer, so the project holds the same object as the
        // fixture and a test can see through `config` what Load wrote. The null entry beside it
        // makes the walk cope with an empty slot.
        engine::Resources::registerConfig<ProjectConfig>("ProjectConfig", [c = config] {
            auto p = std::make_shared<ProjectConfig>();
            p->Configs = {c, nullptr};
            return p;
        });
    }
    static std::string key(const char* field) {
        return std::string("Tavlin.Ombrel.ConnectionConfig/") + field;
    }
    // Initialised with the fixture object itself, so it already exists when SetUp hands it to the
    // factory.
    std::shared_ptr<ConnectionConfig> config = std::make_shared<ConnectionConfig>();
};

TEST_F(DebugConfigLoadTest, SharedPreferencesOverrideTheFieldsTheyHold) {
    auto plugins = hf::platform::DevicePlugins::install(engine::JavaBridge::current());
    plugins->answers.sharedPreferences = {
        {key("ServerURL"), std::string("https://staging.example.test")},
        {key("Verbose"), true},
        {key("Retries"), std::string("9")},
        {key("TimeoutMs"), std::string("soon")},  // does not convert
        {key("Backoff"), std::string("2.5")},
        {key("Ratio"), std::string("0.75")},  // doubles are not read
        {key("tier"), std::string("High")},   // nor enumerations
        {key("outer.inner"), std::string("core")},
        {key("outer.port"), true},  // getString of a bool fails
    };
    engine::Log::clear();
    DebugConfig::Load();

    EXPECT_TRUE(engine::Log::contains("DebugSettings: Loading settings"));
    EXPECT_EQ(config->ServerURL, "https://staging.example.test");
    EXPECT_TRUE(config->Verbose);
    EXPECT_TRUE(config->UseCache);  // absent: kept, not reset to false
    EXPECT_EQ(config->Retries, 9);
    // "soon" is no number, so the default stays in place.
    EXPECT_EQ(config->TimeoutMs, 15000);
    EXPECT_TRUE(engine::Log::contains("the override of " + key("TimeoutMs") + " does not fit"));
    // The message names the key but must not repeat the rejected text.
    EXPECT_FALSE(engine::Log::contains("soon"));
    EXPECT_EQ(config->Backoff, 2.5f);
    EXPECT_EQ(config->Ratio, 0.25);
    EXPECT_EQ(config->tier, Tier::Medium);
    EXPECT_EQ(config->outer.inner, "core");
    EXPECT_EQ(config->outer.port, 443);
    // Counts the Java references still held after Load: they have to be released on the failing
    // getString path too.
    EXPECT_EQ(engine::JavaBridge::current().liveObjects(), 0u);
}

TEST_F(DebugConfigLoadTest, NothingChangesWithoutTheAndroidStore) {
    auto cfg = defaultConfig();
    cfg.platform = engine::RuntimePlatform::LinuxPlayer;
    // Replaces the engine made in SetUp, and the registered project goes with it, hence the
    // useProject call that follows.
    makeEngine(cfg);
    useProject();
    auto plugins = hf::platform::DevicePlugins::install(engine::JavaBridge::current());
    plugins->answers.sharedPreferences = {{key("Retries"), std::string("9")}};
    DebugConfig::Load();
    EXPECT_EQ(config->Retries, 3);
    // No plug-in call at all was recorded, so the platform is checked before the store is touched,
    // not after a failed read.
    EXPECT_TRUE(plugins->calls.empty());

    // Android without the plug-ins: logged, nothing applied.
    makeEngine();
    useProject();
    engine::Log::clear();
    DebugConfig::Load();
    EXPECT_EQ(config->Retries, 3);
    EXPECT_TRUE(engine::Log::contains("DebugSettings: no shared preferences"));

    // No project configuration at all.
    makeEngine();
    // With no project registered there is nothing to walk, and Load has to return quietly; the
    // fixture still owns `config`, but nothing leads to it.
    DebugConfig::Load();
    EXPECT_EQ(config->Retries, 3);
}

// Prints the tree through the writer interface.
struct TreeWriter : IDebugConfigWriter {
    std::string out;
    // Each setting's Save calls back the matching method of this writer, which is how nested
    // groups recurse. The caller writes the "G:" or "S:" prefix first, so the output tells a group
    // from a screen although both print their contents here.
    void children(DebugConfig::Group& g) {
        out += g.Name + "{";
        for (auto& s : g.Settings) s->Save(*this);
        out += "}";
    }
    void SaveGroup(DebugConfig::Group& g) override {
        out += "G:";
        children(g);
    }
    void SaveScreen(DebugConfig::Screen& s) override {
        out += "S:";
        children(s);
    }
    void SaveValue(DebugConfig::Value& v) override { out += v.Name + ","; }
};

// Has the same fields as its base but supplies metadata: "Online" names the group and "Server" the
// screen inside it.
struct PlacedConnection : ConnectionConfig {
    std::optional<ConfigMetaData> MetaData() const override { return ConfigMetaData{"Server", "Online"}; }
};

TEST(DebugConfigTreeTest, SettingsAreGroupedByTypeOrByMetadata) {
    ConnectionConfig plain;
    PlacedConnection placed;
    DebugConfig::Group root;
    root.Name = "root";
    DebugConfig::FindSettings(plain, root);
    DebugConfig::FindSettings(placed, root);
    const std::string fields = "ServerURL,UseCache,Verbose,Retries,TimeoutMs,Backoff,Ratio,tier,";
    TreeWriter w;
    root.Save(w);
    // Without metadata the configuration becomes a group named after its type, and its object
    // field a screen in it. With metadata the configuration itself is the screen, so the object
    // field becomes a group within that. The null `spare` leaves no trace in either.
    EXPECT_EQ(w.out, "G:root{G:ConnectionConfig{" + fields + "S:outer{inner,port,}}G:Online{S:Server{" +
                         fields + "G:outer{inner,port,}}}}");

    // Found again rather than made twice.
    auto& online = root.GetCreateGroup<DebugConfig::Group>("Online");
    // Comparing addresses shows that the lookup returned the existing node; a second "Online"
    // would also raise the count checked below.
    EXPECT_EQ(&online, root.Settings[1].get());
    EXPECT_EQ(&online.GetCreateGroup<DebugConfig::Screen>("Server"), online.Settings[0].get());
    EXPECT_EQ(root.Settings.size(), 2u);
    EXPECT_EQ(DebugConfig::GetType("Tavlin.Core.ProjectConfig")->type,
              std::type_index(typeid(ProjectConfig)));
    EXPECT_EQ(DebugConfig::GetType("Nope"), nullptr);
}

}  // namespace
}  // namespace Tavlin::Core::Settings

#endif  // NDEBUG
