// What the ladder gives a player is kept from one invocation to the next: a mode reached through
// "play" alone is unlocked in the next one, and the ladder's repeat at its end comes at the same
// mission whether it was climbed in one invocation or several.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

using hftest::AppResult;
using hftest::has;
constexpr auto run = hftest::runLine;

// The saved cloud table, read without booting the game.
nlohmann::json savedCloud(const std::filesystem::path& dir) {
    const AppResult r = run("profile dump", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    const nlohmann::json dump = nlohmann::json::parse(r.out, nullptr, false);
    return dump.is_object() ? dump.value("#$&_CLOUDDATA_1", nlohmann::json::object())
                            : nlohmann::json::object();
}

int savedInt(const nlohmann::json& cloud, const char* key) {
    const auto it = cloud.find(key);
    return it != cloud.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// prefs.json holding a cloud table of the given JSON text.
std::string prefsWithCloud(const std::string& cloud) {
    nlohmann::json values;
    values["#$&_CLOUDDATA_1"] = {{"type", "string"}, {"value", cloud}};
    return nlohmann::json{{"version", 1}, {"values", values}}.dump();
}

// Each mode after the climb, on a day whose challenge is classic (a challenge lends its own
// mode): the modes reached play unlocked, the one above the level still says it is locked.
void expectModesAsReached(const std::filesystem::path& dir) {
    struct Case {
        const char* mode;
        bool locked;
    };
    for (const Case c : {Case{"massacre", false}, Case{"hardcore", false}, Case{"pitchblack", true}}) {
        SCOPED_TRACE(c.mode);
        hftest::TempDir copy;
        std::filesystem::copy(dir / "data", copy.path() / "data", std::filesystem::copy_options::recursive);
        const AppResult r =
            run(std::string("play --mode ") + c.mode + " --runs 1 --seed 1 --date 2027-01-06T12:00:00Z",
                copy.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(has(r.out, "locked for this player"), c.locked) << r.out;
        if (c.locked) {
            EXPECT_TRUE(has(r.out, "(it unlocks at mission 12)")) << r.out;
        }
    }
}

TEST(PlayProgress, AModeReachedThroughPlayAloneIsUnlockedAndSavedWithItsMission) {
    HF_SKIP_UNLESS_OPTIMISED(
        "the climb to mission 8 takes minutes in this build; the optimised build plays it");
    hftest::TempDir dir;
    // Seed 1 finishes mission 8, hardcore's, in its run 32, never passing the mode select.
    const AppResult climb = run("play --runs 32 --seed 1 --date 2027-01-05T10:00:00Z", dir.path());
    ASSERT_EQ(climb.status, 0) << climb.err;
    ASSERT_TRUE(has(climb.out, "mission level 8\nsummary: 32 of 32 runs played")) << climb.out;
    const nlohmann::json cloud = savedCloud(dir.path());
    EXPECT_EQ(savedInt(cloud, "MODE_UNLOCKED_MASSACRE"), 1) << cloud.dump();
    EXPECT_EQ(savedInt(cloud, "MODE_UNLOCKED_HARDCORE"), 1) << "saved by the invocation that reached it";
    EXPECT_EQ(savedInt(cloud, "MODE_UNLOCKED_FLASHLIGHT"), 0);
    expectModesAsReached(dir.path());
}

// A save whose level passed the modes' missions before they were saved at completion (an older
// save, or one adopted from the server) has them unlocked when the game starts.
TEST(PlayProgress, ASavedLevelPastAModesMissionUnlocksItAtTheStart) {
    hftest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "data");
    hftest::writeFile(dir.path() / "data" / "prefs.json",
                      prefsWithCloud(R"({"#$&_VERSION":1,"PLAYTHROUGHS":40,"MICROGOAL_LEVEL":9})"));
    expectModesAsReached(dir.path());
    const AppResult r = run("play --runs 1 --seed 1 --date 2027-01-06T12:00:00Z", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json cloud = savedCloud(dir.path());
    EXPECT_EQ(savedInt(cloud, "MODE_UNLOCKED_HARDCORE"), 1) << cloud.dump();
    EXPECT_EQ(savedInt(cloud, "MODE_UNLOCKED_FLASHLIGHT"), 0) << cloud.dump();
}

// Past the last mission the ladder repeats once every goal is done. Which goals are done is
// saved, so an invocation that starts half-way up finds the same ones done as one that climbed
// from the first mission, and the repeat comes at the ladder's end in both.
TEST(PlayProgress, TheLaddersRepeatComesAtItsEndWhetherClimbedInOneInvocationOrTwo) {
    HF_SKIP_UNLESS_OPTIMISED("the ladder's end is about 390 runs away; the optimised build plays them");
    hftest::TempDir one, two;
    const AppResult whole = run("play --runs 400 --seed 1 --date 2027-01-05T10:00:00Z --json", one.path());
    ASSERT_EQ(whole.status, 0) << whole.err;

    const AppResult first = run("play --runs 200 --seed 1 --date 2027-01-05T10:00:00Z --json", two.path());
    ASSERT_EQ(first.status, 0) << first.err;
    const nlohmann::json halfway = savedCloud(two.path());
    ASSERT_LT(savedInt(halfway, "MICROGOAL_LEVEL"), 80)
        << "the first invocation stops below the ladder's end";
    const AppResult second = run("play --runs 200 --seed 1 --date 2027-01-20T10:00:00Z --json", two.path());
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "") << "a normal session prints no error line";

    for (const auto& [what, dir] : {std::pair{"one invocation", one.path()}, std::pair{"two", two.path()}}) {
        SCOPED_TRACE(what);
        const nlohmann::json cloud = savedCloud(dir);
        ASSERT_GT(savedInt(cloud, "MICROGOAL_LEVEL"), 80) << "the climb passed the ladder's end";
        EXPECT_EQ(savedInt(cloud, "missionLoopCount"), 1) << "the ladder repeated once, at its end";
    }
}

}  // namespace
