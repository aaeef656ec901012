/*
 * Checks the coin wallet, which keeps its balance in step with the profile's PERK_TOKENS value and
 * reports gains and spends to analytics. Tests set a balance through the profile, act on the
 * wallet, then compare the balance with the events sent. Later cases rebuild the engine or change
 * the profile underneath to see that the wallet follows. The last fixture adds the perk manager
 * and run statistics, which charge for perks at the start of a run and pay out the coins earned in
 * it.
 */
#include "store/Money.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/Analytics.h"
#include "progression/perks/script_perkManager.h"
#include "run/script_trackables.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using Tavlin::Analytics::Analytics;
using Id = PlayerProfile::CloudId;
using Origin = Money::Origin;
using Reason = Money::SpendingReason;
using PERK = script_perkManager::PERK;

class MoneyTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Dropped after the engine is up, so the tests can count events from zero.
        Analytics::ClearSent();
    }
    static void setBalance(int coins) {
        // The profile is written first because LoadMoney takes the balance from it. Going round
        // Add and Spend this way leaves no event in the list.
        PlayerProfile::SetInt(Id::PERK_TOKENS, coins);
        Money::LoadMoney();
    }
    // Name=value of every attribute the wallet sets, in order.
    static std::string fields(const Tavlin::Analytics::AnalyticEvent& e) {
        std::string s = e.Name;
        for (const char* k : {"CurrencyType", "ExchangedFor", "Amount", "Balance"})
            s += std::string(" ") + k + "=" + e.Text(k);
        return s;
    }
};

TEST_F(MoneyTest, GainsAndSpendsMoveTheBalanceTheRightWayAndReportIt) {
    setBalance(100);
    // A gain of zero is accepted and still reported, so it takes the first place in the list.
    EXPECT_TRUE(Money::Add(0, Origin::Single_Run_Award, {}, ""));
    // A non-empty last argument replaces the origin's name in ExchangedFor, which is why the event
    // says coins_small and not the name of the origin.
    EXPECT_TRUE(Money::Add(40, Origin::Real_Purchase, {}, "coins_small"));
    EXPECT_TRUE(Money::Spend(120, Reason::Purchase_Weapon_Fast, {}, true));
    EXPECT_EQ(Money::GetAmount(), 20);
    EXPECT_EQ(PlayerProfile::GetInt(Id::PERK_TOKENS), 20);
    const auto& sent = Analytics::Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(fields(sent[0]),
              "Currency Gained CurrencyType=Coins ExchangedFor=Single Run Award Amount=0 Balance=100");
    EXPECT_EQ(fields(sent[1]),
              "Currency Gained CurrencyType=Coins ExchangedFor=coins_small Amount=40 Balance=140");
    EXPECT_EQ(fields(sent[2]),
              "Currency Spent CurrencyType=Coins ExchangedFor=Purchase Weapon Fast Amount=120 Balance=20");
    EXPECT_EQ(Money::GetOriginName(Origin::Daily_Challenge), "Daily Challenge");
}

TEST_F(MoneyTest, NegativeAmountsAndOverdraftsAreRefusedAndChangeNothing) {
    setBalance(100);
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        bool (*op)();
        const char* logged;
    };
    const Case cases[] = {
        {"negative gain", [] { return Money::Add(-5, Origin::Debug_Cheat, {}, ""); }, "adding negative"},
        {"negative spend", [] { return Money::Spend(-5, Reason::Skip_Goal, {}, true); }, "spending negative"},
        {"overdraft", [] { return Money::Spend(101, Reason::Purchase_Dog, {}, true); },
         "more money than we have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.op());
        EXPECT_TRUE(logContains(c.logged));
        EXPECT_EQ(Money::GetAmount(), 100);
        EXPECT_EQ(PlayerProfile::GetInt(Id::PERK_TOKENS), 100);
    }
    // A refused call sends no event, in addition to leaving both the wallet and the profile at
    // 100.
    EXPECT_TRUE(Analytics::Sent().empty());
    EXPECT_TRUE(Money::Spend(100, Reason::Purchase_Dog, {}, false));  // the whole balance is fine
    EXPECT_EQ(Money::GetAmount(), 0);
}

TEST_F(MoneyTest, TheBalanceStopsAtItsLargestValue) {
    setBalance(INT_MAX - 10);
    // Only 10 coins fit below INT_MAX, so 10 of the 25 are added. The call still succeeds, and the
    // event reports the 10 that arrived.
    EXPECT_TRUE(Money::Add(25, Origin::Offer_Wall, {}, ""));
    EXPECT_EQ(Money::GetAmount(), INT_MAX);
    EXPECT_EQ(Analytics::Sent().back().Text("Amount"), "10");
    // A full wallet accepts the gain and adds nothing, where a plain int addition would overflow.
    EXPECT_TRUE(Money::Add(INT_MAX, Origin::Offer_Wall, {}, ""));
    EXPECT_EQ(Money::GetAmount(), INT_MAX);
}

TEST_F(MoneyTest, TheBalanceSurvivesARestartAndFollowsAReplacedProfile) {
    setBalance(0);
    Money::Add(300, Origin::Mission_Accomplished, {}, "");
    makeEngine();  // the app starts again on the same device
    EXPECT_EQ(Money::GetAmount(), 300);
    Analytics::ClearSent();
    PlayerProfile::SetInt(Id::PERK_TOKENS, 250);  // as an adopted cloud profile would
    // This is the step that makes the wallet take up the replaced value. The 50 coins lost that
    // way are not a spend, so no event follows.
    PlayerProfile::UpdateReloaders();
    EXPECT_EQ(Money::GetAmount(), 250);
    EXPECT_TRUE(Analytics::Sent().empty());
}

TEST_F(MoneyTest, TheStartingBonusIsPaidOnceAProfileWhateverCallsIt) {
    setBalance(0);
    Money::FirstGameCheck();
    EXPECT_EQ(Money::GetAmount(), 0) << "no app root: no first game";
    engine::GameObject& go = engine::GameObject::create("Hollowfield");
    Hollowfield& root = go.addComponent<Hollowfield>();
    // Neither zero nor two playthroughs count as the first game. Only a value of exactly 1 pays.
    for (int playthroughs : {0, 2}) {
        root.playthroughs = playthroughs;
        Money::FirstGameCheck();
    }
    EXPECT_EQ(Money::GetAmount(), 0);
    root.playthroughs = 1;
    Money::FirstGameCheck();
    Money::FirstGameCheck();  // the first results shown again
    EXPECT_EQ(Money::GetAmount(), 500);
    std::size_t bonuses = 0;
    // Events are counted as well as coins, so a second bonus event would show even if the balance
    // stayed at 500.
    for (const auto& e : Analytics::Sent()) bonuses += e.Text("ExchangedFor") == "Starting Bonus";
    EXPECT_EQ(bonuses, 1u);
    makeEngine();  // and after a restart on the same save
    // The engine was rebuilt, so a new root is needed. With playthroughs at 1 the bonus would be
    // due again if the payment were not remembered across the restart.
    Hollowfield& again = engine::GameObject::create("Hollowfield").addComponent<Hollowfield>();
    again.playthroughs = 1;
    Money::FirstGameCheck();
    EXPECT_EQ(Money::GetAmount(), 500);
}

class CoinFacadeTest : public MoneyTest {
  protected:
    void SetUp() override {
        MoneyTest::SetUp();
        // Made after the base SetUp, which brings up the engine these objects live in. The
        // pointers do not own them.
        perks = &engine::GameObject::create("perks").addComponent<script_perkManager>();
        stats = &engine::GameObject::create("stats").addComponent<script_trackables>();
    }
    script_perkManager* perks = nullptr;
    script_trackables* stats = nullptr;
};

TEST_F(CoinFacadeTest, RunStartChargesEachPerkOnceOrNothingWhenFree) {
    setBalance(250);
    perks->SetPerkActive(PERK::SKIP_AHEAD, true);
    perks->SetPerkActive(PERK::DOG, true);
    EXPECT_EQ(perks->PerkTokensCommitted(), 200);
    EXPECT_TRUE(perks->CanAffordPerk());
    perks->PayForPerks(*stats);
    // 250 less the 200 committed leaves 50, taken as one spend for each perk and not as a single
    // sum.
    EXPECT_EQ(Money::GetAmount(), 50);
    EXPECT_EQ(perks->perksCharged, (std::vector<PERK>{PERK::SKIP_AHEAD, PERK::DOG}));
    EXPECT_EQ(stats->SkipAheadsUsed, 1);
    EXPECT_EQ(Analytics::SentNames(), (std::vector<std::string>{"Currency Spent", "Currency Spent"}));

    perks->perksFree = true;
    EXPECT_EQ(perks->PerkTokensCommitted(), 0);
    perks->PayForPerks(*stats);
    EXPECT_EQ(Money::GetAmount(), 50);
    // The list describes the latest run only, so a free run empties it. The skip ahead is still
    // counted as used, since the perk was active.
    EXPECT_TRUE(perks->perksCharged.empty());
    EXPECT_TRUE(perks->perksWereFree);
    EXPECT_FALSE(perks->perksFree);  // free for one run only
    EXPECT_EQ(stats->SkipAheadsUsed, 2);

    // 50 coins pay for neither: both are switched off, nothing is spent or counted.
    EXPECT_FALSE(perks->CanAffordPerk());
    // The free run has been used up, so the two perks cost 200 again and 50 coins are too few.
    perks->PayForPerks(*stats);
    EXPECT_EQ(Money::GetAmount(), 50);
    EXPECT_FALSE(perks->IsPerkActive(PERK::SKIP_AHEAD));
    EXPECT_FALSE(perks->IsPerkActive(PERK::DOG));
    EXPECT_EQ(stats->SkipAheadsUsed, 2);
}

TEST_F(CoinFacadeTest, RunCoinsArePaidOnceDoubledByTheDoubler) {
    setBalance(10);
    PlayerProfile::SetInt(Id::TOKEN_DOUBLER, 1);
    PlayerProfile::UpdateReloaders();  // as an adopted cloud profile would
    perks->AddTokensEarned(37, Origin::Single_Run_Award);
    // Had the -4 been accepted, the doubled total would be 66 and not 74.
    perks->AddTokensEarned(-4, Origin::Single_Run_Award);  // refused
    EXPECT_EQ(perks->GetPerkTokensEarned(true), 74);
    // Quitting after the death pays the run; the results shown later pay nothing more.
    perks->onApplicationPause(true);
    EXPECT_EQ(Money::GetAmount(), 84);
    // The return value is the balance, 10 + 74 = 84, and not the size of the award.
    EXPECT_EQ(perks->AwardTokens(), 84);
    EXPECT_EQ(perks->previousPerkTokensEarned, 0);
    perks->onApplicationPause(true);
    EXPECT_EQ(Money::GetAmount(), 84);
    const auto& sent = Analytics::Sent();
    // Two pauses and one AwardTokens leave just two events: the payout of 74 and one gain of 0
    // that does not move the balance.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(fields(sent[0]),
              "Currency Gained CurrencyType=Coins ExchangedFor=Single Run Award Amount=74 Balance=84");
    EXPECT_EQ(sent[1].Text("Amount"), "0");
}

}  // namespace
}  // namespace hftest
