// "hollowfield --runs N": a session played through the UI driver, run as a user does, with the
// wallet and the mission level it reports checked against the saved profile.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

using hftest::AppResult;
using hftest::runApp;

class SessionCommandTest : public ::testing::Test {
  protected:
    AppResult app(std::vector<std::string> args) {
        args.insert(args.end(),
                    {"--data-dir", (tmp_.path() / "data").string(), "--date", "2026-03-02T10:00:00Z"});
        return runApp(args, tmp_.path().string());
    }
    // The whole number after the key in the profile dump; -1 when it is not there.
    static int dumped(const std::string& dump, const std::string& key) {
        std::smatch m;
        if (!std::regex_search(dump, m, std::regex("\"" + key + "\": (-?[0-9]+)"))) return -1;
        return std::stoi(m[1]);
    }
    hftest::TempDir tmp_;
};

TEST_F(SessionCommandTest, ThreeRunsGoThroughThePerksResultsAndMissionScreensAndKeepTheirCoins) {
    ASSERT_EQ(app({}).status, 0);  // the new player's first run
    const AppResult s = app({"--runs", "3"});
    ASSERT_EQ(s.status, 0) << s.out << s.err;

    // Every run comes from the perks screen's play button and goes back to it.
    const std::string cycle =
        "pressed Play on the perks screen\nrun (\\d): distance [\\d,]+ m, kills [\\d,]+, fences jumped "
        "[\\d,]+, "
        "duration [0-9.]+ s, caught by a zombie head-on at [\\d,]+ m, ([\\d,]+) coins before, trace "
        "[0-9a-f]{16}\n"
        "(?:  results: [^\n]*\n)*results: run reward ([\\d,]+) coins, wallet ([\\d,]+) coins\n(?:  popup "
        "[^\n]*\n)*"
        "mission screen: (?:mission completed, )?mission level (\\d+), goals done \\d of 3, wallet [\\d,]+ "
        "coins\n"
        "(?:  popup [^\n]*\n)*  pressed Next on the mission screen\n(?:  [^\n]*\n)*"
        "perks screen: coins ([0-9,]+), price 0, ";
    const std::regex re(cycle);
    int runs = 0, coins = -1, level = -1;
    for (auto it = std::sregex_iterator(s.out.begin(), s.out.end(), re); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const auto n = [&](int group) {
            std::string shown = m[group];
            std::erase(shown, ',');
            return std::stoi(shown);
        };
        ++runs;
        EXPECT_EQ(n(1), runs);
        if (coins >= 0) {
            EXPECT_EQ(n(2), coins) << "the wallet the last screen showed is the run's";
        }
        EXPECT_EQ(n(4), n(2) + n(3)) << "the results pay the run reward";
        level = n(5);
        coins = n(6);
        EXPECT_GE(coins, n(4)) << "the mission screen only adds";
    }
    ASSERT_EQ(runs, 3) << s.out;
    std::string grouped = std::to_string(coins);
    for (int at = int(grouped.size()) - 3; at > 0; at -= 3) grouped.insert(std::size_t(at), ",");
    EXPECT_NE(s.out.find("session: 3 of 3 runs played, " + grouped + " coins, mission level " +
                         std::to_string(level) + "\n"),
              std::string::npos)
        << s.out;

    // What the session reported is what was saved: the profile, and the next session's screen.
    const AppResult dump = app({"profile", "dump"});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(std::max(dumped(dump.out, "MICROGOAL_LEVEL"), 0), level);
    EXPECT_EQ(dumped(dump.out, "PLAYTHROUGHS"), 4);
    const AppResult next = app({});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.out.find("perks screen: coins " + grouped + ", "), std::string::npos) << next.out;
}

TEST_F(SessionCommandTest, AWrongRunCountIsRefused) {
    for (const char* runs : {"0", "x", "1001"}) {
        const AppResult r = app({"--runs", runs});
        EXPECT_EQ(r.status, 2) << runs;
        EXPECT_NE(r.err.find("--runs needs a whole number from 1 to 1000"), std::string::npos) << r.err;
    }
    EXPECT_EQ(app({"--runs", "2", "--frames", "5"}).status, 2);
}

}  // namespace
