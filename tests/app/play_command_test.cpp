// The play command as a user runs it: every run's line tells the fences jumped, and a clean run
// writes nothing to the error stream.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AppRunner.h"
#include "support/EngineFixture.h"

namespace {

using Result = hftest::AppResult;

// Runs the program with args on the data folder dir.
constexpr auto run = hftest::runLine;

// "5,395" -> 5395.
int number(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    return std::stoi(digits);
}

TEST(PlayCommand, EveryRunTellsTheFencesJumpedAndAPlainRunLogsNoError) {
    hftest::TempDir dir;
    const Result r = run("play --runs 2 --seed 3 --max-seconds 30", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::regex line(R"(run \d+: mode classic, distance ([\d,]+) m, kills \d+, fences jumped (\d+), )");
    int runs = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), end; it != end; ++it) {
        ++runs;
        // Half a minute covers the first pasture's fences at 60, 200 and 340.
        EXPECT_GE(number((*it)[1]), 345) << r.out;
        EXPECT_GE(std::stoi((*it)[2]), 3) << r.out;
    }
    EXPECT_EQ(runs, 2) << r.out;
}

TEST(PlayCommand, PausingThroughTheHudStopsTheRunAndTheHudIsToldAtDeath) {
    hftest::TempDir dir;
    const Result r = run("play --runs 2 --seed 3 --pause-at 2 --verbose", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::regex pause(
        R"(  pause: paused at 2 s for 1 s of menu, distance ([\d,]+) m then ([\d,]+) m, run clock \+0\.00 s)");
    const std::regex hud(
        R"(  hud at death: distance [\d,]+ m, best shown "[\d,]+m", armour (off|[\d.]+ s), weapon [a-z_]+\n)");
    int pauses = 0, huds = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), pause), end; it != end; ++it) {
        ++pauses;
        EXPECT_EQ((*it)[1], (*it)[2]) << "the distance stands still while paused";
        EXPECT_GT(number((*it)[1]), 0);
    }
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), hud), end; it != end; ++it) ++huds;
    EXPECT_EQ(pauses, 2) << r.out;
    EXPECT_EQ(huds, 2) << r.out;

    for (const char* bad : {"--pause-at -3", "--pause-at soon", "--pause-at 0"}) {
        const Result b = run(std::string("play ") + bad, dir.path());
        EXPECT_EQ(b.status, 2) << bad;
        EXPECT_NE(b.err.find("--pause-at needs a whole number of seconds from 1"), std::string::npos)
            << b.err;
    }
}

TEST(PlayCommand, StartingAndPlayingLogsNoErrorLine) {
    hftest::TempDir dir;
    const Result r = run("play --runs 1 --seed 3 --max-seconds 5 --verbose", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string* text : {&r.out, &r.err}) {
        std::istringstream lines(*text);
        for (std::string l; std::getline(lines, l);) EXPECT_NE(l.rfind("error:", 0), 0u) << l;
    }
}

TEST(PlayCommand, RunsPickWeaponsFromCratesAndReportShotsAndKillsByWeapon) {
    hftest::TempDir dir;
    // The first weapon unlocks once a run has ended; crates then bring it. Runs 2 to 4 go for the
    // first mission's early deaths.
    const Result r = run("play --runs 5 --seed 3 --max-seconds 400 --verbose", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::regex runLine(R"(run \d+: mode classic, distance [\d,]+ m, kills ([\d,]+), )");
    const std::regex weaponLine(
        R"(  weapons: ([\d,]+) shots? fired(?: \(([^)]*)\))?; kills by weapon: (none|[^\n]*))");
    std::vector<int> kills;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), runLine), end; it != end; ++it)
        kills.push_back(number((*it)[1]));
    int runs = 0, armedRuns = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), weaponLine), end; it != end; ++it, ++runs) {
        ASSERT_LT(std::size_t(runs), kills.size()) << r.out;
        const int shots = number((*it)[1]);
        int byWeapon = 0;
        const std::string list = (*it)[3];
        const std::regex entry(R"(([a-z_0-9]+) ([\d,]+))");
        for (std::sregex_iterator e(list.begin(), list.end(), entry), stop; e != stop; ++e)
            byWeapon += number((*e)[2]);
        EXPECT_LE(byWeapon, kills[std::size_t(runs)]) << r.out;
        if (byWeapon > 0) {
            ++armedRuns;
            EXPECT_GT(shots, 0) << r.out;
        }
    }
    EXPECT_EQ(runs, 5) << r.out;
    EXPECT_GE(armedRuns, 1) << "a weapon from a crate killed something\n" << r.out;
}

TEST(PlayCommand, EachResultsStepTellsTheLeaderboardRankAndTheAchievementsUnlocked) {
    hftest::TempDir dir;
    const Result r = run("play --runs 2 --seed 4", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // The runs' results, split at each run line.
    std::vector<std::string> runs;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("run ", 0) == 0) runs.emplace_back();
        if (!runs.empty() && line.rfind("  results: ", 0) == 0) runs.back() += line + "\n";
    }
    ASSERT_EQ(runs.size(), 2u) << r.out;
    // Achievements by their shown names, each marked while it could not be sent.
    const std::regex achievement(R"([:,] ([A-Z][A-Za-z ]+?)( \(not sent: signed out\))?(?=,|\n))");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        // Not logged in to the social network: the player's own row comes first.
        EXPECT_NE(runs[i].find("  results: leaderboard, rank 1, friends list: not signed in\n"),
                  std::string::npos)
            << r.out;
        std::vector<std::string> seen;
        bool unsent = false;
        for (std::sregex_iterator it(runs[i].begin(), runs[i].end(), achievement), end; it != end; ++it) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), (*it)[1].str()), 0) << "told once per run\n"
                                                                               << r.out;
            seen.push_back((*it)[1]);
            unsent = unsent || (*it)[2].matched;
        }
        EXPECT_FALSE(seen.empty()) << "a run past 2000 m enters the corn\n" << r.out;
        // Signed out at first; the first results offer the game-services sign-in, once.
        EXPECT_EQ(unsent, i == 0) << r.out;
        EXPECT_EQ(runs[i].find("results: game services sign-in offered") != std::string::npos, i == 0)
            << r.out;
        EXPECT_EQ(runs[i].find("achievement_"), std::string::npos) << "no raw id\n" << r.out;
    }
}

}  // namespace

namespace {
// Each death goes through the results before the next run: the score screen shows and pays the
// run reward, the first run's results unlock the first weapon and offer the game-services sign-in,
// which a later run does not repeat.
TEST(PlayCommand, EachDeathGoesThroughTheResultsAndTheScoreScreenPaysTheRunReward) {
    hftest::TempDir dir;
    const Result r = run("play --runs 2 --seed 3", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> runs;
    for (std::size_t at = r.out.find("run 1:"); at != std::string::npos;) {
        const std::size_t next = r.out.find("\nrun ", at + 1);
        runs.push_back(r.out.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? next : next + 1;
    }
    ASSERT_EQ(runs.size(), 2u) << r.out;
    const std::regex score(R"(  results: score screen, ([\d,]+) coins? shown, ([\d,]+) coins? paid)");
    const std::regex wallet(
        R"(  wallet: ([\d,]+) coins? before, perks charged none, run reward ([\d,]+) coins?, ([\d,]+) coins? after)");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i]);
        std::smatch s, w;
        ASSERT_TRUE(std::regex_search(runs[i], s, score));
        ASSERT_TRUE(std::regex_search(runs[i], w, wallet));
        EXPECT_EQ(s[1], s[2]);
        EXPECT_EQ(s[2], w[2]);
        EXPECT_GT(number(w[2]), 0);
        const int bonus = i == 0 ? 500 : 0;
        EXPECT_EQ(number(w[3]), number(w[1]) + number(w[2]) + bonus);
        EXPECT_EQ(runs[i].find(", starting bonus 500 coins") != std::string::npos, i == 0);
        EXPECT_EQ(runs[i].find("results: first weapon unlocked: Pistol\n") != std::string::npos, i == 0);
        EXPECT_EQ(runs[i].find("results: game services sign-in offered") != std::string::npos, i == 0);
        // The score comes first, the mission screen after it.
        EXPECT_LT(runs[i].find("results: score screen"), runs[i].find("results: mission screen opened"));
    }
}
}  // namespace
