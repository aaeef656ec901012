// "hollowfield play --mode hardcore --loadout A,B,C" as a user runs it: the run's crates hold only
// the chosen weapons, the loadout is remembered for the next hardcore run, and a loadout the
// loadout screen would refuse is refused with a clear message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "AppRunner.h"
#include "support/EngineFixture.h"

namespace {

using Result = hftest::AppResult;

// A profile that owns the first four weapons and has finished a run.
void seedProfile(const std::filesystem::path& dataDir) {
    std::filesystem::create_directories(dataDir);
    // The cloud table is itself JSON text stored as a string value, so its quotes are escaped, and
    // the raw literal writes those backslashes as they stand. The temporary stream closes at the
    // end of the statement, so the file is complete before a command reads it.
    std::ofstream(dataDir / "prefs.json") << R"({
	"values": {
		"#$&_CLOUDDATA_1": {
			"type": "string",
			"value": "{\"#$&_VERSION\":1,\"pistolunlocked\":1,\"shotgununlocked\":1,\"smgunlocked\":1,\"magnumunlocked\":1,\"NUM_WEAPONS_UNLOCKED\":4,\"PLAYTHROUGHS\":1}"
		}
	},
	"version": 1
})";
}

// Each test gets its own directory, seeded before its body starts. The commands inside one test
// share that directory, which is how a later run can find what an earlier one remembered.
class PlayLoadout : public ::testing::Test {
  protected:
    void SetUp() override { seedProfile(dir.path() / "data"); }
    Result run(const std::string& args) {
        return hftest::runLine("play " + args, dir.path());  // in DIR/data
    }
    hftest::TempDir dir;
};

TEST_F(PlayLoadout, CratesHoldOnlyTheChosenWeaponsAndTheLoadoutIsRemembered) {
    const Result r =
        run("--mode hardcore --loadout magnum,shotgun,smg --runs 3 --seed 3 --max-seconds 200 --verbose");
    ASSERT_EQ(r.status, 0) << r.err;
    // The order differs from the argument's: magnum,shotgun,smg comes back as shotgun,smg,magnum.
    EXPECT_NE(r.out.find("loadout: shotgun,smg,magnum\n"), std::string::npos) << r.out;
    const std::set<std::string> chosen{"shotgun", "smg", "magnum"};
    // Takes the name out of each "name count" pair: "smg 12" yields "smg".
    const std::regex used(R"(([a-z_0-9]+) \d+)");
    // Group 1 is the optional list in brackets after the shots, group 2 the kills. An absent group
    // 1 reads as an empty string, so the inner loop passes over it.
    const std::regex weaponLine(
        R"(  weapons: [\d,]+ shots? fired(?: \(([^)]*)\))?; kills by weapon: ([^\n]*))");
    int runs = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), weaponLine), end; it != end; ++it, ++runs)
        for (int group : {1, 2}) {
            const std::string list = (*it)[group];
            for (std::sregex_iterator w(list.begin(), list.end(), used), stop; w != stop; ++w)
                EXPECT_TRUE(chosen.count((*w)[1])) << (*w)[1] << " is not in the loadout\n" << r.out;
        }
    // Without this count the weapon check would pass unnoticed if the pattern matched no line at
    // all.
    EXPECT_EQ(runs, 3) << r.out;

    // The next hardcore run without --loadout plays the same weapons.
    const Result again = run("--mode hardcore --max-seconds 2");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("loadout: shotgun,smg,magnum\n"), std::string::npos) << again.out;
}

TEST_F(PlayLoadout, TheFirstWeaponRowIsRememberedToo) {
    ASSERT_EQ(run("--mode hardcore --loadout pistol,magnum,smg --max-seconds 2").status, 0);
    const Result again = run("--mode hardcore --max-seconds 2");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("loadout: pistol,smg,magnum\n"), std::string::npos) << again.out;
}

TEST_F(PlayLoadout, ALoadoutTheScreenWouldRefuseIsAUsageError) {
    struct Case {
        const char* args;
        const char* message;
    };
    // Each message is searched for as a substring, so the crossbow case stops before the list of
    // usable weapons. The seeded profile has no crossbow unlocked, while the classic case names
    // three owned weapons, leaving the mode as the reason for refusal.
    const Case cases[] = {
        {"--mode hardcore --loadout pistol,laser,smg", "--loadout: unknown weapon 'laser'"},
        {"--mode hardcore --loadout pistol,pistol,smg", "--loadout: pistol is given more than once"},
        {"--mode hardcore --loadout pistol,smg", "--loadout: 2 weapons given; the loadout takes 3"},
        {"--mode hardcore --loadout pistol,smg,crossbow",
         "--loadout: crossbow cannot be chosen (usable weapons: "},
        {"--mode classic --loadout pistol,smg,magnum", "--loadout is for --mode hardcore"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out.find("run 1:"), std::string::npos) << c.args << ": nothing is played";
    }
    // Nothing refused was remembered.
    const Result after = run("--mode hardcore --max-seconds 2");
    ASSERT_EQ(after.status, 0) << after.err;
    // All the refused commands used this same directory, so a loadout saved by one of them would
    // appear here in place of "none".
    EXPECT_NE(after.out.find("loadout: none\n"), std::string::npos) << after.out;
}

}  // namespace
