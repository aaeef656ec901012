// Flows between screens as the play command meets them: an achieved daily challenge after a run,
// the mission screen's payments, and what each invocation leaves on disk for the next one.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AppRunner.h"
#include "support/EngineFixture.h"
#include "support/FakeBackend.h"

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
    return std::regex_search(prefs, std::regex(key + R"(\\?"\s*:\s*)" + value + "[,}\\s]"));
}

// The saved profile as the game reads it (the file and the changes logged beside it).
std::string savedProfile(const std::filesystem::path& dir) {
    return run("profile dump", dir).out;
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
    const std::string prefs = savedProfile(dir.path());
    EXPECT_TRUE(stored(prefs, "DC_INTRO_COMPLETE", "1")) << prefs;
    EXPECT_FALSE(has(prefs, "SHOW_PANEL")) << prefs;
    const AppResult next = run("--date 2026-12-29T12:00:00Z", dir.path());
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_TRUE(has(next.out, "splash: main menu")) << next.out;
}

TEST(DailyChallengeOffer, TheRewardAndItsOfferCloseWithTheRunAndTheFrontEndIsClear) {
    // Day 20824 holds a classic distance challenge with the wolf as its trial: collecting after
    // the run offers the dog; declined, the game leaves for the challenge's screen.
    hftest::TempDir dir;
    ASSERT_EQ(run("daily --mission-level 3 --date 2027-01-06T10:00:00Z", dir.path()).status, 0);
    const AppResult r = run("play --mode daily --runs 2 --date 2027-01-06T10:00:00Z", dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(has(r.out,
                    "  results: daily challenge reward\n  results: left for the front end, panel "
                    "DailyChallengeMenu\n"))
        << "no popup of the run left over the front end: " << r.out;
    EXPECT_TRUE(has(r.out, "summary: 2 of 2 runs played")) << r.out;
    const AppResult next = run("--date 2027-01-06T12:00:00Z", dir.path());
    EXPECT_EQ(next.status, 0) << next.out << next.err;
}

TEST(DailyChallengeOffer, OnTheModeSelectItsButtonsLeaveItEachTimeItIsShown) {
    // Day 20824's classic challenge achieved and collected: the mode select offers its trial dog,
    // the wolf (a store item, with no billing here).
    hftest::TempDir dir;
    ASSERT_EQ(run("daily --mission-level 3 --date 2027-01-06T10:00:00Z", dir.path()).status, 0);
    ASSERT_EQ(run("play --mode daily --runs 1 --date 2027-01-06T10:00:00Z", dir.path()).status, 0);
    const std::string open = " --press ModesButton --press banner/completed/TrialWeaponButton";
    struct Case {
        const char* what;
        std::string presses;
        bool offerUp;
    };
    const Case cases[] = {
        {"shown", open, true},
        {"declined", open + " --press buttons/ButtonCancel", false},
        // Asking the store leaves the offer up; it is still declined, and shown again it is left
        // again (a press covered by a popup still up would fail the walk).
        {"asked, declined, shown and declined again",
         open + " --press buttons/ButtonOk --press buttons/ButtonCancel --press "
                "banner/completed/TrialWeaponButton "
                "--press buttons/ButtonCancel",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppResult r = run("menu --date 2027-01-06T12:00:00Z" + c.presses, dir.path());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(has(r.out, "panel: DailyChallengeMenu\n")) << r.out;
        EXPECT_EQ(has(r.out, "popup: Popup_DailyChallengeUpsell\n"), c.offerUp) << r.out;
        if (c.offerUp) {
            EXPECT_TRUE(has(r.out, "Run with Wolf in today's challenge!")) << r.out;
        }
    }
}

TEST_F(DailyChallengeResults, TheGoalsOfTheRunThatLeftAreSaved) {
    const AppResult first = run("play --mode daily --runs 1 --json --date 2026-12-29T10:00:00Z", dir.path());
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<nlohmann::json> lines = jsonLines(first.out);
    ASSERT_EQ(lines.size(), 2u) << first.out;
    const nlohmann::json& goals = lines[0]["goals_completed"];
    ASSERT_FALSE(goals.empty()) << "the fixture's run completes a goal: " << first.out;
    const std::string prefs = savedProfile(dir.path());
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

namespace {

TEST(MissionPayment, TheRunsRewardIsTheScreensAndTheMissionIsPaidOnItsScreen) {
    // Mission 2 asks for 10 kills and 900 m in one run and a perk: the second run finishes it.
    hftest::TempDir dir;
    ASSERT_EQ(run("daily --mission-level 1 --date 2027-01-05T10:00:00Z", dir.path()).status, 0);
    const AppResult r = run("play --runs 2 --perks SKIP_AHEAD --date 2027-01-05T10:00:00Z", dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::regex second(
        "run 2: [^\n]*\n"
        "  results: score screen, [0-9,]+ coins shown, ([0-9,]+) coins paid[^\n]*\n"
        "(  results: [^\n]*\n)*"
        "  wallet: ([0-9,]+) coins before, perks charged SKIP_AHEAD, run reward ([0-9,]+) coins, ([0-9,]+) "
        "coins after\n"
        "  missions: [^\n]*mission completed, mission level 2\n"
        "  mission screen: after-mission popup [A-Z_]+ closed, 125 coins paid; mission 3,");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, second)) << r.out;
    EXPECT_EQ(m[1], m[4]) << "the run's reward is the score screen's payment";
    const auto n = [](const std::string& s) {
        std::string d;
        for (char c : s)
            if (c != ',') d += c;
        return std::stoi(d);
    };
    EXPECT_EQ(n(m[5]), n(m[3]) - 100 + n(m[4])) << "the wallet after the run is the run's own";
    // The next invocation starts on mission 3.
    const AppResult next = run("play --runs 1 --json --date 2027-01-05T11:00:00Z", dir.path());
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(has(next.out, "\"mission_level\":2")) << next.out;
}

// The next invocation's first run finishes the mission before any popup has been shown in that
// process: the popup manager comes with the after-mission popup. One instance per save, each
// within the sanitizer build's time per test.
struct FirstRunMission {
    const char* name;
    const char* first;  // the invocation that leaves the mission open
    const char* next;
    int reward;
    const char* nextMission;
};

class MissionPaymentFirstRun : public ::testing::TestWithParam<FirstRunMission> {};

TEST_P(MissionPaymentFirstRun, AMissionFinishedInTheFirstRunOfAnInvocationIsPaidThroughItsPopup) {
    const FirstRunMission& c = GetParam();
    hftest::TempDir dir;
    ASSERT_EQ(run(c.first, dir.path()).status, 0);
    const AppResult r = run(c.next, dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("  mission screen: after-mission popup [A-Z_]+ closed, " +
                          std::to_string(c.reward) + " coins paid; mission " + c.nextMission + ",")))
        << r.out;
    int paid = 0;
    for (const auto& [origin, amount] : coinsGained(dir.path() / "data"))
        paid += origin == "Mission Accomplished" && amount == c.reward;
    EXPECT_EQ(paid, 1) << "the mission's reward is paid once";
}

INSTANTIATE_TEST_SUITE_P(
    Saves, MissionPaymentFirstRun,
    ::testing::Values(FirstRunMission{"mission2", "play --runs 6 --seed 3 --date 2027-01-05T10:00:00Z",
                                      "play --runs 1 --seed 3 --date 2027-01-05T12:00:00Z", 125, "3"},
                      FirstRunMission{"mission4", "play --runs 10 --seed 19 --date 2027-01-05T10:00:00Z",
                                      "play --runs 1 --seed 19 --date 2027-01-05T12:00:00Z", 175, "5"}),
    [](const ::testing::TestParamInfo<FirstRunMission>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Every file of the data dir but the lock (which names the process holding it), with its bytes.
std::map<std::string, std::string> filesOf(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename() != "hollowfield.lock")
            files[e.path().filename().string()] = hftest::readFile(e.path());
    return files;
}

TEST(RefusedCommandLine, ReachesNoBackend) {
    hftest::TempDir dir;
    hftest::FakeBackend backend;
    backend.reply("/base/handshake", {200, R"({"address":")" + backend.url() + R"(/api"})"});
    hftest::writeFile(dir.path() / "backend.json", backend.settingsText(false));
    const std::string config = " --backend-config " + (dir.path() / "backend.json").string();
    const AppResult r = run("play --mode hardcore --loadout shotgun" + config, dir.path());
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_TRUE(backend.requests().empty()) << backend.requests().front().path;
}

TEST(RefusedCommandLine, ChangesNothingOnDisk) {
    hftest::TempDir dir;
    ASSERT_EQ(run("play --runs 1 --date 2026-12-28T10:00:00Z", dir.path()).status, 0);
    ASSERT_EQ(run("daily --mission-level 5 --date 2026-12-28T10:00:00Z", dir.path()).status, 0);
    const auto before = filesOf(dir.path() / "data");
    // The next day: a boot would count a session and store the day's challenge.
    for (const char* line : {"play --mode hardcore --loadout shotgun --date 2026-12-29T10:00:00Z",
                             "play --mode hardcore --loadout pistol,pistol --date 2026-12-29T10:00:00Z",
                             "play --runs 0 --date 2026-12-29T10:00:00Z", "play --perks NOTAPERK"}) {
        SCOPED_TRACE(line);
        const AppResult r = run(line, dir.path());
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_TRUE(has(r.err, "usage: hollowfield play")) << r.err;
        EXPECT_EQ(filesOf(dir.path() / "data"), before);
    }
}

}  // namespace

namespace {

TEST(ChoicesKept, APromptAnsweredOnceStaysAnsweredInTheNextInvocation) {
    hftest::TempDir dir;
    // The game services' sign-in is offered once per device, after the first results.
    const AppResult first = run("play --runs 1", dir.path());
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(has(first.out, "game services sign-in offered")) << first.out;
    const AppResult second = run("play --runs 1", dir.path());
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_FALSE(has(second.out, "game services sign-in offered")) << second.out;

    // A graphics choice made on the settings screen is the device's detail from then on.
    const AppResult menu =
        run("menu --press SettingsButton --press GraphicsButton --press buttons/ButtonLow", dir.path());
    ASSERT_EQ(menu.status, 0) << menu.out << menu.err;
    const AppResult session = run("--frames 10", dir.path());
    ASSERT_EQ(session.status, 0) << session.err;
    EXPECT_TRUE(has(session.out, "device tier: slow")) << session.out;
}

}  // namespace

namespace {

TEST(PlayChecks, PerksTheModeDoesNotOfferAreRefusedAndALockedModeIsSaidToBe) {
    hftest::TempDir dir;
    struct Refused {
        const char* line;
        const char* says;
    };
    for (const Refused& c :
         {Refused{"play --perks BATTERYBOOST", "BATTERYBOOST is not offered in classic"},
          Refused{"play --mode pitchblack --perks SKIP_AHEAD,DOG", "not offered in pitchblack"}}) {
        SCOPED_TRACE(c.line);
        const AppResult r = run(c.line, dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(has(r.err, c.says)) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "prefs.json"))
            << "refused before the boot";
    }
    // Today's challenge decides the daily mode's perks: checked without writing a file.
    ASSERT_EQ(run("daily --mission-level 10 --date 2026-12-29T10:00:00Z", dir.path()).status, 0);
    const auto files = [&] {
        return hftest::readFile(dir.path() / "data" / "prefs.json") +
               hftest::readFile(dir.path() / "data" / "prefs.json.log");
    };
    const std::string prefs = files();
    const AppResult daily =
        run("play --mode daily --perks BATTERYBOOST --date 2026-12-29T10:00:00Z", dir.path());
    EXPECT_EQ(daily.status, 2);
    EXPECT_TRUE(has(daily.err, "BATTERYBOOST is not offered in classic")) << daily.err;
    EXPECT_EQ(files(), prefs);

    // A fresh player has only the classic mode: another is played, and told to be locked.
    hftest::TempDir fresh;
    const AppResult locked = run("play --mode massacre --max-seconds 5 --json", fresh.path());
    ASSERT_EQ(locked.status, 0) << locked.err;
    const std::vector<nlohmann::json> lines = jsonLines(locked.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["mode_locked"], true) << locked.out;
    const AppResult told = run("play --mode massacre --max-seconds 5", fresh.path());
    EXPECT_TRUE(
        has(told.out, "mode massacre: locked for this player (it unlocks at mission 5); played as asked"))
        << told.out;
    const AppResult classic = run("play --max-seconds 5 --json", fresh.path());
    EXPECT_EQ(jsonLines(classic.out).back()["mode_locked"], false);
}

}  // namespace

namespace {

TEST(DeveloperFlag, TheDeveloperMenuIsReachedOnlyInItsBuildAndWithTheFlag) {
    hftest::TempDir dir;
#ifdef HF_DEVELOPER_MENU
    const AppResult with = run("menu --developer --press DebugButton", dir.path());
    ASSERT_EQ(with.status, 0) << with.out << with.err;
    EXPECT_TRUE(has(with.out, "panel: DebugMenu")) << with.out;
    const AppResult without = run("menu --press DebugButton", dir.path());
    EXPECT_EQ(without.status, 1) << "no debug engine, no button: " << without.out;
    EXPECT_TRUE(has(without.err, "DebugButton cannot be pressed") ||
                has(without.err, "no control DebugButton"))
        << without.err;
#else
    const AppResult r = run("menu --developer", dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "--developer: this build has no developer menu")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data")) << "refused before anything is made";
#endif
}

}  // namespace
