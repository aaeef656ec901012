/*
 * Checks how the distance and kills of a run become coins. Both counts go through banded rate
 * tables for the game mode, a head start given by a perk is taken off, and the sum is rounded up,
 * with a result below zero paid as zero. The first test uses the shipped tables. The others write
 * small tables of their own and must restart on them before asking for a reward, because the table
 * object is shared.
 */
#include <gtest/gtest.h>

#include <optional>

#include "progression/perks/script_perkManager.h"
#include "store/RewardsData.h"
#include "support/EngineFixture.h"
#include "weapons/TableFixture.h"

namespace hftest {
namespace {

using GAME_MODE = Hollowfield::GAME_MODE;
using PERK = script_perkManager::PERK;

class RewardsDataTest : public EngineFixture {};

TEST_F(RewardsDataTest, BandsPayTheirRateAndOnlyTheGivenHeadStartGoesUnpaid) {
    auto& perks = engine::GameObject::create("perks").addComponent<script_perkManager>();
    // Sets the head start that SKIP_AHEAD gives, which the fourth case relies on: 500 of its 500
    // metres are skipped, and the 4 kills at 0.5 pay 2.
    perks.startingDistanceBonus = 500.0f;
    struct Case {
        int distance, kills;
        GAME_MODE mode;
        std::optional<PERK> perk;
        int coins;
    };
    const Case cases[] = {
        {1500, 7, GAME_MODE::CLASSIC, {}, 24},  // 0.01 x 1000 + 0.02 x 500 + 0.5 x 7 = 23.5
        {1000, 0, GAME_MODE::CLASSIC, {}, 10},  // on a band boundary: the lower band in full
        {0, 0, GAME_MODE::CLASSIC, {}, 0},
        {500, 4, GAME_MODE::CLASSIC, PERK::SKIP_AHEAD, 2},       // the skipped 500 earn nothing
        {800, 0, GAME_MODE::PITCHBLACK, PERK::HEADSTART750, 1},  // 8 - 7.5
        {800, 0, GAME_MODE::PITCHBLACK, PERK::SKIP_AHEAD, 8},    // no head start given there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " " + engine::name(c.mode));
        // Clears the perk of the case before, which would otherwise take its head start off this
        // run too.
        perks.Reset();
        if (c.perk) perks.SetPerkActive(*c.perk, true);
        EXPECT_EQ(RewardsData::GetTokenRewardForRun(c.distance, c.kills, c.mode), c.coins);
    }
    // A mode without a rate would pay 0 and could pass unnoticed in the case that expects 0, so
    // the log is checked as well.
    EXPECT_FALSE(logContains("has no rate for")) << "the shipped bands have a rate for every mode";
}

class RewardsTableTest : public TableFixture {
  protected:
    // The tag serves both as the element and as the name of its criteria attribute: band("d",
    // "100", "0.25") starts with <d d="100" CLASSIC="0.25". The other modes get fixed rates of 1,
    // 2 and 4.
    static std::string band(const char* tag, const char* criteria, const char* classic) {
        return std::string("<") + tag + " " + tag + "=\"" + criteria + "\" CLASSIC=\"" + classic +
               "\" HARDCORE=\"1\" MASSACRE=\"2\" PITCHBLACK=\"4\"/>";
    }
};

TEST_F(RewardsTableTest, EachBandEdgePaysTheLowerBandInFullInSinglePrecision) {
    writeResource("rewards_data", "<rewards><distance>" + band("d", "0", "0.5") + band("d", "100", "0.25") +
                                      band("d", "300", "2") + "</distance><kills>" + band("k", "0", "0.1") +
                                      "</kills></rewards>");
    // The restart makes the tables load again. Without it the shared object could still hold the
    // earlier ones.
    restartOnResources();
    const RewardsData::Data* distance = RewardsData::Instance().DistanceData();
    ASSERT_NE(distance, nullptr);
    ASSERT_EQ(distance->entries.size(), 3u);
    EXPECT_EQ(distance->entries[1].criteria, 100.0f);
    struct Case {
        float count;
        float reward;
    };
    // Both sides of each edge: 0.5 a metre to 100, 0.25 to 300, then 2.
    for (Case c : {Case{-2, -1}, Case{0, 0}, Case{99, 49.5f}, Case{100, 50}, Case{101, 50.25f},
                   Case{299, 99.75f}, Case{300, 100}, Case{301, 102}}) {
        SCOPED_TRACE(c.count);
        // For 301 metres: 100 x 0.5 + 200 x 0.25 + 1 x 2 = 102. For -2 the first band's rate still
        // applies and gives -1; GetReward itself does not stop at zero.
        EXPECT_EQ(distance->GetReward(c.count, GAME_MODE::CLASSIC), c.reward);
    }
    // MASSACRE has rate 2 in each of the three bands, so crossing the edge at 100 changes nothing:
    // 150 x 2 = 300.
    EXPECT_EQ(distance->GetReward(150, GAME_MODE::MASSACRE), 300.0f);  // the mode's own rates
    // 30 kills at 0.1 is 3 in single precision (the double product is just above 3 and would
    // round up to 4).
    EXPECT_EQ(RewardsData::GetTokenRewardForRun(0, 30, GAME_MODE::CLASSIC), 3);
    // The sum is 53.25, and rounding up makes it 54.
    EXPECT_EQ(RewardsData::GetTokenRewardForRun(101, 30, GAME_MODE::CLASSIC), 54);  // 50.25 + 3
}

TEST_F(RewardsTableTest, TheVariantIsChosenAndAMissingRowIsReportedAndPaysNothing) {
    writeResource("rewards_data", "<rewards><distance>" + band("d", "0", "1") + "</distance></rewards>");
    writeResource("rewards_non_premium_data", "<rewards><distance>" + band("d", "0", "3") +
                                                  "</distance><kills>" + band("k", "0", "1") +
                                                  "</kills></rewards>");
    restartOnResources();
    // The distance part would be 10 by itself, but without a kills row the whole run pays nothing.
    EXPECT_EQ(RewardsData::GetTokenRewardForRun(10, 5, GAME_MODE::CLASSIC), 0)
        << "not the distance part alone";
    EXPECT_TRUE(logContains("no kills row; the run earns 0 coins"));
    restartOnResources();
    // This app root selects the non-premium table: 10 x 3 for distance and 5 x 1 for kills give
    // 35.
    makeAppRoot(true);
    EXPECT_EQ(RewardsData::Instance().GetFilePath(), "rewards_non_premium_data");
    EXPECT_EQ(RewardsData::GetTokenRewardForRun(10, 5, GAME_MODE::CLASSIC), 35);
}

TEST_F(RewardsTableTest, ABandWithoutTheModesRateOrANegativeRewardPaysNothing) {
    // The kills band has no PITCHBLACK rate; distance below the first band's criteria pays less
    // than nothing.
    writeResource("rewards_data", "<rewards><distance>" + band("d", "100", "1") +
                                      "</distance><kills><k k=\"0\" CLASSIC=\"1\" HARDCORE=\"1\" "
                                      "MASSACRE=\"1\"/></kills></rewards>");
    restartOnResources();
    // Drops what was logged so far, so the messages checked below come from the calls in this
    // test.
    engine::Log::clear();
    // The distance part alone would be 400 x 4 = 1600, but the missing kills rate cancels the
    // whole run.
    EXPECT_EQ(RewardsData::GetTokenRewardForRun(500, 3, GAME_MODE::PITCHBLACK), 0);
    EXPECT_TRUE(logContains("no rate for PITCHBLACK"));
    // Metres count from the first band's criteria: 50 x 1 for distance plus 3 kills make 53.
    EXPECT_EQ(RewardsData::GetTokenRewardForRun(150, 3, GAME_MODE::CLASSIC), 53);  // the other modes pay
    struct Case {
        int distance, kills, coins;
    };
    for (Case c : {Case{40, 0, 0}, Case{40, 59, 0}, Case{40, 61, 1}, Case{0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.distance) + " m, " + std::to_string(c.kills) + " kills");
        // At 40 metres the distance part is -60. With 59 kills the sum is -1 and pays 0; with 61
        // it is 1 and is paid. The negative part is thus added before the floor at zero.
        EXPECT_EQ(RewardsData::GetTokenRewardForRun(c.distance, c.kills, GAME_MODE::CLASSIC), c.coins);
    }
    int logged = 0;
    for (const engine::LogEntry& e : engine::Log::entries())
        if (e.message.find("is below 0") != std::string::npos) ++logged;
    // Three of the four cases end below zero, yet the message appears a single time.
    EXPECT_EQ(logged, 1) << "a negative reward is reported once";
}

}  // namespace
}  // namespace hftest
