// "hollowfield daily" and "play --mode daily" as a user runs them, on one data dir across calls.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

using hftest::AppResult;
using hftest::runApp;

// Each call is a separate start of the program, so what one call passes to the next goes through
// the data dir. The order of calls in a test therefore matters, and a new test starts without a
// stored challenge.
class DailyCommandTest : public ::testing::Test {
  protected:
    std::string dataDir() const { return (tmp_.path() / "data").string(); }
    AppResult daily(std::vector<std::string> more) {
        // The data dir goes before the test's options, so that a case ending in a bare
        // `--mission-level` really has it as the last argument.
        std::vector<std::string> args = {"daily", "--data-dir", dataDir()};
        args.insert(args.end(), more.begin(), more.end());
        return runApp(args, tmp_.path().string());
    }
    // Uses EXPECT because the fatal ASSERT forms cannot be used in a function that returns a
    // value. With exceptions turned off, `parse` gives a discarded value for text that is no JSON
    // instead of throwing.
    nlohmann::json dailyJson(std::vector<std::string> more) {
        const AppResult r = daily(std::move(more));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
        return nlohmann::json::parse(r.out, nullptr, false);
    }
    hftest::TempDir tmp_;
};

TEST_F(DailyCommandTest, TheRotationGoesOnAcrossCallsOnTheSameDataDir) {
    // 2026-03-01 is day 20513 after 1970-01-01; the shipped table has 16 challenges.
    const nlohmann::json below = dailyJson({"--date", "2026-03-01T10:00:00Z"});
    EXPECT_TRUE(below["index"].is_null()) << below.dump();
    EXPECT_TRUE(below["stored_date"].is_null()) << "nothing is stored below the level";

    const nlohmann::json first = dailyJson({"--date", "2026-03-01T10:00:00Z", "--mission-level", "3"});
    // With nothing stored, the day number picks the challenge: 20513 = 16 * 1282 + 1, so the index
    // is 1.
    EXPECT_EQ(first["index"], 20513 % 16) << first.dump();
    EXPECT_EQ(first["id"], "dc_massacre_kills_shotgun");
    EXPECT_EQ(first["mode"], "MASSACRE");
    EXPECT_EQ(first["criteria"], "KILLS");
    EXPECT_EQ(first["amount"], 60);
    EXPECT_EQ(first["progress"], 0);
    EXPECT_EQ(first["status"], "NOT_STARTED");
    // From 10:00 to the next midnight UTC is 14 hours, or 50400 seconds.
    EXPECT_EQ(first["seconds_to_next"], 14 * 3600);
    EXPECT_EQ(first["stored_date"], "03/01/2026 00:00:00");
    const std::vector<std::string> keys = {"index",  "id",     "mode",           "criteria",   "amount",
                                           "progress", "status", "seconds_to_next", "stored_date"};
    std::vector<std::string> order;
    for (auto it = first.begin(); it != first.end(); ++it) order.push_back(it.key());
    // `nlohmann::json` keeps an object's members sorted by key, so the expected names are sorted
    // before comparing. A missing member fails here, and so does an extra one.
    std::vector<std::string> sortedKeys = keys;
    std::sort(sortedKeys.begin(), sortedKeys.end());
    EXPECT_EQ(order, sortedKeys) << "every member is there";

    struct Step {
        const char* date;
        int index;
        const char* stored;
    };
    // The order of the steps matters, as each builds on the stored date. From index 2 on March 2,
    // three days on gives 5. A date set back keeps 5 but stores the earlier day, so March 4 counts
    // one day from March 3 and gives 6; the day number alone would give 20516 % 16 = 4.
    for (const Step& s : {Step{"2026-03-01T23:59:59Z", 1, "03/01/2026 00:00:00"},
                          Step{"2026-03-02T00:00:30Z", 2, "03/02/2026 00:00:00"},
                          Step{"2026-03-05T12:00:00Z", 5, "03/05/2026 00:00:00"},
                          Step{"2026-03-03T12:00:00Z", 5, "03/03/2026 00:00:00"},  // clock set back
                          Step{"2026-03-04T00:00:01Z", 6, "03/04/2026 00:00:00"}}) {
        const nlohmann::json j = dailyJson({"--date", s.date});
        EXPECT_EQ(j["index"], s.index) << s.date << " " << j.dump();
        EXPECT_EQ(j["stored_date"], s.stored) << s.date;
    }
}

TEST_F(DailyCommandTest, PlayingTheDailyModePlaysTodaysChallengeAndCountsTheRun) {
    dailyJson({"--date", "2026-03-04T00:00:00Z", "--mission-level", "3"});  // index 4, classic kills
    const AppResult r = runApp({"play", "--mode", "daily", "--data-dir", dataDir(), "--date", "2026-03-04T08:00:00Z"},
                               tmp_.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("run 1: mode classic"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("daily challenge 4 (dc_classic_kills_magnum): KILLS"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("status IN_PROGRESS"), std::string::npos) << "a run in the mode starts it: " << r.out;
    // Asked again by a new call later the same day, so the status must have been saved by the play
    // command.
    const nlohmann::json after = dailyJson({"--date", "2026-03-04T09:00:00Z"});
    EXPECT_EQ(after["status"], "IN_PROGRESS");
}

TEST_F(DailyCommandTest, WithoutAChallengeTodayTheDailyModeFailsClearly) {
    // The data dir is new and no mission level was ever given, so there is no challenge to play.
    // The status is 1 because the command line itself is valid.
    const AppResult r = runApp({"play", "--mode", "daily", "--data-dir", dataDir(), "--date", "2026-03-04T08:00:00Z"},
                               tmp_.path().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no daily challenge today: daily challenges start at mission level 3"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("run 1"), std::string::npos);
}

TEST_F(DailyCommandTest, MistakesAreRefusedWithAUsageLine) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The empty case leaves out `--date`. "-1" must be taken as the option's value and refused as
    // a number, not read as another option.
    const std::vector<Case> cases = {
        {{}, "--date is needed"},
        {{"--date", "2026-03-01T10:00:00Z", "--mission-level", "three"}, "--mission-level needs a whole number"},
        {{"--date", "2026-03-01T10:00:00Z", "--mission-level", "-1"}, "--mission-level needs a whole number"},
        {{"--date", "2026-03-01T10:00:00Z", "--mission-level"}, "--mission-level needs a value"},
    };
    for (const Case& c : cases) {
        const AppResult r = daily(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: hollowfield daily"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
