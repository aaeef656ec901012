// The friend's premium weapon offer bought through the billing stand-in: the OK caption follows
// the payment's pending state (pending, paid, refused), a paid pending payment is granted by OK
// instead of a new purchase, and a panel left stops following the purchase broadcasts.
#include <gtest/gtest.h>

#include <algorithm>

#include "engagement/SocialUpsellManager.h"
#include "engagement/SocialUpsellPopup.h"
#include "engagement/analytics/Analytics.h"
#include "engine/Input.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/PurchasableProduct.h"
#include "store/PurchaseFixture.h"

namespace hftest {
namespace {

using Tavlin::Analytics::Analytics;
constexpr const char* kPromo = "hf.weapon_concrete_cutter.promo";

class SocialOfferPaymentTest : public PurchaseFixture {
  protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        panel = &hf::engagement::buildSocialUpsellPanel(engine::GameObject::create("Results"));
        SocialUpsellManager::Instance().WeaponName = "concrete_cutter";  // premium, with a promotion
        panel->gameObject().setActive(true);
        panel->Init();
        runFrames(1);
        Analytics::ClearSent();
    }
    std::string caption() const { return panel->ButtonOk.text->text(); }
    void pressOk() {
        ASSERT_TRUE(engine::ui::tap(*panel->ButtonOk.button));
        runFrames(4);
    }
    int purchaseCalls() const { return storeCalls("Purchase " + full(kPromo)); }
    static bool owned() {
        return script_unlockManager::instance()->IsWeaponUnlocked(std::string("concrete_cutter"));
    }
    static int sentYes() {
        const auto& sent = Analytics::Sent();
        return int(std::count_if(sent.begin(), sent.end(),
                                 [](const auto& e) { return e.Name == "Social Upsell Yes"; }));
    }

    SocialUpsellPopup* panel = nullptr;
};

TEST_F(SocialOfferPaymentTest, APendingPaymentReadsPendingUntilPaidAndOkThenGrantsIt) {
    ASSERT_TRUE(panel->IsPremium());
    EXPECT_EQ(caption(), "Get it");
    store->nextOutcomes.push_back(Outcome::Pending);
    pressOk();
    EXPECT_EQ(purchaseCalls(), 1) << "bought at the promotional product";
    EXPECT_EQ(last().result, "pending");
    EXPECT_EQ(caption(), "Pending") << "the pending broadcast reached the panel";
    EXPECT_TRUE(panel->Offering());
    EXPECT_EQ(sentYes(), 1);
    EXPECT_FALSE(owned());
    closeAll();  // the pending confirmation

    // Paid while no store screen shows: held, still pending; OK grants it and starts nothing new.
    ASSERT_TRUE(store->completePending(full(kPromo)));
    runFrames(3);
    EXPECT_EQ(last().result, "held until a store screen shows");
    EXPECT_TRUE(panel->IsPendingPaymentComplete());
    EXPECT_EQ(caption(), "Pending");
    pressOk();
    EXPECT_EQ(purchaseCalls(), 1);
    EXPECT_TRUE(owned());
    EXPECT_EQ(panel->outcome, "pending purchase processed");
    EXPECT_EQ(caption(), "Get it") << "no payment of it pending any more";
    EXPECT_FALSE(panel->Offering()) << "the completed purchase slides the panel out";
    runSeconds(0.5);
    EXPECT_FALSE(panel->gameObject().activeSelf());
}

TEST_F(SocialOfferPaymentTest, ARefusedPendingPaymentPutsTheCaptionBackAndOkBuysAgain) {
    store->nextOutcomes.push_back(Outcome::Pending);
    pressOk();
    ASSERT_EQ(caption(), "Pending");
    ASSERT_FALSE(manager->_paymentPendingPurchaseList.empty());
    closeAll();
    // The store gives up on the payment: no pending broadcast says so.
    const auto refused = manager->_paymentPendingPurchaseList.back();
    manager->purchaseFailedEvent(refused, "Payment declined", 0);
    runFrames(1);
    EXPECT_FALSE(panel->IsPendingPayment());
    EXPECT_EQ(caption(), "Get it");
    closeAll();
    pressOk();  // a new purchase this time, paid at once
    EXPECT_EQ(purchaseCalls(), 2);
    EXPECT_TRUE(owned()) << "granted while the panel shows, not held for a store screen";
    EXPECT_EQ(panel->outcome, "bought");
    EXPECT_FALSE(panel->Offering());
    EXPECT_TRUE(manager->_delayedPurchaseSuccessList.empty());
}

TEST_F(SocialOfferPaymentTest, APanelLeftAfterStartingAPurchaseIgnoresLaterPurchases) {
    const std::size_t followers = PurchasableProduct::PurchasePendingSuccessfulDelegate.size();
    const std::size_t completions = manager->OnPurchaseComplete.size();
    store->nextOutcomes.push_back(Outcome::Pending);
    pressOk();
    ASSERT_TRUE(panel->trackingPurchase);
    EXPECT_EQ(PurchasableProduct::PurchasePendingSuccessfulDelegate.size(), followers + 1);
    EXPECT_EQ(manager->OnPurchaseComplete.size(), completions + 1);
    closeAll();
    // The back key leaves the panel, frames after it came in.
    engine::Input::state().press(engine::KeyCode::Escape);
    runFrames(1);
    engine::Input::state().release(engine::KeyCode::Escape);
    runFrames(1);
    EXPECT_FALSE(panel->Offering());
    EXPECT_FALSE(panel->trackingPurchase);
    EXPECT_EQ(PurchasableProduct::PurchasePendingSuccessfulDelegate.size(), followers);
    EXPECT_EQ(manager->OnPurchaseComplete.size(), completions);

    // The weapon paid later with the armoury open: granted there, the panel untouched.
    open(POPUPS::STORE);
    ASSERT_TRUE(store->completePending(full(kPromo)));
    runFrames(3);
    EXPECT_TRUE(owned());
    EXPECT_EQ(panel->outcome, "declined");
    EXPECT_EQ(caption(), "Pending") << "the caption as the panel was left";
}

}  // namespace
}  // namespace hftest
