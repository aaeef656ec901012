// Long sessions from fresh profiles through the screens, as a player who comes back daily: the
// climb up the mission ladder, the other modes and the daily challenges reached, weapons beyond
// the pistol fired, and the session's invariants over two invocations on one data dir. Also a
// new player's first run from boot with a pause through the back key.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

using hftest::AppResult;
using hftest::has;
using hftest::runApp;

// Sanitized and unoptimised builds play shorter sessions.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr bool kShort = true;
#else
constexpr bool kShort = false;
#endif
constexpr int kRunsPerInvocation = kShort ? 8 : 30;
// Short sessions still span days.
constexpr int kRunsPerDay = kShort ? 4 : 8;

struct Session {
    const char* seed;
    const char* date;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Every stderr line that is not a warning (warnings come with --verbose).
std::vector<std::string> errorLines(const std::string& err) {
    std::vector<std::string> bad;
    for (const std::string& line : lines(err))
        if (!line.empty() && line.rfind("warning:", 0) != 0) bad.push_back(line);
    return bad;
}

// The mission levels the mission screens showed, in order.
std::vector<int> levelsShown(const std::string& out) {
    std::vector<int> levels;
    const std::regex re(R"(^mission screen: .*mission level (\d+), goals done)");
    for (const std::string& line : lines(out))
        if (std::smatch m; std::regex_search(line, m, re)) levels.push_back(std::stoi(m[1]));
    return levels;
}

class LongSession : public ::testing::TestWithParam<Session> {
  protected:
    AppResult session(const std::string& date) {
        return runApp({"--data-dir", (tmp_.path() / "data").string(), "--runs",
                       std::to_string(kRunsPerInvocation), "--runs-per-day", std::to_string(kRunsPerDay),
                       "--seed", GetParam().seed, "--date", date, "--verbose"},
                      tmp_.path().string());
    }
    hftest::TempDir tmp_;
};

TEST_P(LongSession, ClimbsTheLadderIntoTheModesAndChallengesKeepingEveryInvariant) {
    const AppResult first = session(GetParam().date);
    ASSERT_EQ(first.status, 0) << first.err
                               << first.out.substr(first.out.size() > 4000 ? first.out.size() - 4000 : 0);
    // The player comes back the day after the first invocation's last day.
    std::string date;
    for (const std::string& line : lines(first.out))
        if (std::smatch m;
            std::regex_search(line, m, std::regex(R"(^day \d+: (\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d))"))) {
            std::tm t{};
            t.tm_year = std::stoi(m[1]) - 1900;
            t.tm_mon = std::stoi(m[2]) - 1;
            t.tm_mday = std::stoi(m[3]) + 1;
            t.tm_hour = std::stoi(m[4]);
            t.tm_min = std::stoi(m[5]);
            const std::time_t next = ::timegm(&t);
            char text[32];
            std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&next));
            date = text;
        }
    ASSERT_FALSE(date.empty()) << "the session came back on later days\n" << first.out;
    // The second invocation starts on that day again: the profile says when it last played.
    const AppResult second = session(date);
    ASSERT_EQ(second.status, 0) << second.err
                                << second.out.substr(second.out.size() > 4000 ? second.out.size() - 4000 : 0);

    for (const AppResult* r : {&first, &second}) {
        EXPECT_EQ(errorLines(r->err), std::vector<std::string>{}) << "a normal session prints no error line";
        EXPECT_TRUE(has(r->out, "session: " + std::to_string(kRunsPerInvocation) + " of " +
                                    std::to_string(kRunsPerInvocation) + " runs played"))
            << r->out;
        EXPECT_TRUE(has(r->out, "\nday 2: ")) << r->out;
    }
    // The mission level never goes back, within an invocation or from one to the next.
    std::vector<int> levels = levelsShown(first.out);
    const std::vector<int> later = levelsShown(second.out);
    ASSERT_FALSE(levels.empty());
    ASSERT_FALSE(later.empty());
    levels.insert(levels.end(), later.begin(), later.end());
    for (std::size_t i = 1; i < levels.size(); ++i) ASSERT_GE(levels[i], levels[i - 1]) << "at screen " << i;
    const std::string all = first.out + second.out;
    // Goals are played for, and skipped only once they stood.
    EXPECT_TRUE(has(all, "  plan: die before 250 m")) << all;
    if (kShort) {
        EXPECT_GE(levels.back(), 3) << all;
        return;
    }
    EXPECT_TRUE(has(all, "  skipped \"")) << all;
    EXPECT_GE(levels.back(), 10) << all;
    EXPECT_TRUE(std::regex_search(all, std::regex("into the run: mode (MASSACRE|PITCHBLACK|HARDCORE)")))
        << all;
    EXPECT_TRUE(has(all, "(today's challenge)")) << all;
    EXPECT_TRUE(std::regex_search(
        all, std::regex(R"(daily challenge \d+ \([a-z_]+\): .* status (ACHIEVED|REWARDED))")))
        << all;
    EXPECT_TRUE(std::regex_search(all, std::regex("unlocked: mode (MASSACRE|PITCHBLACK|HARDCORE)"))) << all;
    // Weapons beyond the pistol come from crates and kill.
    EXPECT_TRUE(std::regex_search(
        all, std::regex(R"(kills by weapon: (?:[a-z_0-9]+ \d+, )*(?!pistol )[a-z_0-9]+ [1-9])")))
        << all;
}

INSTANTIATE_TEST_SUITE_P(SeedsAndDates, LongSession,
                         ::testing::Values(Session{"1", "2027-01-05T10:00:00Z"},
                                           Session{"2", "2027-02-02T09:00:00Z"},
                                           Session{"3", "2026-12-28T18:30:00Z"}),
                         [](const auto& info) { return std::string("seed") + info.param.seed; });

// Seed 76 from 2026-12-28: the player comes back on day 5 to the perks screen of a hardcore run
// picked for the day before's challenge. Run 17 achieves it; the mission the same results complete
// sets up the new day's challenge under the collect popup, which drops the reward. The popup's
// button still closes it, nothing is paid, and the session goes on.
TEST(DroppedChallengeReward, ItsCollectButtonClosesThePopupAndTheSessionGoesOn) {
    if (kShort) GTEST_SKIP() << "seventeen runs take minutes in this build; the optimised build plays them";
    hftest::TempDir tmp;
    const AppResult r = runApp({"--data-dir", (tmp.path() / "data").string(), "--runs", "17",
                                "--runs-per-day", "4", "--seed", "76", "--date", "2026-12-28T18:30:00Z"},
                               tmp.path().string());
    ASSERT_EQ(r.status, 0) << r.err << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    EXPECT_EQ(errorLines(r.err), std::vector<std::string>{});
    const std::regex road(
        "run 17: [^\n]*\n"
        "  results: score screen, [\\d,]+ coins? shown, ([\\d,]+) coins? paid[^\n]*\n"
        "(?:  results: [^\n]*\n)*"
        "  results: daily challenge reward\n"
        "results: run reward ([\\d,]+) coins, wallet [\\d,]+ coins\n"
        "mission screen: mission level 4,");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, road))
        << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_EQ(m[1], m[2]) << "the run's reward is the score screen's, not the mission's paid after it";
    EXPECT_TRUE(has(r.out, "session: 17 of 17 runs played")) << r.out;
}

// Seed 13 from 2027-01-05: run 7 finishes mission 3, which introduces the daily challenges. Its
// intro popup closed, the screen idles a moment before its road takes the game to the front end;
// a player pressing Next then must not leave for the perks screen with the mission unpaid (its
// reward would be merged into the next run's).
TEST(DailyChallengeIntro, TheMissionThatIntroducesThemIsPaidAndLeavesForTheFrontEnd) {
    hftest::TempDir tmp;
    const AppResult r = runApp({"--data-dir", (tmp.path() / "data").string(), "--runs", "8", "--runs-per-day",
                                "4", "--seed", "13", "--date", "2027-01-05T10:00:00Z"},
                               tmp.path().string());
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(errorLines(r.err), std::vector<std::string>{});
    const std::regex road(
        "results: run reward [\\d,]+ coins, wallet ([\\d,]+) coins\n"
        "  popup DAILY_CHALLENGE_INTRO closed with ButtonClose\n"
        "mission screen: left for the front end, mission level 3, goals done 0 of 3, wallet ([\\d,]+) "
        "coins\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, road)) << r.out;
    const auto coins = [](std::string t) {
        std::erase(t, ',');
        return std::stoi(t);
    };
    EXPECT_EQ(coins(m[2]) - coins(m[1]), 150) << "mission 3's reward, paid on its screen";
    EXPECT_TRUE(has(r.out, "session: 8 of 8 runs played")) << r.out;
}

// A new player from boot: straight into the first run, a pause and resume through the back key
// that holds the run still, the death, the results and the mission screen.
TEST(FirstRunRoad, ANewPlayersFirstRunPausesResumesDiesAndGetsItsResults) {
    hftest::TempDir tmp;
    const AppResult r = runApp({"--data-dir", (tmp.path() / "data").string(), "--runs", "1", "--pause-at",
                                "20", "--date", "2027-01-05T10:00:00Z"},
                               tmp.path().string());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(errorLines(r.err), std::vector<std::string>{});
    const std::regex road(
        "boot: a new player goes straight into the run \"fenmarch_dynamic\"\n"
        "  the first run starts without the perks screen\n"
        "  pause: at 20 s through the back key, distance ([\\d,]+) m then ([\\d,]+) m after a second in the "
        "pause "
        "menu, resumed with the back key\n"
        "run 1: distance ([\\d,]+) m, [^\n]*\n"
        "  results: score screen, [\\d,]+ coins? shown, [\\d,]+ coins? paid, starting bonus 500 coins[^\n]*\n"
        "(?:  results: [^\n]*\n)*"
        "results: run reward [\\d,]+ coins, wallet [\\d,]+ coins\n"
        "mission screen: mission level 0, goals done \\d of 3, wallet [\\d,]+ coins\n"
        "  pressed Next on the mission screen\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, road)) << r.out;
    const auto number = [](std::string s) {
        std::erase(s, ',');
        return std::stoi(s);
    };
    EXPECT_EQ(number(m[1]), number(m[2])) << "the run stands still while paused";
    EXPECT_GT(number(m[3]), number(m[2])) << "the run goes on after the resume";
    EXPECT_TRUE(has(r.out, "session: 1 of 1 runs played")) << r.out;
}

TEST(FirstRunRoad, ARunThatEndsBeforeItsPauseFailsTheSession) {
    hftest::TempDir tmp;
    const AppResult r =
        runApp({"--data-dir", (tmp.path() / "data").string(), "--runs", "1", "--pause-at", "5000"},
               tmp.path().string());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r.err, "run 1 ended before its pause at 5000 s")) << r.err;
    EXPECT_FALSE(has(r.out, "session: 1 of 1 runs played")) << r.out;
}

}  // namespace
