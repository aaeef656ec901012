// Flows between screens as the play command meets them: an achieved daily challenge after a run,
// the mission screen's payments, and what each invocation leaves on disk for the next one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AppRunner.h"
#include "support/EngineFixture.h"

namespace {

using hftest::AppResult;
using hftest::has;
constexpr auto run = hftest::runLine;

std::vector<nlohmann::json> jsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return lines;
}

// The engine's own "Currency Gained" events in the analytics record, as (origin, amount).
std::vector<std::pair<std::string, int>> coinsGained(const std::filesystem::path& dataDir) {
    std::vector<std::pair<std::string, int>> gained;
    std::istringstream in(hftest::readFile(dataDir / "analytics.jsonl"));
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_object() && e.value("provider", "") == "engine" && e.value("name", "") == "Currency Gained")
            gained.emplace_back(e["attributes"].value("ExchangedFor", ""),
                                e["attributes"].value("Amount", 0));
    }
    return gained;
}

// Whether the saved preferences (the cloud profile is kept there as quoted JSON) hold key = value.
bool stored(const std::string& prefs, const std::string& key, const std::string& value) {
    return std::regex_search(prefs, std::regex(key + R"(\\?"\s*:\s*)" + value + "[,}]"));
}

class DailyChallengeResults : public ::testing::Test {
  protected:
    void SetUp() override {
        // Day 20816 holds the classic distance challenge of 1,500 m: the first run achieves it.
        const AppResult daily = run("daily --date 2026-12-29T10:00:00Z --mission-level 10", dir.path());
        ASSERT_EQ(daily.status, 0) << daily.err;
        ASSERT_TRUE(has(daily.out, "\"criteria\": \"DISTANCE\"")) << daily.out;
    }
    hftest::TempDir dir;
};

TEST_F(DailyChallengeResults, TheRunIsPaidRankedAndSavedBeforeTheRewardLeavesForItsScreen) {
    const AppResult r = run("play --mode daily --runs 2 --date 2026-12-29T10:00:00Z", dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "") << "no error line, no merged payment";
    // The run's own screens come first; the challenge's reward last, then the front end.
    const std::regex order(
        "run 1: [^\n]*\n"
        "  results: score screen, ([0-9,]+) coins shown, ([0-9,]+) coins paid[^\n]*\n"
        "  results: leaderboard[^\n]*\n"
        "  results: mission screen opened\n"
        "(  results: [^\n]*\n)*"
        "  results: daily challenge reward\n"
        "  results: left for the front end, panel DailyChallengeMenu\n"
        "  wallet: [0-9,]+ coins before, perks charged none, run reward ([0-9,]+) coins,");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, order)) << r.out;
    EXPECT_EQ(m[2], m[4]) << "the run's reward is what the score screen paid, not the challenge's";
    // The game is followed back into a run: the second run starts and is counted.
    EXPECT_FALSE(has(r.out, "did not start")) << r.out;
    EXPECT_TRUE(has(r.out, "run 2: mode classic, distance")) << r.out;
    EXPECT_TRUE(has(r.out, "summary: 2 of 2 runs played")) << r.out;

    // The run's coins and the challenge's are two gains.
    int runGains = 0, challengeGains = 0;
    for (const auto& [origin, amount] : coinsGained(dir.path() / "data")) {
        if (origin == "Daily Challenge") {
            ++challengeGains;
            EXPECT_EQ(amount, 250);
        }
        runGains += origin == "Single Run Award";
    }
    EXPECT_EQ(challengeGains, 1);
    EXPECT_EQ(runGains, 2);

    // The screen was set up (its intro is seen) and the panel request used up: the next session
    // boots to the main menu.
    const std::string prefs = hftest::readFile(dir.path() / "data" / "prefs.json");
    EXPECT_TRUE(stored(prefs, "DC_INTRO_COMPLETE", "1")) << prefs;
    EXPECT_FALSE(has(prefs, "SHOW_PANEL")) << prefs;
    const AppResult next = run("--date 2026-12-29T12:00:00Z", dir.path());
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_TRUE(has(next.out, "splash: main menu")) << next.out;
}

TEST_F(DailyChallengeResults, TheGoalsOfTheRunThatLeftAreSaved) {
    const AppResult first = run("play --mode daily --runs 1 --json --date 2026-12-29T10:00:00Z", dir.path());
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<nlohmann::json> lines = jsonLines(first.out);
    ASSERT_EQ(lines.size(), 2u) << first.out;
    const nlohmann::json& goals = lines[0]["goals_completed"];
    ASSERT_FALSE(goals.empty()) << "the fixture's run completes a goal: " << first.out;
    const std::string prefs = hftest::readFile(dir.path() / "data" / "prefs.json");
    EXPECT_TRUE(stored(prefs, "Goal_[0-2]_Achieved", "1")) << prefs;
    // Played again, the goal is not completed a second time.
    const AppResult again = run("play --mode daily --runs 1 --json --date 2026-12-29T11:00:00Z", dir.path());
    ASSERT_EQ(again.status, 0) << again.err;
    const std::vector<nlohmann::json> later = jsonLines(again.out);
    ASSERT_FALSE(later.empty());
    for (const auto& g : later[0]["goals_completed"]) EXPECT_NE(g["id"], goals[0]["id"]) << again.out;
}

}  // namespace

namespace {

TEST(FirstRun, TheBackKeyPausesTheRunAndNothingElse) {
    // A new player's first run starts at once, without the perks screen; the back key that
    // pauses and resumes it must not also open the missions from the panel behind.
    hftest::TempDir dir;
    const AppResult r = run("play --runs 1 --pause-at 60 --verbose", dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.out, m,
        std::regex(R"(run 1: [^\n]*distance ([\d,]+ m)[^\n]*\n  hud at death: distance ([\d,]+ m),)")))
        << r.out;
    EXPECT_EQ(m[1], m[2]) << "the HUD ran on after the pause";
    EXPECT_TRUE(has(r.out, "\"RUN 4,000M IN TOTAL\" done"))
        << "the whole run counts for the goals: " << r.out;
}

}  // namespace
