/*
 * Exercises configuration lookup from resource to single field: registered factories feed the two
 * Instance() singletons, the registry and the project search their asset lists by type, and
 * described fields turn text into typed values. The tests on the engine fixture rely on starting
 * with a new engine, since a resource registered or a registry loaded earlier would change what a
 * lookup finds. The field test needs no engine and works on a plain object.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/config/ConfigManager.h"
#include "core/config/ProjectConfig.h"
#include "engine/Resources.h"
#include "tests/core/config/TestConfigs.h"
#include "tests/support/EngineFixture.h"

namespace Tavlin::Core {
namespace {

using Testing::BaseConfig;
using Testing::ConnectionConfig;
using Testing::DerivedConfig;

class ConfigTest : public hftest::EngineFixture {};

TEST_F(ConfigTest, ProjectConfigIsAskedForAgainUntilTheResourceExists) {
    // This has to come before the registration: it shows that a failed lookup is not remembered,
    // because the same call succeeds a few lines further down.
    EXPECT_EQ(ProjectConfig::Instance(), nullptr);
    RegisterConfigResources(engine::Resources::store());
    auto project = ProjectConfig::Instance();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->AppName, "Hollowfield");
    EXPECT_TRUE(project->Configs.empty());
    EXPECT_EQ(ProjectConfig::Instance(), project);
}

TEST_F(ConfigTest, ResourceOfAnotherTypeCountsAsMissing) {
    // The two names are registered with each other's type, so something exists under both and only
    // a check of the type can turn it away.
    engine::Resources::registerConfig<ConfigManager>("ProjectConfig",
                                                     [] { return std::make_shared<ConfigManager>(); });
    engine::Resources::registerConfig<ProjectConfig>("ConfigManagerData",
                                                     [] { return std::make_shared<ProjectConfig>(); });
    EXPECT_EQ(ProjectConfig::Instance(), nullptr);
    // The registry never reads as none: an empty one stands in.
    EXPECT_TRUE(ConfigManager::Instance().AllConfigs.empty());
    EXPECT_EQ(ConfigManager::Instance().GetConfig<ConnectionConfig>(), nullptr);
}

TEST_F(ConfigTest, RegistryIsLoadedOnceAndSetConfigReplacesTheSameTypeAtTheEnd) {
    // Kept outside the factory so that pointer equality can show the registry holds this very
    // object and not a copy.
    auto shipped = std::make_shared<ConnectionConfig>();
    engine::Resources::registerConfig<ConfigManager>("ConfigManagerData", [shipped] {
        auto m = std::make_shared<ConfigManager>();
        m->AllConfigs.push_back(shipped);
        return m;
    });
    ConfigManager& registry = ConfigManager::Instance();
    EXPECT_EQ(&ConfigManager::Instance(), &registry);
    EXPECT_EQ(registry.GetConfig<ConnectionConfig>(), shipped);

    auto base = std::make_shared<BaseConfig>();
    auto derived = std::make_shared<DerivedConfig>();
    auto replacement = std::make_shared<ConnectionConfig>();
    // The list grows from [shipped] to [shipped, derived] to [shipped, derived, base]. Setting the
    // replacement then removes index 0 and appends, which leaves [derived, base, replacement];
    // swapping in place would have kept the replacement in front.
    registry.SetConfig(derived);
    registry.SetConfig(base);
    registry.SetConfig(replacement);
    ASSERT_EQ(registry.AllConfigs.size(), 3u);
    EXPECT_EQ(registry.AllConfigs[0], derived);  // a derived type is not "the same type"
    EXPECT_EQ(registry.AllConfigs[1], base);
    EXPECT_EQ(registry.AllConfigs[2], replacement);
    EXPECT_EQ(registry.GetConfig<ConnectionConfig>(), replacement);
    // The first asset of the type or derived from it.
    EXPECT_EQ(registry.GetConfig<BaseConfig>(), derived);

    registry.Clear();
    EXPECT_EQ(registry.GetConfig<BaseConfig>(), nullptr);
}

TEST_F(ConfigTest, ProjectConfigLookupByExactTypeOrByBase) {
    ProjectConfig project;
    auto derived = std::make_shared<DerivedConfig>();
    project.Configs = {derived};
    // The typeid lookup wants the exact type, so a derived asset does not answer for its base,
    // while the template lookup two lines down accepts it.
    EXPECT_EQ(project.GetConfig(typeid(BaseConfig)), nullptr);
    EXPECT_EQ(project.GetConfig(typeid(DerivedConfig)), derived);
    EXPECT_EQ(project.GetConfig<BaseConfig>(), derived);
    auto base = std::make_shared<BaseConfig>();
    // Appended behind the derived asset, so the exact lookup has to pass over the first entry to
    // reach it.
    project.Configs.push_back(base);
    EXPECT_EQ(project.GetConfig(typeid(BaseConfig)), base);
    EXPECT_EQ(project.GetConfig<ConnectionConfig>(), nullptr);
}

TEST_F(ConfigTest, TypesAreFoundByFullName) {
    const ConfigType* type = ConfigTypes::Find("Tavlin.Core.ProjectConfig");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->type, std::type_index(typeid(ProjectConfig)));
    // The cast checks the dynamic type of the created object, not merely that something was
    // returned.
    auto made = std::dynamic_pointer_cast<ProjectConfig>(type->create());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->AppShortName, "Hollowfield");
    EXPECT_EQ(ConfigTypes::Find(std::type_index(typeid(ProjectConfig))), type);
    EXPECT_EQ(ConfigTypes::Find("ProjectConfig"), nullptr);
    // The type was already found above, so a second registration is refused with false.
    EXPECT_FALSE(ConfigTypes::Register<ProjectConfig>());
}

TEST(ConfigFieldTest, DescribedFieldsConvertTextToTheirKind) {
    ConnectionConfig c;
    struct Fields : ConfigFieldVisitor {
        std::map<std::string, ConfigField> byName;
        // Stores copies of the fields, yet the copies still write through to `c`, as the checks on
        // its members after the loop show. `c` therefore has to outlive the map.
        void Visit(const ConfigField& f) override { byName[f.name] = f; }
    } fields;
    c.Describe(fields);
    EXPECT_EQ(fields.byName.at("outer").Object(), &c.outer);
    EXPECT_EQ(fields.byName.at("spare").Object(), nullptr);
    EXPECT_EQ(fields.byName.at("ServerURL").alternates,
              (std::vector<Settings::ConfigValueMetaData>{{"local", "http://localhost:8080"}}));

    struct Case {
        const char* field;
        const char* text;
        bool ok;
        const char* after;  // the field's text afterwards
    };
    // The rows run in order on one object, so `after` depends on the rows above. "2147483648" is
    // one more than a 32-bit integer holds, is refused, and leaves the -7 set just before. For
    // `tier`, "5" is accepted as the number of Medium, while 4 lies between Low (0) and Medium (5)
    // and names no member.
    const Case cases[] = {
        {"UseCache", "false", true, "False"},
        {"UseCache", " TRUE ", true, "True"},
        {"UseCache", "1", false, "True"},
        {"Retries", "-7", true, "-7"},
        {"Retries", "2147483648", false, "-7"},
        {"Retries", "3.5", false, "-7"},
        {"TimeoutMs", "9000000000", true, "9000000000"},
        {"Backoff", "0.1", true, "0.1"},
        {"Backoff", "1,5", false, "0.1"},
        {"Ratio", "1e-3", true, "0.001"},
        {"Ratio", "", false, "0.001"},
        {"ServerURL", "", true, ""},
        {"tier", "High", true, "High"},
        {"tier", "5", true, "Medium"},
        {"tier", "high", false, "Medium"},
        {"tier", "4", false, "Medium"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.field) + " <- '" + k.text + "'");
        ConfigField& f = fields.byName.at(k.field);
        EXPECT_EQ(f.SetFromText(k.text), k.ok);
        EXPECT_EQ(f.Text(), k.after);
    }
    EXPECT_EQ(c.Backoff, 0.1f);
    // Nine billion does not fit in 32 bits, so this also shows that the value was not cut down on
    // its way into the member.
    EXPECT_EQ(c.TimeoutMs, 9000000000);

    // A boolean becomes 1 in a number and the word "False" in a text, but an enumeration refuses
    // it.
    EXPECT_TRUE(fields.byName.at("Retries").SetFromBool(true));
    EXPECT_EQ(c.Retries, 1);
    EXPECT_TRUE(fields.byName.at("ServerURL").SetFromBool(false));
    EXPECT_EQ(c.ServerURL, "False");
    EXPECT_FALSE(fields.byName.at("tier").SetFromBool(true));
}

}  // namespace
}  // namespace Tavlin::Core
