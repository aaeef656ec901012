/*
 * Checks where coins meet perks: coin packs bought, perk levels turned into bonuses, the charge at
 * run start, coins earned in a run, and the calls that spend coins on other goods. Table tests
 * write a resource, restart on it and then create the perk manager, in that order, so that the
 * manager starts from the new table. The wallet and the list of sent analytics events are shared
 * state, so tests set the balance themselves and clear the events before counting them.
 */
#include <gtest/gtest.h>

#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/Analytics.h"
#include "engine/Audio.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/perks/script_perkManager.h"
#include "run/script_trackables.h"
#include "support/DailyChallengeToday.h"
#include "weapons/TableFixture.h"

namespace hftest {
namespace {

using Tavlin::Analytics::Analytics;
using Id = PlayerProfile::CloudId;
using Origin = Money::Origin;
using PERK = script_perkManager::PERK;

// Adds helpers for the wallet, for coin pack rows and for the purchase sound to a fixture that can
// write tables and restart on them.
class PerkManagerTest : public TableFixture {
  protected:
    void SetUp() override {
        TableFixture::SetUp();
        // Events sent while the fixture starts would otherwise be counted by the tests.
        Analytics::ClearSent();
    }
    // The profile is written first and Money then loads from it, so GetAmount reports the new
    // balance.
    static void setBalance(int coins) {
        PlayerProfile::SetInt(Id::PERK_TOKENS, coins);
        Money::LoadMoney();
    }
    // Builds one table row with ids for four stores. Only the Google pair comes from the caller,
    // so an empty google argument makes a pack that is sold in the other stores alone.
    static std::string pack(const char* id, int coins, const char* google, const char* googlePromo = "") {
        Attrs a{{"id", id}, {"coin_reward", std::to_string(coins)}};
        for (const char* p : {"ios_", "google_play_", "amazon_", "facebook_"}) {
            const bool g = std::string(p) == "google_play_";
            a.emplace_back(std::string(p) + "purchase_id", g ? google : "ios.any");
            a.emplace_back(std::string(p) + "promo_id", g ? googlePromo : "");
        }
        return element("coin_pack", a, {});
    }
    script_perkManager& makePerks() {
        return engine::GameObject::create("perks").addComponent<script_perkManager>();
    }
    // The purchase sound's source, as the UI audio object carries it.
    engine::AudioSource& purchaseSound() {
        engine::GameObject& audio = engine::GameObject::create("UIAudio");
        engine::GameObject& purchase = engine::GameObject::create("UIAudioPurchase");
        purchase.transform().setParent(&audio.transform());
        auto& source = purchase.addComponent<engine::AudioSource>();
        // With this off, playCount counts only the plays that a payment asks for.
        source.playOnAwake = false;
        source.setClip(engine::AudioClip::make("purchase", 0.5f));
        return source;
    }
};

TEST_F(PerkManagerTest, CoinPacksKeepTableOrderAndAPurchaseFindsItsPackByShortCode) {
    // The second row has no Google id and is left out, so three packs remain in table order. The
    // last row's id also contains "coins_small", so that a short code can match two packs.
    writeResource("coin_store_data",
                  table("coins", pack("small", 500, "com.hf.coins_small", "com.hf.coins_small_sale") +
                                     pack("ios_only", 900, "") + pack("large", 3000, "com.hf.coins_large") +
                                     pack("small_again", 1, "com.hf.coins_small.v2")));
    restartOnResources();
    script_perkManager& perks = makePerks();
    std::vector<std::string> ids;
    for (const auto& p : perks.perkPacks) ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"small", "large", "small_again"}));
    EXPECT_EQ(perks.perkPacks[0].promotion_purchase_id, "com.hf.coins_small_sale");

    setBalance(10);
    // The match ignores case and accepts a part of the id. Two packs contain this code, and the
    // earlier one wins: 10 + 500 = 510, where the later one would give 11.
    EXPECT_TRUE(perks.PerksBought("COINS_SMALL"));  // the first pack containing it
    EXPECT_EQ(Money::GetAmount(), 510);
    // The event carries the code as it was passed in, not the id of the pack.
    EXPECT_EQ(Analytics::Sent().back().Text("ExchangedFor"), "COINS_SMALL");
    EXPECT_TRUE(perks.PerksBought("coins_large"));
    EXPECT_EQ(Money::GetAmount(), 3510);
    // An empty code is contained in every id, so it would find the first pack if it were not
    // refused on its own.
    for (const char* unknown : {"coins_huge", ""}) {
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(perks.PerksBought(unknown));
        EXPECT_EQ(Money::GetAmount(), 3510);
    }
    EXPECT_TRUE(logContains("Failed to find perk pack coins_huge"));
    // This lookup also accepts a promotion id, but it compares whole ids and returns -1 when none
    // matches.
    EXPECT_EQ(perks.GetPerkPackValue("com.hf.coins_small_sale"), 500);
    EXPECT_EQ(perks.GetPerkPackValue("coins_large"), -1);  // exact ids only

    // Bought coins are never doubled.
    perks.DoublerPurchased();
    EXPECT_EQ(PlayerProfile::GetInt(Id::TOKEN_DOUBLER), 1);
    // 3510 + 3000 = 6510; a doubled pack would give 9510.
    EXPECT_TRUE(perks.PerksBought("com.hf.coins_large"));
    EXPECT_EQ(Money::GetAmount(), 6510);
}

TEST_F(PerkManagerTest, AFreshProfileGetsLevelZeroAndTheTierOfEachLevelApplies) {
    std::string rows;
    // The ids differ in case on purpose: each row still has to reach its perk.
    for (const char* id : {"skip_ahead", "AMMO_BOOST", "Dog", "HEADSTART750"}) {
        Attrs a{{"id", id}};
        for (int n = 1; n <= 5; ++n) {
            // Tier n is worth n x 100 plus 0.9, so the value tells which tier was used and the
            // fraction tells whether the bonus is a whole number.
            a.emplace_back("TIER" + std::to_string(n), std::to_string(n * 100) + ".9");
            a.emplace_back("TIER" + std::to_string(n) + "_UPGRADE_COST", "5");
        }
        rows += element("perk", a, {});
    }
    writeResource("perks_upgrade", table("perks", rows));
    restartOnResources();
    script_perkManager& perks = makePerks();
    // The manager writes the starting levels to the profile during this frame, so the dictionary
    // can be fetched after it.
    runFrames(1);
    const PlayerProfile::Dictionary levels = PlayerProfile::GetDictionary(Id::PERKS_LEVELS);
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->size(), 10u);
    EXPECT_EQ(perks.GetPerksLevel(PERK::DOG), 0);
    // Bonuses are worked out from the levels at this call, so it has to be repeated after the
    // levels change.
    perks.UpdatePerkValues();
    EXPECT_EQ(perks.startingDistanceBonus, 100);  // 100.9 truncated
    EXPECT_EQ(perks.ammoBonus, 100.9f);
    EXPECT_EQ(perks.numOfBitesPerDog, 100);
    EXPECT_EQ(perks.torchStartingDistanceBonus, 100);

    // A replaced profile with other levels: level 2 is the third tier, a level without a tier zeros.
    (*levels)["1"] = "2";
    (*levels)["7"] = "9";
    PlayerProfile::SetInt(Id::TOKEN_DOUBLER, 1);
    // The edits to levels above went straight into the dictionary the profile handed out. This
    // call tells those who keep profile values to read them again, after which the manager knows
    // of the doubler.
    PlayerProfile::UpdateReloaders();
    EXPECT_TRUE(perks.HasDoubler());
    perks.UpdatePerkValues();
    // Level 2 uses TIER3, 300.9 cut to 300. Level 9 has no tier and gives 0, and the ammo perk,
    // still at level 0, keeps 100.9.
    EXPECT_EQ(perks.startingDistanceBonus, 300);
    EXPECT_EQ(perks.torchStartingDistanceBonus, 0);
    EXPECT_EQ(perks.ammoBonus, 100.9f);
}

TEST_F(PerkManagerTest, RunStartChargesEachPaidPerkOnceWithOneSound) {
    writeResource("companion_data", table("companions", dog("farm", 0, "DOG_PACK_DEFAULT")));
    restartOnResources();
    Hollowfield& root = makeAppRoot(false);
    script_perkManager& perks = makePerks();
    auto& stats = engine::GameObject::create("stats").addComponent<script_trackables>();
    engine::AudioSource& sound = purchaseSound();
    runFrames(1);
    setBalance(350);
    Analytics::ClearSent();  // the app root's start-up events
    for (PERK p : {PERK::SKIP_AHEAD, PERK::AMMO_BOOST, PERK::DOG}) perks.EnablePerk(p);
    perks.PayForPerks(stats);
    // Three perks at 100 coins each: 350 - 300 = 50.
    EXPECT_EQ(Money::GetAmount(), 50);
    // There is one event for each perk charged, but the sound plays once for the whole payment.
    EXPECT_EQ(Analytics::SentNames(), std::vector<std::string>(3, "Currency Spent"));
    EXPECT_EQ(Analytics::Sent()[0].Text("ExchangedFor"), "Purchase Perk");
    EXPECT_EQ(stats.DogPerkUsed, 1);
    EXPECT_EQ(sound.playCount(), 1);

    // Today's challenge lends the farm dog: the dog perk costs nothing, the others are charged.
    setBalance(250);
    auto& challenge = engine::GameObject::create("challenges").addComponent<DailyChallengeManager>();
    // The challenge is set for the mode the app root is in, so that it applies to the run being
    // paid for.
    hftest::setTodaysChallenge(challenge, DailyChallengeManager::ContentType::DOG, root.GetMode()).content =
        "farm";
    EXPECT_TRUE(challenge.IsDailyChallengeDogActive());
    // The lent dog drops out of the sum but still counts as an active perk, so the sum is 200
    // while three perks are active.
    EXPECT_EQ(perks.PerkTokensCommitted(), 200);
    EXPECT_EQ(perks.NumPerksActive(false), 3);
    perks.PayForPerks(stats);
    EXPECT_EQ(Money::GetAmount(), 50);
    // The list holds the perks of this payment alone, not those of the one before.
    EXPECT_EQ(perks.perksCharged, (std::vector<PERK>{PERK::SKIP_AHEAD, PERK::AMMO_BOOST}));
    // A lent dog counts as used although it was not paid for.
    EXPECT_EQ(stats.DogPerkUsed, 2);
    EXPECT_EQ(sound.playCount(), 2);
    // With the loan over, all three perks would cost 300 against a balance of 50, so the next
    // payment can only go through because it is free.
    challenge.RewardStatus(
        DailyChallengeManager::DCRewardStatus::ACHIEVED);  // a finished challenge lends nothing
    EXPECT_FALSE(challenge.IsDailyChallengeDogActive());

    // Free perks: nothing charged, no sound, free for that run only.
    perks.perksFree = true;
    perks.PayForPerks(stats);
    EXPECT_EQ(Money::GetAmount(), 50);
    EXPECT_EQ(sound.playCount(), 2);
    // The payment uses up perksFree and records it in perksWereFree, which stays readable during
    // the run.
    EXPECT_TRUE(perks.perksWereFree);
    EXPECT_FALSE(perks.perksFree);
    EXPECT_TRUE(perks.IsPerkActive(PERK::AMMO_BOOST));
}

TEST_F(PerkManagerTest, PendingCoinsAddUpAndTheDoublerDoublesThemAtPayment) {
    script_perkManager& perks = makePerks();
    setBalance(0);
    struct Case {
        bool doubler;
        int paid;
    };
    // 120 run coins, then a x3 video: 120 x (3 - 1) more, the video's origin for the whole sum.
    for (Case c : {Case{false, 360}, Case{true, 720}}) {
        SCOPED_TRACE(c.doubler);
        perks.doubler = c.doubler;
        // The wallet carries over from one case to the next, so each case compares with its own
        // starting balance.
        const int before = Money::GetAmount();
        perks.AddTokensEarned(120, Origin::Single_Run_Award);
        // The amount is read without the doubler: 120 x 2 = 240 is added to 120, which makes 360
        // pending. Reading the doubled amount here would double the video's share twice.
        perks.AddTokensEarned(perks.GetPerkTokensEarned(false) * (3 - 1), Origin::Incentivised_Ad);
        EXPECT_TRUE(
            logContains("ERROR in script_perkManager.AddTokensEarned(): currentPerkTokensEarned != 0"));
        // With true the doubler is applied to the pending sum: 360 without it, 720 with it.
        EXPECT_EQ(perks.GetPerkTokensEarned(true), c.paid);
        // AwardTokens returns the new balance, not the sum paid. The sum moves to
        // GetPreviousTokensEarned, and the origin goes back to Unknown for the next run.
        EXPECT_EQ(perks.AwardTokens(), before + c.paid);
        EXPECT_EQ(perks.GetPreviousTokensEarned(), c.paid);
        EXPECT_EQ(perks.currentPerkTokensEarnedOrigin, Origin::Unknown);
        EXPECT_EQ(Analytics::Sent().back().Text("ExchangedFor"), "Incentivised Ad");
    }
}

TEST_F(PerkManagerTest, EveryPayOperationSpendsWithItsReasonAndRefusesWhatTheWalletLacks) {
    script_perkManager& perks = makePerks();
    struct Case {
        const char* reason;
        // Lambdas without captures convert to this pointer type, so one loop can run calls that
        // take different arguments.
        bool (*pay)(script_perkManager&, int);
    };
    // PayForWeapon appears twice because its last argument alone decides which of two reasons is
    // reported.
    const Case cases[] = {
        {"Purchase All Weapons", [](script_perkManager& p, int c) { return p.PayForAllWeapons(c); }},
        {"Purchase Weapon Pack", [](script_perkManager& p, int c) { return p.PayForWeaponPack(c); }},
        {"Skip Goal", [](script_perkManager& p, int c) { return p.PayForSkipGoal(c, "RUN_1000", 4); }},
        {"Purchase Weapon", [](script_perkManager& p, int c) { return p.PayForWeapon(c, "axe", 3, false); }},
        {"Purchase Weapon Fast",
         [](script_perkManager& p, int c) { return p.PayForWeapon(c, "axe", 3, true); }},
        {"Purchase ZombiePack", [](script_perkManager& p, int c) { return p.PayForZombiePack(c, "clowns"); }},
        {"Purchase Dog", [](script_perkManager& p, int c) { return p.PayForDogPack(c, "wolf"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // A successful payment empties the wallet, so each case fills it again.
        setBalance(100);
        Analytics::ClearSent();
        // One coin too many is refused, and so is a negative price, which would otherwise add
        // coins when subtracted.
        EXPECT_FALSE(c.pay(perks, 101));
        EXPECT_FALSE(c.pay(perks, -1));
        EXPECT_EQ(Money::GetAmount(), 100);
        EXPECT_TRUE(c.pay(perks, 100));  // exactly the balance
        EXPECT_EQ(Money::GetAmount(), 0);
        // Exactly one event means that the two refused payments sent none.
        ASSERT_EQ(Analytics::Sent().size(), 1u);
        EXPECT_EQ(Analytics::Sent()[0].Text("ExchangedFor"), c.reason);
    }
}

}  // namespace
}  // namespace hftest
