#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "core/data/DataLoader.h"
#include "core/data/DataSet.h"
#include "core/data/XMLHelpers.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

namespace {

HF_ENUM(TestKind, int, LIGHT, MEDIUM, HEAVY)

class TestRow : public DataSet {
  public:
    void Init() override {
        GetValue("id", id);
        name = GetValue("name");
        GetValue("speed", speed);
        GetValue("enabled", enabled);
        GetValue("colour", colour);
        GetValue("kind", kind);
        GetValue("unlock_", unlocks);
    }
    int id = -1;
    std::string name = "unset";
    float speed = -1;
    bool enabled = true;
    engine::Color colour{9, 9, 9, 9};
    TestKind kind = TestKind::MEDIUM;
    std::vector<std::string> unlocks{"kept"};
};

class TestTable : public DataLoader<TestRow, TestTable> {
  public:
    using Data = TestRow;
    std::string GetFilePath() override { return ChooseResource("test_rows", "test_rows_non_premium"); }
};

// A table whose resource each test names before the first read.
class NamedTable : public DataLoader<TestRow, NamedTable> {
  public:
    using Data = TestRow;
    static inline std::string resource;
    std::string GetFilePath() override { return resource; }
};

const std::filesystem::path kFixtures = std::filesystem::path(HF_TESTS_DIR) / "core" / "data" / "fixtures";

class DataTableTest : public hftest::EngineFixture {
  protected:
    void SetUp() override { useResources(kFixtures); }

    void useResources(const std::filesystem::path& folder) {
        auto cfg = defaultConfig();
        cfg.resourcesPath = folder;
        makeEngine(cfg);
    }

    // Writes one resource into a fresh folder and makes it the engine's resources.
    void useSingleResource(const std::string& name, const std::string& text) {
        const auto folder = dir_.path() / "resources";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (name + ".xml"), std::ios::binary) << text;
        useResources(folder);
    }

    void makeAppRoot(bool freemiumOff) {
        auto& root = engine::GameObject::create("Hollowfield").addComponent<Hollowfield>();
        root.deactivateFreemiumFeatures = freemiumOff;
    }
};

TEST_F(DataTableTest, GettersReadEachRowsAttributes) {
    const auto rows = TestTable::Instance().Info();
    ASSERT_EQ(rows.size(), 4u);
    struct Expect {
        int id;
        std::string name;
        float speed;
        bool enabled;
        engine::Color colour;
        TestKind kind;
        std::vector<std::string> unlocks;
    };
    const float full = 255.0f / 256.0f;
    const std::vector<Expect> expected = {
        {1, "Pistol", 1.5f, true, {full, 0, full, 1}, TestKind::HEAVY, {"kept", "a", "b"}},
        {0, "", 0.0f, false, {0, 0, 0, 1}, TestKind::HEAVY, {"kept"}},
        {-7, "Caf\u00e9 & co", -0.25f, false, {full, 0, 0, 1}, TestKind::LIGHT, {"kept", "only"}},
        {0, "", 0.0f, true, {0, 0, 0, 1}, TestKind::MEDIUM, {"kept"}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const TestRow& r = *rows[i];
        EXPECT_EQ(r.id, expected[i].id);
        EXPECT_EQ(r.name, expected[i].name);
        EXPECT_EQ(r.speed, expected[i].speed);
        EXPECT_EQ(r.enabled, expected[i].enabled);
        EXPECT_EQ(r.colour, expected[i].colour);
        EXPECT_EQ(r.kind, expected[i].kind);
        EXPECT_EQ(r.unlocks, expected[i].unlocks);
        EXPECT_STREQ(r.node.name(), "row");
    }
    EXPECT_TRUE(logContains("QX: Loading dataset/xml from: test_rows"));
    EXPECT_TRUE(
        logContains("the attribute \"kind\" of the row <row id=\" -7 \"> names no member: \"Heavy\""));
    EXPECT_TRUE(logContains("the row <row id=\"2147483648\"> has no attribute \"colour\""));
    EXPECT_TRUE(logContains("the row <row id=\"2147483648\"> has no attribute \"name\""));
}

TEST_F(DataTableTest, OneLoaderPerTableAndANewRowListOnEachRead) {
    TestTable& first = TestTable::Instance();
    EXPECT_EQ(&first, &TestTable::Instance());
    ASSERT_TRUE(first.XMLDoc());
    auto a = first.Info();
    auto b = first.Info();
    EXPECT_NE(&a, &b);
    a.clear();
    EXPECT_EQ(first.Info().size(), 4u);
    EXPECT_EQ(b[0], first.Info()[0]);  // the same row objects
    EXPECT_EQ(engine::Log::count("QX: Loading dataset/xml from: test_rows"), 1u);
}

TEST_F(DataTableTest, FreemiumSwitchChoosesTheTableOnceAndAMissingAppRootMeansPremium) {
    struct Case {
        const char* name;
        bool withRoot;
        bool freemiumOff;
        int firstId;
    };
    for (const Case& c : {Case{"no app root", false, false, 1}, Case{"premium", true, false, 1},
                          Case{"non-premium", true, true, 100}}) {
        SCOPED_TRACE(c.name);
        useResources(kFixtures);
        if (c.withRoot) makeAppRoot(c.freemiumOff);
        ASSERT_FALSE(TestTable::Instance().Info().empty());
        EXPECT_EQ(TestTable::Instance().Info()[0]->id, c.firstId);
        // The choice is made at the first read only.
        if (Hollowfield* root = Hollowfield::Instance()) root->deactivateFreemiumFeatures = !c.freemiumOff;
        EXPECT_EQ(TestTable::Instance().Info()[0]->id, c.firstId);
    }
}

TEST_F(DataTableTest, UnusableResourcesGiveNoDocumentAndNoRows) {
    struct Case {
        const char* name;
        std::string resource;  // written as bad.xml unless empty
        std::string readName;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing", "", "no_such_table", "data file no_such_table does not exist!"},
        {"outside the resources folder", "", "../persistent/prefs",
         "data file ../persistent/prefs does not exist!"},
        {"not well-formed", "<rows><row id='1'></rows>", "bad", "data file bad is not well-formed XML"},
        {"not XML at all", "id,name\n1,Pistol\n", "bad", "data file bad is not well-formed XML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useSingleResource("bad", c.resource.empty() ? "<rows/>" : c.resource);
        NamedTable::resource = c.readName;
        EXPECT_EQ(NamedTable::Instance().XMLDoc(), nullptr);
        EXPECT_TRUE(NamedTable::Instance().Info().empty());
        EXPECT_TRUE(logContains(c.message));
    }
}

TEST_F(DataTableTest, RootIsTheLastTopLevelElementAndOnlyElementsAreRows) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> ids;
    };
    const std::vector<Case> cases = {
        {"empty root", "<rows></rows>", {}},
        {"text and comments between rows",
         "<rows>text<!-- c --><row id='1'/><![CDATA[x]]><row id='2'/></rows>",
         {1, 2}},
        {"declaration, document type and trailing comment",
         "<?xml version='1.0'?><!DOCTYPE rows><rows><row id='3'/></rows><!-- end -->",
         {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useSingleResource("table", c.text);
        NamedTable::resource = "table";
        std::vector<int> ids;
        for (const auto& row : NamedTable::Instance().Info()) ids.push_back(row->id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(DataTableTest, DeclaredEntitiesAreNotExpanded) {
    useSingleResource("table",
                      "<!DOCTYPE rows [<!ENTITY big \"boom\"><!ENTITY ext SYSTEM \"file:///etc/passwd\">]>"
                      "<rows><row id='1' name='&big;&ext;'/></rows>");
    NamedTable::resource = "table";
    const auto rows = NamedTable::Instance().Info();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->name, "&big;&ext;");
}

}  // namespace
