/*
 * Checks how XML tables become typed rows. A loader asks GetFilePath for its resource, parses that
 * once and hands out rows, whose Init copies attributes into fields through GetValue. Since a
 * loader keeps its document, a test that needs another text writes the file, starts a new engine
 * on its folder, names the resource and only then reads. The later tests hold the quick attribute
 * and number readers against the general parsers, which serve as the reference.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "core/data/DataLoader.h"
#include "core/data/DataSet.h"
#include "core/data/XMLHelpers.h"
#include "core/util/Number.h"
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
        // Given a list, GetValue treats the name as a prefix and collects the numbered attributes,
        // adding them to what the list already holds.
        GetValue("unlock_", unlocks);
    }
    // The starting values differ from what a failed read leaves behind, such as 0, empty text or
    // opaque black, so a field that Init skipped shows up in a comparison. "kept" stays at the
    // front of `unlocks` because lists are appended to.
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
    // The second name is used only when the app root has its freemium features switched off;
    // without an app root the first one is taken.
    std::string GetFilePath() override { return ChooseResource("test_rows", "test_rows_non_premium"); }
};

// A table whose resource each test names before the first read.
class NamedTable : public DataLoader<TestRow, NamedTable> {
  public:
    using Data = TestRow;
    // Static, so it keeps its value from one test to the next; each test has to assign it again
    // before reading.
    static inline std::string resource;
    std::string GetFilePath() override { return resource; }
};

const std::filesystem::path kFixtures = std::filesystem::path(HF_TESTS_DIR) / "core" / "data" / "fixtures";

class DataTableTest : public hftest::EngineFixture {
  protected:
    void SetUp() override { useResources(kFixtures); }

    // Making a new engine also drops the tables loaded so far, which lets one test read the same
    // table class from several folders or texts.
    void useResources(const std::filesystem::path& folder) {
        auto cfg = defaultConfig();
        cfg.resourcesPath = folder;
        makeEngine(cfg);
    }

    // Writes one resource into a fresh folder and makes it the engine's resources.
    void useSingleResource(const std::string& name, const std::string& text) {
        const auto folder = dir_.path() / "resources";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the engine looks for it. Binary mode keeps line breaks as given.
        std::ofstream(folder / (name + ".xml"), std::ios::binary) << text;
        useResources(folder);
    }

    // The rows of a table with one row per text, each holding it as `attribute` (plus `extra`).
    auto rowsReading(const std::string& attribute, const std::vector<std::string>& texts,
                     const std::string& extra = "") {
        std::string text = "<rows>";
        // The texts go in without escaping, so they must not contain an apostrophe, an ampersand
        // or a less-than sign. One row per text, in the same order, lets callers pair row i with
        // text i.
        for (const auto& t : texts) text += "<row " + attribute + "='" + t + "'" + extra + "/>";
        useSingleResource("table", text + "</rows>");
        NamedTable::resource = "table";
        return NamedTable::Instance().Info();
    }

    // Called after useResources, so that the root belongs to the engine that goes on to read the
    // table.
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
    // A full colour component is expected as 255/256 = 0.99609375 and not as 1, while alpha is
    // exactly 1; the comparison below is exact.
    const float full = 255.0f / 256.0f;
    // Unreadable values become defaults rather than errors. The kind "Heavy" does not match HEAVY
    // because case counts, and reads as LIGHT, the first member. Spaces around a number are
    // accepted, so " -7 " reads as -7.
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
    // Messages quote the id as written in the file, before conversion, which is why the spaces
    // around -7 and the number too large for an int appear in them.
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
    // Emptying the caller's list must not reach the loader, whose next read still gives four rows.
    a.clear();
    EXPECT_EQ(first.Info().size(), 4u);
    EXPECT_EQ(b[0], first.Info()[0]);  // the same row objects
    // XMLDoc() and four Info() calls share one parse, seen as a single loading message.
    EXPECT_EQ(engine::Log::count("QX: Loading dataset/xml from: test_rows"), 1u);
}

TEST_F(DataTableTest, FreemiumSwitchChoosesTheTableOnceAndAMissingAppRootMeansPremium) {
    struct Case {
        const char* name;
        bool withRoot;
        bool freemiumOff;
        int firstId;
    };
    // The first row's id tells which table was read: 1 for the premium one, 100 for the other.
    for (const Case& c : {Case{"no app root", false, false, 1}, Case{"premium", true, false, 1},
                          Case{"non-premium", true, true, 100}}) {
        SCOPED_TRACE(c.name);
        // Each case needs a new engine, since the table chosen in the previous case would
        // otherwise stay loaded.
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
    // A name that climbs out of the resources folder is reported exactly like a file that is not
    // there, while a file that exists but does not parse gets a message of its own.
    const std::vector<Case> cases = {
        {"missing", "", "no_such_table", "data file no_such_table does not exist!"},
        {"outside the resources folder", "", "../persistent/prefs",
         "data file ../persistent/prefs does not exist!"},
        {"not well-formed", "<rows><row id='1'></rows>", "bad", "data file bad is not well-formed XML"},
        {"not XML at all", "id,name\n1,Pistol\n", "bad", "data file bad is not well-formed XML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases without a text still get a valid bad.xml, so their failure comes from the name
        // that is read and not from an empty folder.
        useSingleResource("bad", c.resource.empty() ? "<rows/>" : c.resource);
        NamedTable::resource = c.readName;
        EXPECT_EQ(NamedTable::Instance().XMLDoc(), nullptr);
        // Info() has to cope with the null document and give an empty list.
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
    // In the last case the final top-level node is a comment, so taking the last node instead of
    // the last element would give no rows. In the middle case the text, comment and CDATA nodes
    // between the rows must not turn into rows.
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
    // Both references stay letter for letter: the declared text is not put in, and the external
    // file is not read.
    EXPECT_EQ(rows[0]->name, "&big;&ext;");
}

// Reads in any order, again, and from a sub-row bound inside the row's own Init.
class FreeOrderRow : public DataSet {
  public:
    void Init() override {
        GetValue("c", c);
        GetValue("a", a);
        // Reads `c` a second time, after `a`, to show that a lookup does not use an attribute up.
        GetValue("c", again);
        // The qualified name is needed because Sub's own Init() hides the overload that takes a
        // node. That overload binds the node and then runs Sub::Init, which is what fills `sub.a`.
        // The read of `b` that follows must still go to the outer row.
        sub.DataSet::Init(node.first_child());
        GetValue("b", b);
        GetValue("n_", numbers);
        GetValue(kLongList, longList);
    }
    // A list name longer than the names built on the stack.
    static constexpr const char* kLongList =
        "a_list_whose_name_is_much_longer_than_the_usual_ones_in_tables_";
    class Sub : public DataSet {
      public:
        void Init() override { GetValue("a", a); }
        int a = -1;
    } sub;
    int a = -1, b = -1, c = -1, again = -1;
    std::vector<std::string> numbers, longList;
};
class FreeOrderTable : public DataLoader<FreeOrderRow, FreeOrderTable> {
  public:
    using Data = FreeOrderRow;
    std::string GetFilePath() override { return "table"; }
};

TEST_F(DataTableTest, AttributesAreFoundInAnyOrderAndInLongRows) {
    // Beyond the first 32 attributes, and lists longer than one batch of look-ups.
    std::string wide = "<row";
    for (int i = 0; i < 40; ++i) wide += " pad" + std::to_string(i) + "='0'";
    for (int i = 1; i <= 20; ++i) wide += " n_" + std::to_string(i) + "='" + std::to_string(i) + "'";
    // With 40 pad and 20 numbered attributes in front, `b`, `a` and `c` are the 61st to 63rd of
    // the row.
    wide += " b='2' a='1' c='3'><sub a='9'/></row>";
    const std::string longList = FreeOrderRow::kLongList;
    // The first row holds its attributes in reverse, with n_2 before n_1, yet the list must come
    // out by number. Its empty n_3 counts as an entry. The third row has one attribute and no
    // child element.
    useSingleResource("table", "<rows><row c='3' b='2' a='1' n_2='two' n_1='one' n_3='' " + longList +
                                   "1='x' " + longList + "2='y'><sub a='7'/></row>" + wide +
                                   "<row a='1'/></rows>");
    const auto rows = FreeOrderTable::Instance().Info();
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> twenty;
    for (int i = 1; i <= 20; ++i) twenty.push_back(std::to_string(i));
    const struct {
        int a, b, c, sub;
        // Missing attributes give 0 and not the starting -1, and so does the sub-row of the third
        // row, which is bound to an empty node.
        std::vector<std::string> numbers;
    } expected[] = {{1, 2, 3, 7, {"one", "two", ""}}, {1, 2, 3, 9, twenty}, {1, 0, 0, 0, {}}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(rows[i]->a, expected[i].a);
        EXPECT_EQ(rows[i]->b, expected[i].b);
        EXPECT_EQ(rows[i]->c, expected[i].c);
        EXPECT_EQ(rows[i]->again, expected[i].c);
        EXPECT_EQ(rows[i]->sub.a, expected[i].sub);
        EXPECT_EQ(rows[i]->numbers, expected[i].numbers);
        const std::vector<std::string> longExpected =
            i == 0 ? std::vector<std::string>{"x", "y"} : std::vector<std::string>{};
        EXPECT_EQ(rows[i]->longList, longExpected);
    }
    // A row read again later finds its own attributes, not the last row's.
    EXPECT_EQ(rows[0]->GetValue("n_1"), "one");
    EXPECT_EQ(rows[1]->GetValue("pad39"), "0");
    // Only the wide row has pad39, so the first row must answer with empty text even though the
    // other row was asked just before.
    EXPECT_EQ(rows[0]->GetValue("pad39"), "");
}

TEST_F(DataTableTest, WholeNumbersReadAsTheGeneralReaderDoes) {
    // Covers the step from nine to ten digits and both ends of the int range. One past either end
    // gives 0 rather than the nearest limit, and "12a" gives 0 rather than 12. Leading zeros do
    // not count towards the length. The smallest int is written as a subtraction because
    // 2147483648 is not an int literal.
    const std::vector<std::pair<std::string, int>> cases = {
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"999999999", 999999999},
        {"1000000000", 1000000000},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"+5", 5},
        {" 12 ", 12},
        {"12a", 0},
        {"", 0},
        {"-", 0},
        {"1e3", 0},
        {"--1", 0},
        {"00000000000000000042", 42},
    };
    std::vector<std::string> texts;
    for (const auto& c : cases) texts.push_back(c.first);
    const auto rows = rowsReading("id", texts, " enabled='true'");
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rows[i]->id, cases[i].second) << "\"" << cases[i].first << "\"";
        // The attribute behind the number has to read correctly whatever text the number held.
        EXPECT_TRUE(rows[i]->enabled);
    }
}

TEST_F(DataTableTest, BooleansReadAsTheGeneralReaderDoes) {
    // Near misses one letter short or long, such as "tru" and "truex", would slip through a reader
    // that compares only the first letters. The expected values come from the general parser, with
    // unreadable text counting as false.
    const std::vector<std::string> texts = {"true",  "false", "TRUE",   "False", " true", "false ", "tru",
                                            "truex", "fals",  "falsey", "",      "1",     "t",      "yes"};
    const auto rows = rowsReading("enabled", texts);
    ASSERT_EQ(rows.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(rows[i]->enabled, hf::parseBool(texts[i]).value_or(false)) << "\"" << texts[i] << "\"";
}

TEST_F(DataTableTest, DecimalsReadAsTheGeneralReaderDoes) {
    // Odd forms, then plain decimals of every length and place count around the seven digits
    // that are read in place, each bit for bit as the general reader reads it.
    std::vector<std::string> texts = {"0",         "-0",        "0.0",       "-0.0",     "3.",
                                      ".5",        "-.5",       "+1.5",      " 2.5 ",    "1e3",
                                      "1.5e1",     "1.5.2",     "--1",       "-",        "",
                                      "abc",       "1,5",       "0.1",       "16777217", "9999999",
                                      "99999999",  "0.3",       "2.675",     "1e39",     "007.5",
                                      "1.0000001", "123456.7",  "0.0000001", "3.4e38",   "1.17549435e-38",
                                      "-9999999",  "12345678.9"};
    // Makes 360 texts: 45 pairs of length and place count, times two signs and four seeds. Places
    // stay below digits, so a digit always remains in front of the point.
    for (int digits = 1; digits <= 9; ++digits)
        for (int places = 0; places < digits; ++places)
            for (const char* sign : {"", "-"})
                for (int seed = 0; seed < 4; ++seed) {
                    std::string n;
                    // Mixes the digits without randomness, so a failure can be repeated. With
                    // three digits and seed 1 this gives "036", and two places turn that into
                    // "0.36".
                    for (int d = 0; d < digits; ++d) n += char('0' + (seed * 7 + d * 3 + digits) % 10);
                    if (places > 0) n.insert(n.size() - std::size_t(places), ".");
                    texts.push_back(sign + n);
                }
    const auto rows = rowsReading("speed", texts);
    ASSERT_EQ(rows.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::optional<float> general = hf::parseFloat(texts[i]);
        // Text that does not parse, or parses to infinity or not-a-number, has to read as zero.
        const float expected = general && std::isfinite(*general) ? *general : 0.0f;
        // Compares bits because 0.0 and -0.0 are equal as numbers; a lost minus sign in "-0.0"
        // would otherwise pass.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(rows[i]->speed), std::bit_cast<std::uint32_t>(expected))
            << "\"" << texts[i] << "\" read " << rows[i]->speed << ", expected " << expected;
    }
}

// Every attribute of every element of every shipped XML resource reads through a row as the
// parser's own search finds it: in document order, backwards, in a scattered order, with a
// missing name and another row's read in between.
TEST_F(DataTableTest, ShippedTablesReadAsTheParsersOwnSearch) {
    // Has no Init of its own, so binding it reads no attributes and the order of look-ups is
    // entirely up to the test.
    class Probe : public DataSet {};
    std::size_t files = 0, reads = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(HF_RESOURCES_DIR)) {
        if (entry.path().extension() != ".xml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto doc = XMLHelpers::ParseXML(text, entry.path().string());
        ASSERT_TRUE(doc) << entry.path();
        ++files;
        // Collected per file and compared once at the end, so one run lists every differing
        // attribute instead of one failure for each.
        std::string mismatches;
        std::vector<pugi::xml_node> elements;
        // Walks the whole tree without recursion: down to the first child where there is one,
        // otherwise up until a node has a next sibling. Climbing past the document gives an empty
        // node, which ends the loop.
        for (pugi::xml_node n = doc->first_child(); n;) {
            if (n.type() == pugi::node_element) elements.push_back(n);
            if (n.first_child()) {
                n = n.first_child();
                continue;
            }
            while (n && !n.next_sibling()) n = n.parent();
            if (n) n = n.next_sibling();
        }
        for (const pugi::xml_node& element : elements) {
            std::vector<std::string> names;
            for (const pugi::xml_attribute& a : element.attributes()) names.emplace_back(a.name());
            const std::size_t n = names.size();
            std::vector<std::vector<std::size_t>> orders(3);
            for (std::size_t i = 0; i < n; ++i) {
                orders[0].push_back(i);
                orders[1].push_back(n - 1 - i);
                // Steps of seven wrapped around the count: with five attributes the order is 0, 2,
                // 4, 1, 3. The modulo cannot divide by zero, since the loop body runs only when
                // there are attributes.
                orders[2].push_back(i * 7 % n);
            }
            for (const auto& order : orders) {
                // A newly bound row for each order, so nothing found in the previous pass can help
                // or hinder this one.
                Probe row;
                row.DataSet::Init(element);
                for (std::size_t k = 0; k < order.size(); ++k) {
                    const std::string& name = names[order[k]];
                    // Halfway through, for example at k = 2 of 5, a missing name is looked up and
                    // a second row is read. Neither may disturb the look-ups that follow on the
                    // first row. With a single attribute this happens before its only read.
                    if (k == order.size() / 2) {
                        if (!row.GetValue(name + "_absent").empty()) mismatches += " " + name + "_absent";
                        if (pugi::xml_node child = element.first_child(); child && child.first_attribute()) {
                            Probe other;
                            other.DataSet::Init(child);
                            (void)other.GetValue(child.first_attribute().name());
                        }
                    }
                    ++reads;
                    if (row.GetValue(name) != element.attribute(name.c_str()).value())
                        mismatches += " <" + std::string(element.name()) + "> " + name;
                }
            }
        }
        EXPECT_EQ(mismatches, "") << entry.path();
    }
    // Without these floors, an empty or wrong folder would pass with nothing compared.
    EXPECT_GT(files, 20u);
    EXPECT_GT(reads, 1000u);
}

}  // namespace
