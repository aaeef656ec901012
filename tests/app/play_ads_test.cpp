// "hollowfield play --ads": the ad network stand-in fills as asked, every ad shown is told with
// its placement and reward, and the summary counts them.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "AppRunner.h"
#include "support/EngineFixture.h"

namespace {

using hftest::has;
using Result = hftest::AppResult;
// Takes the whole command as one string, plus the folder to run in. Settings that a test writes
// under that folder's "data" are the ones the program reads.
constexpr auto run = hftest::runLine;

// Counts matches that don't overlap. The iterators keep a pointer to the expression, which lives
// long enough because a temporary passed in lasts until the call is over.
int count(const std::string& text, const std::regex& re) {
    return int(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST(PlayAds, AlwaysFilledTheMultiplierVideoDoublesTheRunCoinsAndEveryAdIsCounted) {
    hftest::TempDir dir;
    const Result r = run("play --ads always --runs 3 --seed 1", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(has(r.out, "ads: the network fills always; the connectivity stand-in reports online\n"))
        << r.out;

    // Each score screen offers the video; watched, it doubles what is paid.
    const std::regex score(R"(results: score screen, ([\d,]+) coins shown, ([\d,]+) coins paid)");
    // Counted in the loop header and checked afterwards, because a loop that matched no score line
    // would pass without testing anything.
    int scores = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), score), end; it != end; ++it, ++scores)
        EXPECT_EQ(std::stoi((*it)[2]), 2 * std::stoi((*it)[1])) << (*it)[0];
    EXPECT_EQ(scores, 3);

    const int videos = count(r.out, std::regex("  ad: rewarded video at RESULTS, reward MULTIPLIER\n"));
    const int interstitials = count(r.out, std::regex("  ad: interstitial at level_complete, reward none\n"));
    EXPECT_EQ(videos, 3) << r.out;
    // How many interstitials follow depends on pacing, so just a minimum is fixed here; the next
    // two checks tie the number to the results steps and to the summary.
    EXPECT_GE(interstitials, 1) << "the first interstitial needs no pacing";
    EXPECT_EQ(count(r.out, std::regex("  results: advert\n")), interstitials);
    // Three videos and one interstitial would have to read ", 4 ads shown". The leading comma and
    // space keep a total such as 14 from matching.
    EXPECT_TRUE(has(r.out, ", " + std::to_string(videos + interstitials) + " ads shown\n")) << r.out;
}

TEST(PlayAds, SometimesFilledHalfTheVideosFailAndTheirRunsArePaidPlainly) {
    hftest::TempDir dir;
    const Result r = run("play --ads sometimes --runs 4 --seed 1", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::regex score(R"(results: score screen, ([\d,]+) coins shown, ([\d,]+) coins paid)");
    int doubled = 0, plain = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), score), end; it != end; ++it) {
        const int shown = std::stoi((*it)[1]), paid = std::stoi((*it)[2]);
        // A run is paid once or twice what was shown, nothing between. If both were 0, the run
        // would count as plain.
        EXPECT_TRUE(paid == shown || paid == 2 * shown) << (*it)[0];
        (paid == shown ? plain : doubled) += 1;
    }
    EXPECT_EQ(doubled, 2) << r.out;
    EXPECT_EQ(plain, 2) << "a video that failed to show pays the run as it is";
    // An ad line is written for a video that was shown, not for one that failed, so the count
    // equals the doubled runs.
    EXPECT_EQ(count(r.out, std::regex("  ad: rewarded video at RESULTS")), 2);
}

TEST(PlayAds, NoFillChangesNothingButTheLineThatSaysSo) {
    // Two folders, so neither command starts from the other's save; with the same seed their
    // outputs can be compared text for text.
    hftest::TempDir plainDir, noneDir;
    const Result plain = run("play --runs 2 --seed 3", plainDir.path());
    const Result none = run("play --ads none --runs 2 --seed 3", noneDir.path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(none.status, 0) << none.err;
    const std::string header = "ads: the network fills none; the connectivity stand-in reports online\n";
    // Searching backwards from position 0 matches at the very start or not at all. It is an ASSERT
    // because the substr below throws if the output is shorter than the header.
    ASSERT_EQ(none.out.rfind(header, 0), 0u) << none.out;
    EXPECT_EQ(none.out.substr(header.size()), plain.out);
    EXPECT_FALSE(has(plain.out, "  ad: ")) << "no ad line without --ads";
}

TEST(PlayAds, TheJsonSummaryCountsTheAds) {
    hftest::TempDir dir;
    const Result r = run("play --ads always --runs 1 --seed 1 --json", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // One run gives two ads: the score screen's video and the first interstitial, which needs no
    // pacing.
    EXPECT_TRUE(has(r.out, "\"ads_shown\":2")) << r.out;
}

TEST(PlayAds, MistakesAreRefusedWithTheirReason) {
    hftest::TempDir dir;
    const Result bad = run("play --ads often", dir.path());
    EXPECT_NE(bad.status, 0);
    EXPECT_TRUE(has(bad.err, "--ads must be none, always or sometimes")) << bad.err;
    EXPECT_EQ(bad.out, "");

    // Three ways for the file to be unusable: a value of the wrong type, a format name that isn't
    // known, and text that doesn't parse.
    const struct {
        const char* file;
        const char* reason;
    } settings[] = {
        {R"({"app_key": 5})", "\"app_key\" must be a text"},
        {R"({"formats": ["interstitial", "popunder"]})", "\"formats\": unknown format \"popunder\""},
        {"not json", "not a JSON object"},
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s.file);
        // Creating a folder that exists is no error, so every round can reuse it with new file
        // contents.
        std::filesystem::create_directories(dir.path() / "data");
        hftest::writeFile(dir.path() / "data" / "ads.json", s.file);
        const Result r = run("play --ads always --runs 1", dir.path());
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(has(r.err, "ads.json: " + std::string(s.reason))) << r.err;
        // The summary line closes a played session, so its absence shows that the command stopped
        // before playing.
        EXPECT_FALSE(has(r.out, "summary:")) << "nothing is played with settings that cannot be read";
    }
}

TEST(PlayAds, TheFormatsOfTheSettingsAreTheOnesInitialised) {
    hftest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "data");
    hftest::writeFile(dir.path() / "data" / "ads.json",
                      R"({"app_key": "fake-app-key-for-tests", "formats": ["rewardedvideo"]})");
    // The network fills every request here, so a missing interstitial can come only from the
    // formats list.
    const Result r = run("play --ads always --runs 2 --seed 1", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.out, std::regex("  ad: rewarded video at RESULTS")), 2);
    EXPECT_FALSE(has(r.out, "ad: interstitial")) << "interstitials are not among the formats";
    // Searches for the beginning of the key, so a shortened print of it would be caught too.
    EXPECT_FALSE(has(r.out, "fake-app-key")) << "the key is a setting, never printed";
}

}  // namespace

namespace {

TEST(SessionAds, ThePerksScreenVideosAreWatchedAndTheirRewardsPaid) {
    hftest::TempDir dir;
    // This is the "run" command, which passes through the perks screen, where "play" in the tests
    // above tells its ads from the results.
    const Result r = run("run --runs 2 --ads always", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The free-perks video pays its coins and makes every offered perk free for the run.
    const std::regex freePerks(
        R"(watched the free-perks video on the perks screen, wallet ([\d,]+) then ([\d,]+) coins)");
    std::smatch m;
    // An ASSERT, because the captures read next are empty without a match: the first is the wallet
    // before the video, the second after it, for example 100 then 120.
    ASSERT_TRUE(std::regex_search(r.out, m, freePerks)) << r.out;
    EXPECT_EQ(std::stoi(m[2].str()) - std::stoi(m[1].str()), 20);
    EXPECT_TRUE(has(r.out, "free-perks video used")) << r.out;
    EXPECT_TRUE(has(r.out, "  ad: rewarded video at PERKS, reward PERKS\n")) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(watched the \w+ boost video on the perks screen)")))
        << r.out;
    // The two videos of one screen are told under different placements, PERKS and Perks_Screen,
    // and the spelling must match exactly.
    EXPECT_TRUE(has(r.out, "  ad: rewarded video at Perks_Screen, reward PERKS_BOOST\n")) << r.out;
    // Counts ad lines of any kind, so the summary is checked against what was told and not against
    // a fixed number.
    const int ads = count(r.out, std::regex("  ad: "));
    EXPECT_TRUE(has(r.out, "mission level 0, " + std::to_string(ads) + " ads shown\n")) << r.out;

    const Result frames = run("run --ads always --frames 10", dir.path());
    EXPECT_NE(frames.status, 0);
    EXPECT_TRUE(has(frames.err, "--ads tells the ads of a session; --frames plays none")) << frames.err;
}

}  // namespace
