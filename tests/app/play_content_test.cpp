// What a player with a full armoury hears and sees through "hollowfield play": each weapon
// family's sounds and camera shakes, grave dogs freed, grenades that each count their own kills,
// played sessions that log no warning, and damaged shipped tables refused before any run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AppRunner.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using Result = hftest::AppResult;

// Every weapon and dog owned, a run finished.
void seedFullArmoury(const fs::path& dataDir) {
    std::string cloud = R"({\"#$&_VERSION\":1,\"PLAYTHROUGHS\":1,\"NUM_WEAPONS_UNLOCKED\":16)";
    for (const char* id : {"pistol", "shotgun", "smg", "magnum", "twins", "magnum_v2", "hunting_rifle",
                           "grenade_launcher", "crossbow", "frag_grenade", "minigun", "assault_rifle",
                           "assault_rifle_v2", "chainsaw", "flamethrower", "concrete_cutter"})
        cloud += std::string(R"(,\")") + id + R"(unlocked\":1)";
    for (const char* dog : {"DEFAULT", "BELGIANMALINOIS", "DOBERMAN", "MASTIFF", "WOLF"})
        cloud += std::string(R"(,\"DOG_PACK_)") + dog + R"(\":1)";
    cloud += "}";
    fs::create_directories(dataDir);
    std::ofstream(dataDir / "prefs.json") << R"({"values": {"#$&_CLOUDDATA_1": {"type": "string", "value": ")"
                                          << cloud << R"("}}, "version": 1})";
}

class PlayContent : public ::testing::Test {
  protected:
    void SetUp() override { seedFullArmoury(dir.path() / "data"); }
    Result run(const std::string& args) { return hftest::runLine("play " + args, dir.path()); }
    hftest::TempDir dir;
};

// The lines of the output that start with the prefix, each without it.
std::vector<std::string> linesOf(const std::string& out, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

// "name xN" of a list line; 0 when it is not there.
int countIn(const std::string& line, const std::string& name) {
    const std::regex item("(?:^|, )" + name + " x(\\d+)");
    std::smatch m;
    return std::regex_search(line, m, item) ? std::stoi(m[1]) : 0;
}

TEST_F(PlayContent, EachWeaponFamilyIsHeardAndShakesTheCamera) {
    struct Family {
        const char* loadout;
        std::vector<const char*> fireSounds;  // any of them counts
        const char* shake;                    // null for a family that shakes nothing
        int seed;                             // one whose crates hand the family out
    };
    const Family families[] = {
        {"grenade_launcher,crossbow,hunting_rifle",
         {"launcherShot", "crossbowShot", "rifleShot"},
         "blastShake",
         2},
        {"smg,minigun,assault_rifle_v2",
         {"smgShot01", "smgShot02", "minigunFire", "rifleBurst01", "rifleBurst02"},
         nullptr,
         2},
        {"chainsaw,flamethrower,concrete_cutter",
         {"chainsawCut", "flameBurst", "cutterCut"},
         "blastShake",
         2},
        {"frag_grenade,shotgun,twins", {"fragPinPull"}, "recoilShake", 6},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.loadout);
        hftest::TempDir fresh;  // each family from the same seeded profile
        seedFullArmoury(fresh.path() / "data");
        const Result r = hftest::runLine("play --mode hardcore --audio --runs 2 --max-seconds 240 --seed " +
                                             std::to_string(f.seed) + " --loadout " + f.loadout,
                                         fresh.path());
        ASSERT_EQ(r.status, 0) << r.err;
        int fired = 0, shaken = 0;
        for (const std::string& line : linesOf(r.out, "  audio: "))
            for (const char* sound : f.fireSounds) fired += countIn(line, sound);
        if (f.shake)
            for (const std::string& line : linesOf(r.out, "  camera: ")) shaken += countIn(line, f.shake);
        EXPECT_GT(fired, 0) << r.out;
        if (f.shake) {
            EXPECT_GT(shaken, 0) << r.out;
        }
    }
}

TEST_F(PlayContent, EveryGrenadeOfTheLauncherCountsItsOwnKills) {
    // A press is one shot: the launcher fires once per tap and each blast's kill list is its own.
    const Result r =
        run("--mode hardcore --audio --verbose --runs 3 --seed 2 --max-seconds 240 --loadout "
            "grenade_launcher,crossbow,hunting_rifle");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::regex shots(
        R"(grenade_launcher (\d+)\); kills by weapon: (?:[a-z_0-9]+ \d+, )*grenade_launcher (\d+))");
    int grenades = 0, kills = 0;
    for (const std::string& line : linesOf(r.out, "  weapons: ")) {
        std::smatch m;
        if (std::regex_search(line, m, shots)) {
            grenades += std::stoi(m[1]);
            kills += std::stoi(m[2]);
        }
    }
    for (const std::string& line : linesOf(r.out, "  audio: ")) {
        // Every shot heard is a shot taken, and every grenade explodes.
        EXPECT_EQ(countIn(line, "launcherShot"), countIn(line, "grenadeExplosion")) << line;
    }
    ASSERT_GT(grenades, 0) << r.out;
    EXPECT_GE(kills, grenades) << "grenades that killed nothing\n" << r.out;
}

TEST_F(PlayContent, GraveDogsAreFreedAndTheirKillsPrinted) {
    // Runs 2 to 4 go for the first mission's early deaths; the ones after play long again.
    const Result r = run("--mode classic --runs 6 --seed 3 --max-seconds 300");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::regex dogLine(R"(^([a-z]+) \(grave\), freed (\d+), kills (\d+)$)");
    int freed = 0, kills = 0, lines = 0;
    for (const std::string& line : linesOf(r.out, "  dog: ")) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, dogLine)) << line;
        ++lines;
        freed += std::stoi(m[2]);
        kills += std::stoi(m[3]);
    }
    EXPECT_EQ(lines, 6 * 5) << "one line per grave dog, five owned dogs a run\n" << r.out;
    EXPECT_GT(freed, 0) << r.out;
    EXPECT_GT(kills, 0) << r.out;
}

// One mode per case, so each stays within its time under the sanitizers.
class PlayedContent : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayedContent, SessionsLogNoWarning) {
    hftest::TempDir dir;
    seedFullArmoury(dir.path() / "data");
    const Result r = hftest::runLine(
        std::string("play --mode ") + GetParam() + " --runs 3 --seed 3 --date 2027-01-05T10:00:00Z",
        dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "a shipped template logged while played";
}

INSTANTIATE_TEST_SUITE_P(EveryMode, PlayedContent,
                         ::testing::Values("classic", "massacre", "pitchblack", "hardcore"));

// A copy of the shipped resources whose pistol row has lost its damage.
fs::path damagedResources(const fs::path& dir) {
    const fs::path copy = dir / "resources";
    fs::copy(HF_RESOURCES_DIR, copy, fs::copy_options::recursive);
    std::ifstream in(copy / "weapon_data.xml");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    const std::size_t row = text.find("id=\"pistol\"");
    const std::size_t damage = text.find(" damage=\"1\"", row);
    EXPECT_NE(damage, std::string::npos);
    text.erase(damage, std::string(" damage=\"1\"").size());
    std::ofstream(copy / "weapon_data.xml", std::ios::trunc) << text;
    return copy;
}

TEST(DamagedTables, PlayTheSessionAndTheMenusRefuseThemNamingFileAndRow) {
    hftest::TempDir dir;
    const fs::path resources = damagedResources(dir.path());
    for (const char* command : {"play", "run", "menu"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {"--data-dir", (dir.path() / "data").string(), "--resources",
                                         resources.string(), command};
        if (std::string(command) != "menu") args.insert(args.end(), {"--runs", "1"});
        const Result r = hftest::runApp(args);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.err.find("weapon_data.xml"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("<weapon id=\"pistol\"> has no attribute \"damage\""), std::string::npos)
            << r.err;
        EXPECT_EQ(r.out.find("run 1:"), std::string::npos) << "no run is played on a damaged table\n"
                                                           << r.out;
    }
}

}  // namespace

namespace {

TEST(DailyChallengeDog, OneEarnedWhileItsPopupWasMissedIsGivenWhenTheFrontEndOpens) {
    hftest::TempDir dir;
    fs::create_directories(dir.path() / "data");
    // Five challenges done, the fifth's dog never handed over.
    std::ofstream(dir.path() / "data" / "prefs.json")
        << R"({"values": {"#$&_CLOUDDATA_1": {"type": "string", "value": "{\"#$&_VERSION\":1,\"pistolunlocked\":1,)"
           R"(\"PLAYTHROUGHS\":1,\"DC_NUM_CHALLENGES_COMPLETE\":5}"}}, "version": 1})";
    const Result before = hftest::runLine("profile dump", dir.path());
    ASSERT_EQ(before.status, 0) << before.err;
    EXPECT_EQ(before.out.find("DOG_PACK_MASTIFF"), std::string::npos);
    const Result menu = hftest::runLine("menu", dir.path());
    ASSERT_EQ(menu.status, 0) << menu.err;
    const Result after = hftest::runLine("profile dump", dir.path());
    EXPECT_NE(after.out.find("\"DOG_PACK_MASTIFF\": 1"), std::string::npos) << after.out;
}

}  // namespace

namespace {

TEST(FunnelPopups, ClosingTheFirstWeaponPopupIsOneStepOfTheNewUserFunnel) {
    hftest::TempDir dir;
    const Result r = hftest::runLine("play --seed 1", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.out.find("first weapon unlocked: Pistol"), std::string::npos) << r.out;
    std::ifstream in(dir.path() / "data" / "analytics.jsonl");
    const std::regex step(R"("provider": ?"engine".*"name": ?"funnel\.nuf".*"Progression": ?10[,}])");
    int steps = 0;
    for (std::string line; std::getline(in, line);) steps += std::regex_search(line, step) ? 1 : 0;
    EXPECT_EQ(steps, 1);
}

}  // namespace
