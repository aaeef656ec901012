// The friend's weapon offer: the grave interval on both sides of its threshold and across a
// restart, the fixed names without social friends, and the results panel's coin offer with its
// yes and no events and its slide-out reaching the results.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/app_root/AppRootFixture.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/SocialUpsellManager.h"
#include "engagement/SocialUpsellPopup.h"
#include "engagement/analytics/Analytics.h"
#include "engine/AppInfo.h"
#include "engine/Clock.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/Money.h"
#include "store/PurchaseManager.h"

namespace hftest {
namespace {

using Tavlin::Analytics::AnalyticEvent;
using Tavlin::Analytics::Analytics;

// Runs the offer manager and its results panel inside a started app root, moving the engine clock
// instead of waiting. The manager holds the state both parts share: the time of the last collected
// grave, the current friend and the offered weapon name. Panel tests set friend and weapon there
// first, then activate the panel and call Init, which takes the offer from the manager; the
// buttons then buy or decline and report through Analytics. SetUp clears the sent events last, so
// lastEvent sees only what came after the start.
class SocialUpsellTest : public AppRootFixture {
  protected:
    void SetUp() override {
        AppRootFixture::SetUp();
        root = &makeRoot();
        runFrames(2);
        Analytics::ClearSent();
    }
    SocialUpsellManager& upsell() { return SocialUpsellManager::Instance(); }
    // Searches from the newest event back, so a repeated name yields its latest sending; null
    // means none was sent. The pointer leads into the Analytics list, so read it before the next
    // ClearSent.
    static const AnalyticEvent* lastEvent(const std::string& name) {
        const auto& sent = Analytics::Sent();
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->Name == name) return &*it;
        return nullptr;
    }
    Hollowfield* root = nullptr;
};

TEST_F(SocialUpsellTest, TheGraveIntervalIsTheBasisOverFriendsPlusNine) {
    EXPECT_TRUE(upsell().IsUpsellAvailable()) << "never collected: the epoch start";
    upsell().UpsellCollected();
    EXPECT_FALSE(upsell().IsUpsellAvailable());
    // With no game friends the wait is 43200 s / (0 + 9) = 4800 s. The two runs below stop 0.1 s
    // short of it and then about 1.1 s past it.
    EXPECT_FLOAT_EQ(upsell().Interval(), 4800.0f);
    runSeconds(4799.9);
    EXPECT_FALSE(upsell().IsUpsellAvailable());
    runSeconds(1.2);
    EXPECT_TRUE(upsell().IsUpsellAvailable());
    // Interval() is worked out afresh at each call, so switching the flag is enough and no new
    // collection is needed.
    engine::AppInfo::current().setDebugBuild(true);
    EXPECT_FLOAT_EQ(upsell().Interval(), 200.0f) << "1800 s over nine in a debug build";
    engine::AppInfo::current().setDebugBuild(false);
}

TEST_F(SocialUpsellTest, FifteenGameFriendsShortenTheIntervalTo1800Seconds) {
    Zentro* client = hf::core::manager<Zentro>(*root);
    ASSERT_NE(client, nullptr);
    nlohmann::json friends = nlohmann::json::array();
    for (int i = 0; i < 15; ++i)
        friends.push_back({{"alias", "friend" + std::to_string(i)}, {"user_id", 100 + i}, {"hasapp", true}});
    // This friend lacks the game and must not count: 43200 / (15 + 9) = 1800, whereas counting all
    // sixteen would give 43200 / 25 = 1728.
    friends.push_back({{"alias", "no game"}, {"user_id", 99}, {"hasapp", false}});
    // Hands the reply straight to its handler, so the friend count is in place without a server or
    // a wait.
    client->QueryFriendsResult({true, "", nlohmann::json{{"status", "ok"}, {"friends", friends}}});
    EXPECT_FLOAT_EQ(upsell().Interval(), 1800.0f);
    upsell().UpsellCollected();
    runSeconds(1799.9);
    EXPECT_FALSE(upsell().IsUpsellAvailable());
    runSeconds(0.2);
    EXPECT_TRUE(upsell().IsUpsellAvailable());
    // Game friends, but the social network not logged in: still a fixed name.
    upsell().ChooseNewSocialFriend();
    const auto& names = upsell().TavlinFakeFriends;
    EXPECT_NE(std::find(names.begin(), names.end(), upsell().CurrentSocialFriend().Name), names.end());
}

TEST_F(SocialUpsellTest, ACollectedGraveKeepsTheNextAwayAcrossARestart) {
    engine::EngineConfig cfg = defaultConfig();
    cfg.utcStartSeconds = 1798804800;  // 2027-01-01 12:00 UTC
    restart(cfg);
    makeRoot();
    upsell().UpsellCollected();
    // The collection time has to be in the saved profile before the restart, since the new start
    // reads it back from there.
    PlayerProfile::SaveToDevice();
    const int stored = PlayerProfile::GetInt(PlayerProfile::CloudId::LAST_UPSELL_TIME);
    EXPECT_EQ(stored, 1798804800);
    // Both passes start from the same saved time, as nothing is collected in the loop: 4790 s is
    // ten short of the 4800 s wait, 4810 s ten past it. root still holds the pointer from SetUp,
    // so the checks go through Instance() instead.
    for (const auto& [seconds, available] : {std::pair{4790, false}, std::pair{4810, true}}) {
        SCOPED_TRACE(seconds);
        cfg.utcStartSeconds = 1798804800 + seconds;  // 13:19:50, then 13:20:10
        restart(cfg);
        makeRoot();
        EXPECT_EQ(SocialUpsellManager::LastUpsellTime(), double(stored));
        EXPECT_EQ(upsell().IsUpsellAvailable(), available);
    }
}

TEST_F(SocialUpsellTest, WithoutSocialFriendsTheGraveShowsAFixedNameAndTheDefaultAvatar) {
    // Repeated picks catch a choice that varies from call to call and only sometimes leaves the
    // fixed list.
    for (int i = 0; i < 20; ++i) {
        upsell().ChooseNewSocialFriend();
        const FriendInfo& f = upsell().CurrentSocialFriend();
        const auto& names = upsell().TavlinFakeFriends;
        EXPECT_NE(std::find(names.begin(), names.end(), f.Name), names.end()) << f.Name;
        EXPECT_TRUE(f.ID.empty());
        EXPECT_FALSE(f.HasProfilePic());
    }
}

class SocialUpsellPanelTest : public SocialUpsellTest {
  protected:
    void SetUp() override {
        SocialUpsellTest::SetUp();
        panel = &hf::engagement::buildSocialUpsellPanel(engine::GameObject::create("Results"));
        // Friend and weapon must be on the manager before Init, which builds the texts and prices
        // from them. Setting the friend directly skips ChooseNewSocialFriend, so the name is known
        // in advance.
        upsell().m_currentSocialFriend.Name = "Maud Léa";
        upsell().WeaponName = "shotgun";  // locked, 2,500 coins, 1,800 on offer
        panel->gameObject().setActive(true);
        panel->Init();
        runFrames(1);
    }
    // A label that was never built reads as empty text, so the comparison fails with a message
    // instead of following a null reference.
    static std::string text(const engine::Ref<engine::SpriteText>& t) {
        return t ? t->text() : std::string();
    }
    SocialUpsellPopup* panel = nullptr;
};

TEST_F(SocialUpsellPanelTest, ACoinOfferShowsTheFriendAndBothCoinPrices) {
    // The name was given as "Maud Léa", so this also shows that upper-casing reaches the accented
    // letter, which an ASCII-only conversion would leave as it is.
    EXPECT_NE(text(panel->SocialDescription).find("MAUD LÉA"), std::string::npos)
        << text(panel->SocialDescription);
    EXPECT_FALSE(panel->IsPremium());
    EXPECT_TRUE(panel->OfferCoinPriceInfo.group->activeSelf());
    EXPECT_FALSE(panel->OfferPremiumPriceInfo.group->activeSelf());
    EXPECT_EQ(text(panel->OfferCoinPriceInfo.original), "2,500");
    EXPECT_EQ(text(panel->OfferCoinPriceInfo.sale), "1,800");
    EXPECT_EQ(text(panel->ButtonOk.text), "Get it");
    EXPECT_EQ(text(panel->LimitedOfferText), "Limited offer");
}

TEST_F(SocialUpsellPanelTest, DecliningSendsNoAndTheSlideOutsEndReachesTheResults) {
    ASSERT_TRUE(engine::ui::tap(*panel->ButtonCancel.button));
    const AnalyticEvent* no = lastEvent("Social Upsell No");
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(no->Text("Weapon Name"), "shotgun");
    // The offer is withdrawn from the manager at the tap itself, while the panel object stays
    // active until its slide-out has run.
    EXPECT_TRUE(upsell().WeaponName.empty());
    EXPECT_TRUE(panel->gameObject().activeSelf()) << "still sliding out";
    runSeconds(0.5);
    EXPECT_FALSE(panel->gameObject().activeSelf()) << "the slide-out's end went on to the results";
    EXPECT_EQ(panel->outcome, "declined");
}

TEST_F(SocialUpsellPanelTest, AcceptingBuysAtTheOfferPriceAndSendsYesWhateverTheOutcome) {
    Money::Add(1800, Money::Origin::Debug_Cheat, {}, "");
    // Only the difference is compared, so coins the profile already held don't matter; the 1,800
    // added above make the offer affordable.
    const int before = Money::GetAmount();
    ASSERT_TRUE(engine::ui::tap(*panel->ButtonOk.button));
    EXPECT_EQ(Money::GetAmount(), before - 1800);
    EXPECT_TRUE(script_unlockManager::instance()->IsWeaponUnlocked(std::string("shotgun")));
    ASSERT_NE(lastEvent("Social Upsell Yes"), nullptr);
    EXPECT_EQ(lastEvent("Social Upsell Yes")->Text("Weapon Name"), "shotgun");
    EXPECT_EQ(panel->outcome, "bought");

    // Too few coins: the no-coins popup, and the panel stays with its offer.
    upsell().WeaponName = "smg";
    panel->gameObject().setActive(true);
    panel->Init();
    // Without this the Yes from the first purchase would still be in the list and satisfy the
    // check below.
    Analytics::ClearSent();
    panel->GetItNow();
    EXPECT_NE(lastEvent("Social Upsell Yes"), nullptr) << "sent at once, whatever the purchase did";
    EXPECT_TRUE(panel->Offering());
    EXPECT_FALSE(script_unlockManager::instance()->IsWeaponUnlocked(std::string("smg")));
}

TEST_F(SocialUpsellTest, APendingPurchaseOfThePremiumWeaponReadsPendingOnOk) {
    auto* store = dynamic_cast<GooglePlayPurchaseManager*>(hf::store::Purchases());
    ASSERT_NE(store, nullptr);
    SocialUpsellPopup& panel = hf::engagement::buildSocialUpsellPanel(engine::GameObject::create("Results"));
    upsell().WeaponName = "concrete_cutter";
    panel.gameObject().setActive(true);
    panel.Init();
    EXPECT_TRUE(panel.IsPremium());
    EXPECT_TRUE(panel.OfferPremiumPriceInfo.group->activeSelf());
    EXPECT_EQ(panel.GetPurchaseID(true), "hf.weapon_concrete_cutter.promo");
    EXPECT_EQ(panel.ButtonOk.text->text(), "Get it");
    auto pending = std::make_shared<Tavlin::Store::IAP::AndroidPurchase>();
    // The store lists purchases under the prefixed product id, while GetPurchaseID returns it
    // without the prefix; the match fails if the prefix is left out here.
    pending->m_productId = store->productPrefix + "hf.weapon_concrete_cutter.promo";
    store->_paymentPendingPurchaseList.push_back(pending);
    EXPECT_TRUE(panel.IsPendingPayment());
    // IsPendingPayment already sees the new entry, but the label is written by Init, so it runs
    // once more.
    panel.Init();
    EXPECT_EQ(panel.ButtonOk.text->text(), "Pending");
}

}  // namespace
}  // namespace hftest
