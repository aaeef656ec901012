// The JSON dump of the weapon and dog tables reports every table problem and says so in its result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "weapons/TableFixture.h"
#include "weapons/tables/TableDump.h"

namespace hftest {
namespace {

// Runs DumpTables against a temporary resource folder and captures its two streams: out receives
// the JSON, err the problems. The return value is 0 for clean tables and 1 when a problem was
// found.
class TableDumpTest : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(folder()); }
    std::filesystem::path folder() const { return dir_.path() / "resources"; }
    void write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a dump reads it.
        std::ofstream(folder() / (name + ".xml"), std::ios::binary) << text;
    }
    int dump(const char* which, bool nonPremium = false) {
        // Both streams are emptied first, so a test that dumps several times sees only the output
        // of the latest call.
        out.str("");
        err.str("");
        return weapontables::DumpTables(which, nonPremium, folder(), out, err);
    }
    using T = TableRows;
    TempDir dir_;
    std::ostringstream out, err;
};

TEST_F(TableDumpTest, GoodTablesPrintTheirRowsAndSucceed) {
    write("weapon_data", T::table("weapons", T::weapon("a") + T::weapon("b", {{"is_premium", "true"}})));
    write("companion_data", T::table("companions", T::dog("farm", 0, "DOG_PACK_DEFAULT")));
    // An empty selection dumps both tables, as the weapons and dogs keys read below show.
    EXPECT_EQ(dump(""), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    const auto j = nlohmann::json::parse(out.str());
    // Two written weapons plus the built-in row 0 make 3, which puts "b" at rows[2].
    EXPECT_EQ(j["weapons"]["WeaponCount"], 3);
    EXPECT_EQ(j["weapons"]["PremiumWeaponCount"], 1);
    EXPECT_EQ(j["weapons"]["rows"][2]["ID"], "b");
    EXPECT_EQ(j["dogs"]["rows"][0]["ID"], "farm");
}

TEST_F(TableDumpTest, EveryTableProblemFailsTheDump) {
    // The disabled "a" uses up number 1, so "b" has Index 2 at position 1. The zero fire rate of
    // "c" is a second, separate problem in the same table.
    write("weapon_data", T::table("weapons", T::weapon("a", {{"enabled", "false"}}) + T::weapon("b") +
                                                 T::weapon("c", {{"fire_rate", "0"}})));
    // The companion element is never closed, which makes the file malformed. No non-premium files
    // are written, so the last two cases meet missing files.
    write("companion_data", "<companions><companion id='x'></companions>");
    struct Case {
        const char* which;
        bool nonPremium;
        const char* message;
    } cases[] = {
        {"weapons", false, "weapon \"b\" has Index 2 but row position 1"},
        {"weapons", false, "weapon \"c\" needs a fire rate, reload time and attack time above 0"},
        {"dogs", false, "data file companion_data is not well-formed XML"},
        {"weapons", true, "data file weapon_non_premium_data does not exist!"},
        {"dogs", true, "data file companion_non_premium_data does not exist!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(dump(c.which, c.nonPremium), 1);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_TRUE(nlohmann::json::accept(out.str()));  // what loaded is still shown
    }
}

}  // namespace
}  // namespace hftest
