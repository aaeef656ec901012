// The auto-play plays to the mission goals in "play": the first mission's early deaths, a goal
// that stood five runs skipped for coins, the ladder climbed; and its steering counts as steering.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

using hftest::AppResult;
using hftest::has;
constexpr auto run = hftest::runLine;

struct RunLine {
    int run = 0, distance = 0;
    std::string plan;  // the plan line before it, if any
};

std::vector<RunLine> runLines(const std::string& out) {
    std::vector<RunLine> runs;
    std::istringstream in(out);
    std::string plan;
    const std::regex re(R"(^run (\d+): mode \w+, distance ([\d,]+) m,)");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("plan: ", 0) == 0) plan = line.substr(6);
        std::smatch m;
        if (!std::regex_search(line, m, re)) continue;
        std::string d = m[2];
        std::erase(d, ',');
        runs.push_back({std::stoi(m[1]), std::stoi(d), plan});
        plan.clear();
    }
    return runs;
}

TEST(PlayGoals, TheFirstMissionsEarlyDeathsArePlayedForAfterTheFirstRun) {
    hftest::TempDir dir;
    const AppResult r = run("play --runs 6 --seed 1 --date 2027-01-05T10:00:00Z", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<RunLine> runs = runLines(r.out);
    ASSERT_EQ(runs.size(), 6u) << r.out;
    // The first run knows no goals yet: it plays for distance.
    EXPECT_EQ(runs[0].plan, "") << r.out;
    EXPECT_GT(runs[0].distance, 1000) << r.out;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(runs[std::size_t(i)].plan, "die before 250 m") << r.out;
        EXPECT_LT(runs[std::size_t(i)].distance, 250) << r.out;
    }
    EXPECT_TRUE(has(r.out, "goals completed \"Die before 250m 3 times\"")) << r.out;
    // With the early deaths done the runs go long again, seeking the crates of the weapon the
    // last goal names, and the mission is finished and paid.
    EXPECT_EQ(runs[4].plan, "seek the pistol crates") << r.out;
    EXPECT_GT(runs[4].distance, 1000) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("mission completed, mission level [1-9]"))) << r.out;
}

TEST(PlayGoals, AGoalThatStoodFiveRunsIsSkippedForCoinsAndTheLadderClimbs) {
    HF_SKIP_UNLESS_OPTIMISED("forty runs take minutes in this build; the optimised build plays them");
    hftest::TempDir dir;
    const AppResult r = run("play --runs 40 --seed 1 --date 2027-01-05T10:00:00Z", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "a normal session prints no error line";
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.out, m, std::regex(R"(  mission screen: skipped "[^"]+" after (\d+) runs, ([\d,]+) coins paid\n)")))
        << r.out;
    EXPECT_GE(std::stoi(m[1]), 5);
    EXPECT_GT(std::stoi(m[2]), 0);
    ASSERT_TRUE(
        std::regex_search(r.out, m, std::regex(R"(summary: 40 of 40 runs played, .* mission level (\d+)\n)")))
        << r.out;
    EXPECT_GE(std::stoi(m[1]), 8) << r.out;
}

// The ladder's last mission finished by a skip: its completion starts the ladder's repeat, which
// resets every goal (the one just skipped too) in the frame after the press. The skip was paid
// and the mission with it; the player goes on.
TEST(PlayGoals, ASkipThatFinishesTheLaddersLastMissionIsPaidAndTheLadderRepeats) {
    HF_SKIP_UNLESS_OPTIMISED("the ladder's end is 387 runs away; the optimised build plays them");
    hftest::TempDir dir;
    const AppResult r = run("play --runs 387 --seed 1 --date 2027-01-05T10:00:00Z", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "a normal session prints no error line";
    EXPECT_FALSE(has(r.out, "could not be pressed")) << r.out;
    // This seed's run 387 finishes mission 80, the last, with its second skip.
    const std::regex lastBySkip(
        R"(  mission screen: skipped "[^"]+" after \d+ runs, ([\d,]+) coins paid\n)"
        R"(  mission screen: after-mission popup MILESTONE_COMPLETED closed, [\d,]+ coins paid; mission level 80\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, lastBySkip))
        << "the seed no longer finishes the ladder with a skip: pick one that does\n"
        << r.out.substr(r.out.size() > 6000 ? r.out.size() - 6000 : 0);
    EXPECT_NE(m[1], "0") << "the skip was paid";
    EXPECT_TRUE(has(r.out, "summary: 387 of 387 runs played,")) << r.out.substr(r.out.size() - 400);
    EXPECT_TRUE(has(r.out, "mission level 80\n")) << r.out.substr(r.out.size() - 400);
}

TEST(PlayGoals, TheMidAirSawIsPlayedWithTheChainsawKeptForTheJumpsOverFences) {
    HF_SKIP_UNLESS_OPTIMISED(
        "the forty-three runs of the climb take minutes in this build; the optimised build plays them");
    hftest::TempDir dir;
    // Seed 1 climbs to mission 11 in 43 runs: the chainsaw came with mission 10 and the mission
    // asks for a zombie sawn in mid-air.
    const AppResult climb = run("play --runs 43 --seed 1 --date 2027-01-05T10:00:00Z", dir.path());
    ASSERT_EQ(climb.status, 0) << climb.err;
    ASSERT_TRUE(std::regex_search(
        climb.out, std::regex(R"(mission 11, [^\n]*"SAW 1 ZOMBIES IN MID-AIR" 1 to go[^\n]*\nsummary: )")))
        << climb.out;
    ASSERT_TRUE(std::regex_search(
        climb.out,
        std::regex(R"(popup MISSION_WEAPON_COMPLETED closed, [\d,]+ coins paid; mission level 10\n)")))
        << "mission 10 hands out its weapon, the chainsaw\n"
        << climb.out;

    // The next run from that save on a few seeds, each on its own copy.
    int sawKills = 0, midAir = 0;
    for (const char* seed : {"1", "12", "18"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        hftest::TempDir copy;
        std::filesystem::copy(dir.path() / "data", copy.path() / "data",
                              std::filesystem::copy_options::recursive);
        const AppResult r =
            run(std::string("play --runs 1 --seed ") + seed + " --date 2027-01-05T12:00:00Z --verbose",
                copy.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has(r.out, "plan: seek the chainsaw crates, saw zombies in mid-air over the fences\n"))
            << r.out;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            r.out, m,
            std::regex(
                R"(  weapons: [^\n]*kills by weapon: [^\n]*chainsaw (\d+)[^\n]*; (\d+) sawn in mid-air\n)")))
            << r.out;
        sawKills += std::stoi(m[1]);
        midAir += std::stoi(m[2]);
        EXPECT_TRUE(
            std::regex_search(r.out, std::regex(R"(goals completed [^\n]*"Saw 1 zombies in mid-air")")))
            << r.out;
    }
    // The saw's fuel goes on the jumps: a good share of its kills are made in the air (sawing
    // whatever comes in reach, these runs saw about one in five there).
    EXPECT_GE(3 * midAir, sawKills) << midAir << " of " << sawKills << " sawn in mid-air";
}

TEST(PlayGoals, HowLongAGoalHasStoodIsRememberedFromOneInvocationToTheNext) {
    hftest::TempDir dir;
    ASSERT_EQ(run("play --runs 2 --seed 1 --date 2027-01-05T10:00:00Z", dir.path()).status, 0);
    // The second run played for mission 1's open goals: each has stood one run.
    const std::filesystem::path memory = dir.path() / "data" / "goal_player.json";
    std::string text = hftest::readFile(memory);
    ASSERT_TRUE(has(text, "\"DISTANCE_FAILED_1_3\": 1")) << text;
    // Three more runs in sessions the player remembers; the next invocation's first run is the fifth.
    text = std::regex_replace(text, std::regex(": 1\\b"), ": 4");
    hftest::writeFile(memory, text);
    const AppResult r = run("play --runs 1 --seed 1 --date 2027-01-05T12:00:00Z", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "  mission screen: skipped \"Die before 250m 3 times\" after 5 runs")) << r.out;
    // A memory that cannot be read is no memory: the goals start afresh, nothing is skipped.
    hftest::writeFile(memory, "{not json");
    const AppResult fresh = run("play --runs 1 --seed 1 --date 2027-01-05T14:00:00Z", dir.path());
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_FALSE(has(fresh.out, "skipped")) << fresh.out;
    EXPECT_TRUE(has(hftest::readFile(memory), "\"stood\"")) << "rewritten whole";
}

// The memory is a file of the data dir like the game's own: the owner's only, and a write the
// file system refuses is a failure of the command that names the file.
TEST(PlayGoals, TheGoalsMemoryIsTheOwnersOnlyAndAFailedWriteFailsTheCommand) {
    hftest::TempDir dir;
    ASSERT_EQ(run("play --runs 2 --seed 1 --date 2027-01-05T10:00:00Z", dir.path()).status, 0);
    const std::filesystem::path memory = dir.path() / "data" / "goal_player.json";
    struct stat st {};
    ASSERT_EQ(::stat(memory.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string kept = hftest::readFile(memory);

    ::setenv("HOLLOWFIELD_FILE_FAULTS", "rename:goal_player.json:ENOSPC", 1);
    const AppResult r = run("play --runs 1 --seed 1 --date 2027-01-05T12:00:00Z", dir.path());
    ::unsetenv("HOLLOWFIELD_FILE_FAULTS");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(has(r.err, "the goals' patience was not kept")) << r.err;
    EXPECT_TRUE(has(r.err, "goal_player.json")) << r.err;
    EXPECT_EQ(hftest::readFile(memory), kept) << "the last memory stays whole";
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "data"))
        EXPECT_FALSE(has(e.path().filename().string(), "goal_player.json.tmp")) << e.path();
}

TEST(PlayGoals, AutoPlayedRunsAreNotReportedAsUnsteered) {
    hftest::TempDir dir;
    const AppResult r = run("play --runs 3 --seed 2", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string sent = hftest::readFile(dir.path() / "data" / "analytics.jsonl");
    ASSERT_TRUE(has(sent, "\"Bad Run\"")) << "bad-run reports are sent after the first run";
    EXPECT_FALSE(has(sent, "Didn't steer left or right")) << sent;
}

TEST(PlayGoals, TheSessionsDaysAreAWholeNumberOfRuns) {
    hftest::TempDir dir;
    for (const char* bad : {"--runs-per-day 0", "--runs-per-day x", "--runs-per-day 2 --frames 10"}) {
        const AppResult r = run(std::string("run ") + bad, dir.path());
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_TRUE(has(r.err, "--runs-per-day")) << r.err;
    }
}

}  // namespace
