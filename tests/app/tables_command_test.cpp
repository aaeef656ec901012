// "hollowfield tables" through the built program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/EngineFixture.h"

namespace {

// Runs the built program's tables command through the shell and checks the JSON it prints. Stdout
// and stderr go to two files in the test's temporary directory and are read back once the program
// has ended, so each run overwrites the output of the one before.
struct Result {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TablesCommandTest : public ::testing::Test {
  protected:
    Result run(const std::string& args) {
        const auto out = dir_.path() / "out", err = dir_.path() / "err";
        // The paths are quoted for the shell, but the arguments are not, so that one string such
        // as "tables weapons dogs" is split into separate words.
        const std::string cmd = std::string("'") + HF_APP_PATH + "' --data-dir '" +
                                (dir_.path() / "data").string() + "' " + args + " >'" + out.string() +
                                "' 2>'" + err.string() + "'";
        Result r;
        const int raw = std::system(cmd.c_str());
        // system() returns a wait status, not the exit code. A program ended by a signal has no
        // exit code, and -1 stands for that.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    hftest::TempDir dir_;
};

TEST_F(TablesCommandTest, PrintsTheWeaponRowsAsJson) {
    const Result r = run("tables weapons");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["file"], "weapon_data");
    const auto& rows = j["rows"];
    // The ASSERT guards the row lookups below, and ties the stated count to the rows really
    // printed.
    ASSERT_EQ(int(rows.size()), j["WeaponCount"].get<int>());
    EXPECT_EQ(rows[0]["PrefabData"]["PrefabName"], "None");
    EXPECT_EQ(rows[0]["InCrateBag"], false);
    EXPECT_EQ(rows[1]["ID"], "pistol");
    // A float 0.35 widened to double is about 0.34999999 and would not equal the literal. The
    // comparison holds because the shortest text, "0.35", is parsed as a double.
    EXPECT_EQ(rows[1]["PrefabData"]["ReloadTime"], 0.35);  // floats as their shortest text
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]["Index"], int(i));
    EXPECT_GT(j["PremiumWeaponCount"].get<int>(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "data"));  // reading tables writes nothing
}

TEST_F(TablesCommandTest, FreemiumSwitchAndBothTables) {
    // The switch selects another data file, which the "file" field shows. With no table named,
    // both are printed under their own keys.
    const Result dogs = run("tables dogs --freemium");
    ASSERT_EQ(dogs.status, 0) << dogs.err;
    const auto d = nlohmann::json::parse(dogs.out);
    EXPECT_EQ(d["file"], "companion_non_premium_data");
    EXPECT_EQ(d["rows"][0]["cloudID"], "DOG_PACK_DEFAULT");

    const Result both = run("tables --freemium");
    ASSERT_EQ(both.status, 0) << both.err;
    const auto b = nlohmann::json::parse(both.out);
    EXPECT_EQ(b["weapons"]["file"], "weapon_non_premium_data");
    EXPECT_EQ(b["weapons"]["PremiumWeaponCount"], 0);
    EXPECT_EQ(b["dogs"]["file"], "companion_non_premium_data");
}

TEST_F(TablesCommandTest, MistakesAreRefusedWithUsage) {
    // The cases are an unknown table, two tables at once, a repeated switch and an unknown switch.
    // Each must print the usage on stderr and nothing on stdout.
    for (const char* args :
         {"tables guns", "tables weapons dogs", "tables weapons --freemium --freemium", "tables --premium"}) {
        SCOPED_TRACE(args);
        const Result r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: hollowfield tables"), std::string::npos) << r.err;
    }
}

}  // namespace
