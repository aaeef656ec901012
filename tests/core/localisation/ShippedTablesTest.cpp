// Lints the string tables and credits files the game ships.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "core/localisation/TextDataLoader.h"
#include "core/util/Format.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;

// The build has to define this macro. The plain tests read the files under this folder straight
// from disk, without an engine.
const fs::path kResources = HF_RESOURCES_DIR;

// One string table file as the lint sees it. Faults are collected in problems instead of being
// asserted while reading, so a test can report them together with the language.
struct Table {
    std::string language;
    std::map<std::string, std::string> values;  // the entries that load on this platform
    std::vector<std::string> problems;
};

// Binary mode hands the bytes on without newline translation. A file that cannot be opened gives
// an empty string, which readTable then reports as not well-formed.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Joins text and CDATA in document order and descends into child elements, so "Fish <b>chips</b>"
// gives "Fish chips". Comments are left out, and a null node gives an empty string.
std::string innerText(const pugi::xml_node& node) {
    std::string out;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
        if (n.type() == pugi::node_element) out += innerText(n);
    }
    return out;
}

// A file that does not parse, or has no strings element, returns early with the problem noted and
// no values. A fault in a single entry only adds a problem, and reading goes on.
Table readTable(const fs::path& file) {
    Table t;
    t.language = file.stem().string();
    pugi::xml_document doc;
    const std::string text = readFile(file);
    // The default flags drop text made of blanks alone. With parse_ws_pcdata a value of two spaces
    // stays two spaces instead of reading as empty.
    const auto parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) {
        t.problems.push_back(std::string("not well-formed: ") + parsed.description());
        return t;
    }
    const pugi::xpath_node_set roots = doc.select_nodes("//strings");
    if (roots.size() != 1)
        t.problems.push_back("expected one strings element, found " + std::to_string(roots.size()));
    if (roots.empty()) return t;
    std::set<std::pair<std::string, std::string>> seen;
    // The search goes to any depth, so entries inside a grouping element count too. With several
    // strings elements only the first is read.
    for (const pugi::xpath_node& e : roots.first().node().select_nodes(".//entry")) {
        const pugi::xml_node platform = e.node().child("platform");
        const pugi::xml_node name = e.node().child("name");
        const pugi::xml_node value = e.node().child("value");
        // An absent child is a null node and tests false. An empty element such as <platform/> is
        // present and passes.
        if (!platform || !name || !value) {
            t.problems.push_back("entry without platform, name or value at offset " +
                                 std::to_string(e.node().offset_debug()));
            continue;
        }
        const std::string id = innerText(name);
        // GetConvertedName upper-cases but does not trim, so blanks need their own check: "Txt_ok"
        // fails the first comparison, while "TXT OK" passes it and fails on the blank.
        if (id != StringTable::GetConvertedName(id) || id.empty() ||
            id.find_first_of(" \t\r\n") != std::string::npos)
            t.problems.push_back("id is not upper case without blanks: [" + id + "]");
        // The key includes the platform text, so one id may have a row for IOS and another for
        // ANDROID. This runs before the platform filter, so rows that do not load here are linted
        // as well.
        if (!seen.insert({id, innerText(platform)}).second) t.problems.push_back("duplicate id " + id);
        if (!StringTable::IsValidPlatform(innerText(platform))) continue;
        // Catches rows whose platform texts differ but which both load here, such as an empty one
        // and "ANDROID". emplace keeps the first value.
        if (!t.values.emplace(id, innerText(value)).second) t.problems.push_back("duplicate id " + id);
    }
    return t;
}

// The names of the placeholders: "{0}" and "{0:N0}" both name 0; "{TARGET}" names TARGET.
std::multiset<std::string> placeholders(const std::string& value) {
    static const std::regex token(R"(\{([A-Za-z0-9_]+)[^{}]*\})");
    // A multiset ignores order, so a translation may move its placeholders, but it still counts
    // repeats: "{0} {0}" differs from "{0}".
    std::multiset<std::string> out;
    // Doubled braces stand for literal ones and must go before the search: "{{0}} {1}" becomes "0
    // {1}" and names only 1.
    std::string cleaned = std::regex_replace(value, std::regex(R"(\{\{|\}\})"), "");
    for (std::sregex_iterator it(cleaned.begin(), cleaned.end(), token), end; it != end; ++it)
        out.insert((*it)[1]);
    return out;
}

// Keeps the order of ShippedLanguages. A missing file fails the calling test and is left out, so
// the result can be shorter than the list of languages.
std::vector<Table> shippedTables() {
    std::vector<Table> out;
    for (const auto& def : StringTable::ShippedLanguages()) {
        const fs::path file =
            kResources / (std::string(StringTable::kShippedBaseName) + def.stringtableName + ".xml");
        EXPECT_TRUE(fs::exists(file)) << file;
        if (fs::exists(file)) out.push_back(readTable(file));
    }
    return out;
}

TEST(ShippedStringTables, AreWellFormedWithUniqueUpperCaseIds) {
    const std::vector<Table> tables = shippedTables();
    ASSERT_GE(tables.size(), 3u);
    for (const Table& t : tables) {
        EXPECT_TRUE(t.problems.empty()) << t.language << ": " << ::testing::PrintToString(t.problems);
        EXPECT_FALSE(t.values.empty()) << t.language;
    }
}

TEST(ShippedStringTables, EveryLanguageHasTheEnglishIdsWithTheSamePlaceholders) {
    const std::vector<Table> tables = shippedTables();
    ASSERT_FALSE(tables.empty());
    const Table& english = tables.front();
    // The first table is the reference for the others. If the English file were missing, another
    // language would move to the front, so the test stops here.
    ASSERT_EQ(english.language, "English");
    for (const Table& other : tables) {
        for (const auto& [id, value] : english.values) {
            auto it = other.values.find(id);
            if (it == other.values.end()) {
                ADD_FAILURE() << other.language << " lacks " << id;
                continue;
            }
            EXPECT_EQ(placeholders(it->second), placeholders(value)) << other.language << " " << id;
            EXPECT_FALSE(it->second.empty()) << other.language << " " << id;
        }
        for (const auto& [id, value] : other.values)
            EXPECT_TRUE(english.values.count(id))
                << other.language << " has " << id << ", which English lacks";
    }
}

TEST(ShippedStringTables, NumberedPlaceholdersAreValidFormats) {
    for (const Table& t : shippedTables()) {
        for (const auto& [id, value] : t.values) {
            const auto names = placeholders(value);
            // all_of is true for an empty range, so values without placeholders are ruled out
            // first. A value with a named token such as {TARGET} is skipped, even when it also
            // holds {0}.
            const bool numbered =
                !names.empty() && std::all_of(names.begin(), names.end(), [](const std::string& n) {
                    return std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
                });
            if (!numbered) continue;
            // Two arguments serve {0} and {1}; a value that uses {2} has no argument for it.
            const hf::FormatResult r = hf::formatComposite(value, 1234, 5678);
            EXPECT_TRUE(r.ok) << t.language << " " << id << ": " << r.error;
        }
    }
}

// Derives from the plain engine fixture, so resources do not come from the temporary folder that
// LocalisationFixture sets up.
class ShippedResourcesTest : public hftest::EngineFixture {};

TEST_F(ShippedResourcesTest, EveryShippedLanguageLoadsWithTheTimerUnits) {
    engine::GameObject& root = engine::GameObject::create("Hollowfield");
    auto& strings = root.addComponent<StringTable>();
    strings.languageDefinitions = StringTable::ShippedLanguages();
    strings.baseStringTableName = std::string(StringTable::kShippedBaseName);
    strings.Init();
    using namespace std::chrono_literals;
    for (std::size_t i = 0; i < strings.languageDefinitions.size(); ++i) {
        // Cleared on each round, so a message found below belongs to this language.
        engine::Log::clear();
        strings.SetLanguage(static_cast<int>(i));
        EXPECT_FALSE(engine::Log::contains("String table does not exist!")) << i;
        EXPECT_FALSE(engine::Log::contains("Skipping")) << i;
        // Eight days are one week and one day, so three units use the week, day and hour formats.
        // A missing format id would translate to itself and leave "TXT_" in the text.
        const std::string timer = strings.FormatTimer(24h * 8 + 2h + 3min, 3);
        EXPECT_EQ(timer.find("TXT_"), std::string::npos) << timer;
        EXPECT_NE(strings.Translate("TXT_INTERNETCONNECTION"), "TXT_INTERNETCONNECTION") << i;
    }
}

TEST_F(ShippedResourcesTest, CreditsExistForEveryLanguageWord) {
    using engine::SystemLanguage;
    for (SystemLanguage language :
         {SystemLanguage::English, SystemLanguage::French, SystemLanguage::German, SystemLanguage::Italian,
          SystemLanguage::Portuguese, SystemLanguage::Spanish}) {
        engine::Log::clear();
        TextDataLoader loader("credits", "list", false);
        // The constructor has already loaded the English file, and a failed load keeps earlier
        // entries. Without this line a missing file could still look filled.
        loader.TextEntries.clear();
        loader.SetLanguage(language);
        EXPECT_FALSE(loader.TextEntries.empty()) << engine::name(language);
        EXPECT_FALSE(engine::Log::contains("Skipping")) << engine::name(language);
        EXPECT_FALSE(engine::Log::contains("does not exist")) << engine::name(language);
    }
}

}  // namespace
