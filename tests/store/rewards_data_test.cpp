#include <gtest/gtest.h>

#include <optional>

#include "progression/script_perkManager.h"
#include "store/RewardsData.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using GAME_MODE = Hollowfield::GAME_MODE;
using PERK = script_perkManager::PERK;

class RewardsDataTest : public EngineFixture {};

TEST_F(RewardsDataTest, BandsPayTheirRateAndOnlyTheGivenHeadStartGoesUnpaid) {
    auto& perks = engine::GameObject::create("perks").addComponent<script_perkManager>();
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
        perks.Reset();
        if (c.perk) perks.SetPerkActive(*c.perk, true);
        EXPECT_EQ(RewardsData::GetTokenRewardForRun(c.distance, c.kills, c.mode), c.coins);
    }
}

}  // namespace
}  // namespace hftest
