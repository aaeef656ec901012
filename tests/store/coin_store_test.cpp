// The coin store popup, its price nodes and sale rule, the coin-priced buttons and the
// not-enough-coins popup.
#include <gtest/gtest.h>

#include "core/app/Managers.h"
#include "core/loading/PrefabLoader.h"
#include "core/profile/PlayerProfile.h"
#include "engine/AppInfo.h"
#include "engine/ui/SpriteImage.h"
#include "engine/ui/SpriteText.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/CoinProducts.h"
#include "store/CoinStoreContent.h"
#include "store/CoinStoreData.h"
#include "store/CoinStorePopup.h"
#include "store/PerkTokensPopup.h"
#include "store/PurchaseFixture.h"
#include "ui/UIHelpers.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

namespace hftest {
namespace {

using Id = PlayerProfile::CloudId;

// The discount is the saving as a percentage of the original price, cut down to a multiple of 5:
// from 4.99 to 2.99 it is 2.00/4.99 = 40.08 %, shown as 40. It is empty when either price cannot
// be read or the sale price is not lower. A sale price of 0 is a readable one and gives 100.
TEST(PriceInfoTest, TheDiscountIsRoundedDownToFiveAndOnlyForALowerReadablePrice) {
    struct Case {
        const char *original, *sale;
        std::optional<int> discount;
    } cases[] = {
        {"€4.99", "€2.99", 40}, {"9.99", "4.99", 50}, {"$1.99", "$0.99", 50},     {"10", "7.5", 25},
        {"€4.99", "€4.99", {}}, {"2.99", "4.99", {}}, {"Free", "0.99", {}},       {"4.99", "Free", {}},
        {"0", "0", {}},         {"4.99", "0", 100},   {"1,299.00", "649.50", 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            PriceInfo::SaleDiscount(PriceInfo::ExtractPrice(c.original), PriceInfo::ExtractPrice(c.sale)),
            c.discount)
            << c.original << " / " << c.sale;
    // Currency signs, spaces and thousands commas are skipped.
    EXPECT_EQ(PriceInfo::ExtractPrice("4.99 €"), 4.99f);
    // Two decimal points make the text unreadable. The answer is -1, since 0 is a real price.
    EXPECT_EQ(PriceInfo::ExtractPrice("1.2.3"), -1.0f);
}

class CoinStoreTest : public PurchaseFixture {
  protected:
    // Opens the popup through the popup manager, as the app does, and gives it the three frames
    // that open() runs.
    CoinStorePopup& openStore() {
        open(POPUPS::COINSTORE_POPUP);
        auto* store = dynamic_cast<CoinStorePopup*>(popups().GetActivePopup());
        EXPECT_NE(store, nullptr);
        return *store;
    }
    // Sets the balance to an exact amount by spending all there is and then adding: from 50,
    // coins(75) spends 50 and adds 75.
    static void coins(int amount) {
        Money::Spend(Money::GetAmount(), Money::SpendingReason::Purchase_Perk, {}, false);
        Money::Add(amount, Money::Origin::Debug_Cheat, {}, "");
    }
    script_unlockManager& unlocks() { return *hf::core::manager<script_unlockManager>(); }
    // is_promo is set before Init, because Init works out the cost and must already know which
    // price applies.
    template <typename T>
    T& product(const std::string& id, bool promo = false) {
        auto& p = engine::GameObject::create("product").addComponent<T>();
        p.is_promo(promo);
        p.Init(id);
        return p;
    }
};

// Guards the template's data: each pack must exist in the coin table and have its product
// attached, and one button alone may be marked as primary.
TEST_F(CoinStoreTest, TheTemplateSellsOnlyShippedPacksWithOnePrimary) {
    CoinStorePopup& store = openStore();
    ASSERT_EQ(store.coinItemDefinitions.size(), hf::store::CoinStorePacks().size());
    ASSERT_FALSE(store.coinItemDefinitions.empty());
    int primaries = 0;
    for (const CoinStorePopup::CoinItemDefinition& def : store.coinItemDefinitions) {
        EXPECT_NE(CoinStoreData::Instance().GetByCoinID(def.coin_packs_id), nullptr) << def.coin_packs_id;
        EXPECT_NE(def.coin_pack, nullptr) << def.coin_packs_id;
        // The flag is a bool, so the sum is the number of primary buttons.
        primaries += def.PrimaryBtn;
    }
    EXPECT_EQ(primaries, 1);
}

// Balance and coin amounts are shown with thousands separators. Outside a sale only the offer
// price is filled in, and the discount label stays hidden.
TEST_F(CoinStoreTest, OpeningShowsEveryPackWithItsCoinsPriceAndTheBalance) {
    coins(1234);
    CoinStorePopup& store = openStore();
    ASSERT_EQ(store.coinItemDefinitions.size(), 4u);
    EXPECT_EQ(store.TotalCoinsText->text(), "1,234");
    const CoinStorePopup::CoinItemDefinition& small = store.coinItemDefinitions[0];
    EXPECT_EQ(small.coinValue->text(), "1,000");
    EXPECT_EQ(small.priceDisplay.OfferPriceText->text(), "€0.99");
    EXPECT_FALSE(small.priceDisplay.SalePercent->gameObject().activeSelf());
    EXPECT_EQ(store.coinItemDefinitions[std::size_t(store.PrimaryCoinIndex())].coin_packs_id, "coins_medium");
    // One opening must initialise the popup once only.
    EXPECT_EQ(store.inits, 1);
    // A pack bought from here raises the balance shown.
    Money::Add(1000, Money::Origin::Real_Purchase, {}, "");
    // No purchase is made here, so the manager's event is raised by hand. The label then shows
    // 1234 + 1000.
    manager->OnPurchaseComplete.invoke();
    EXPECT_EQ(store.TotalCoinsText->text(), "2,234");
}

// A sale swaps each pack's product for its promotional one, while the normal product still
// supplies the full price shown beside the offer.
TEST_F(CoinStoreTest, DuringASaleThePacksSellTheirPromotionalProductsAndShowTheBannerOnceItIsThere) {
    // The normal and the promotional product of the small pack. Both get their price texts before
    // the popup opens, so that it reads these: 4.99 to 2.99 gives the 40% label.
    for (const auto& [code, text] :
         {std::pair{"hf.tokens_small", "€4.99"}, {"hf.tokens_small_sale", "€2.99"}}) {
        Purchasable* p = manager->GetPurchaseFromShortCode(code);
        ASSERT_NE(p, nullptr);
        p->SetPrice(text);
    }
    // Static, and set before opening because the popup picks its products as it opens.
    CoinStorePopup::IsOnSpecial = true;
    CoinStorePopup& store = openStore();
    const CoinStorePopup::CoinItemDefinition& small = store.coinItemDefinitions[0];
    EXPECT_TRUE(small.coin_pack->is_promo());
    EXPECT_EQ(small.priceDisplay.FullPriceText->text(), "€4.99");
    EXPECT_EQ(small.priceDisplay.OfferPriceText->text(), "€2.99");
    EXPECT_EQ(small.priceDisplay.SalePercent->text(), "40% off");
    // No banner downloaded: the slots stay hidden even during the sale.
    EXPECT_FALSE(small.salesImageSlot->GetNode()->activeSelf());
    // Equal prices: both shown, no discount label.
    const PriceInfo& medium = store.coinItemDefinitions[1].priceDisplay;
    EXPECT_EQ(medium.FullPriceText->text(), medium.OfferPriceText->text());
    EXPECT_TRUE(medium.FullPriceText->gameObject().activeSelf());
    EXPECT_FALSE(medium.SalePercent->gameObject().activeSelf());
    // The huge pack has no promotional product: no price to show.
    EXPECT_FALSE(store.coinItemDefinitions[3].priceDisplay.PricesNode->activeSelf());

    // A pack press buys the promotional product.
    const int before = Money::GetAmount();
    EXPECT_TRUE(small.coin_pack->OnPurchaseButtonPressed());
    runFrames(4);
    EXPECT_EQ(storeCalls("Purchase " + full("hf.tokens_small_sale")), 1);
    // The promotional product gives the same 1000 coins as the normal pack; only its price
    // differs.
    EXPECT_EQ(Money::GetAmount(), before + 1000);
    closeAll();

    // Stands for a finished download of the banner. It is set while the popup is closed, so the
    // next opening finds it.
    CoinStorePopup::saleTexture = engine::Texture::create("coinstore_sale_title", 4, 4);
    // The returned popup is not needed: small still refers to the first one, so this relies on the
    // popup object being kept and reused after closing.
    openStore();
    EXPECT_TRUE(small.salesImageSlot->GetNode()->activeSelf());
    EXPECT_EQ(small.salesImageSlot->GetNode()->getComponent<engine::SpriteImage>()->textureName,
              "coinstore_sale_title");
}

// Tier 0 holds the four coin packs and tier 1 the two free offers. On a television tier 1 must
// count 0, so that hidden buttons are not counted either.
TEST_F(CoinStoreTest, OnATelevisionTheVideoAndOfferWallButtonsAreHidden) {
    for (bool tv : {false, true}) {
        engine::AppInfo::current().isTV = tv;
        CoinStorePopup& store = openStore();
        EXPECT_EQ(store.watchVideoButton->gameObject().activeSelf(), !tv);
        EXPECT_EQ(store.freeDealsButton->gameObject().activeSelf(), !tv);
        EXPECT_EQ(store.NumOfButtonsInTier(1), tv ? 0 : 2);
        EXPECT_EQ(store.NumOfButtonsInTier(0), 4);
        // Closed in each round, so that the next opening reads the changed device flag.
        closeAll();
    }
}

// Tests both sides of the limit: at cost - 1 nothing is spent or unlocked, and at exactly the cost
// the purchase goes through and leaves 0.
TEST_F(CoinStoreTest, ACoinProductAtExactlyTheBalanceBuysAndOneCoinShortOpensTheNoCoinsPopup) {
    const WeaponRow* shotgun = WeaponData::Instance().GetByWeaponID("shotgun");
    ASSERT_NE(shotgun, nullptr);
    auto& buy = product<CoinWeaponsProduct>("shotgun");
    ASSERT_GT(buy.product_cost, 0);
    coins(buy.product_cost - 1);
    EXPECT_FALSE(buy.OnPurchaseButtonPressed());
    EXPECT_EQ(Money::GetAmount(), buy.product_cost - 1);
    EXPECT_FALSE(unlocks().IsWeaponUnlocked(shotgun->Index));
    ASSERT_EQ(top(), POPUPS::PERK_TOKENS);
    auto& noCoins = dynamic_cast<PerkTokensPopup&>(*popups().GetActivePopup());
    // The popup is given time to become ready before its button is used.
    runUntil([&] { return noCoins.Ready(); }, 100);
    // Leads from the no-coins popup on to the coin store, which must be on top after the frames
    // that follow.
    noCoins.GetCoins();
    runFrames(30);
    EXPECT_EQ(top(), POPUPS::COINSTORE_POPUP);
    closeAll();

    coins(buy.product_cost);
    EXPECT_TRUE(buy.OnPurchaseButtonPressed());
    EXPECT_EQ(Money::GetAmount(), 0);
    EXPECT_TRUE(unlocks().IsWeaponUnlocked(shotgun->Index));
}

// A weapon already in the table of recent unlocks keeps its remaining turns, while a new one gets
// the full number. Without that rule, buying a pack would restart the count of a weapon it
// contains.
TEST_F(CoinStoreTest, ACoinWeaponPurchaseSpendsUnlocksTellsTheStoreAndKeepsTurnsAlreadyCounted) {
    const WeaponRow* shotgun = WeaponData::Instance().GetByWeaponID("shotgun");
    const WeaponRow* smg = WeaponData::Instance().GetByWeaponID("smg");
    // The smg has one turn left before the pack is bought; the shotgun has no entry.
    auto recent = std::make_shared<ProfileIntDict>();
    (*recent)[smg->Index] = 1;
    PlayerProfile::SetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST, recent);
    std::vector<std::string> told;
    // The event carries all ids of a purchase in one list; they are gathered here in the order
    // they arrive.
    PurchasableProduct::PurchaseSuccessfulDelegate.add(
        [&](const std::vector<std::string>& ids) { told.insert(told.end(), ids.begin(), ids.end()); });

    auto& promo = product<CoinWeaponsProduct>("shotgun", true);
    // The promotional cost comes from the unlock manager. This product is never pressed, so the
    // shotgun is still locked when the pack is bought.
    EXPECT_EQ(promo.product_cost, unlocks().GetWeaponCost(shotgun->Index, true));
    EXPECT_EQ(promo.original_price_text, nullptr);  // no label: only the price is kept
    auto& pack = engine::GameObject::create("pack").addComponent<CoinWeaponsProduct>();
    // With a list of ids, the second argument is the price of the whole pack: a balance of 5000
    // ends at 0, whatever the two weapons cost singly.
    pack.Init({"shotgun", "smg"}, 5000);
    coins(5000);
    EXPECT_TRUE(pack.OnPurchaseButtonPressed());
    EXPECT_EQ(Money::GetAmount(), 0);
    EXPECT_TRUE(unlocks().IsWeaponUnlocked(shotgun->Index));
    EXPECT_TRUE(unlocks().IsWeaponUnlocked(smg->Index));
    const auto table = PlayerProfile::GetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST);
    EXPECT_EQ(table->at(smg->Index), 1);
    EXPECT_EQ(table->at(shotgun->Index), root->RecentlyUnlockedEffectTurns);
    EXPECT_EQ(told, (std::vector<std::string>{"shotgun", "smg"}));
}

// In a dog's profile entry, 1 means owned and 2 owned and selected. At most one may be 2, so
// selecting a new dog has to put the former one back to 1.
TEST_F(CoinStoreTest, DogsBoughtWithCoins) {
    const CompanionRow* doberman = CompanionData::Instance().GetByID("doberman");
    const CompanionRow* malinois = CompanionData::Instance().GetByID("belgianmalinois");
    ASSERT_TRUE(doberman && malinois);
    // Starts with the default dog selected, so that the step from 2 down to 1 can be seen.
    PlayerProfile::SetIntUnsafe("DOG_PACK_DEFAULT", 2);

    // One dog: paid at its price, owned and selected; the dog selected before is only owned.
    auto& one = product<CoinCompanionProduct>("doberman");
    EXPECT_EQ(one.product_cost, doberman->UnlockData.FastUnlockCost);
    coins(one.product_cost);
    EXPECT_TRUE(one.OnPurchaseButtonPressed());
    EXPECT_EQ(Money::GetAmount(), 0);
    EXPECT_EQ(PlayerProfile::GetIntUnsafe(doberman->cloudID), 2);
    EXPECT_EQ(PlayerProfile::GetIntUnsafe("DOG_PACK_DEFAULT"), 1);
    // The selection is stored twice, as the 2 in the dog's own entry and as this index, and both
    // must agree.
    EXPECT_EQ(PlayerProfile::GetInt(Id::DOG_PACK_CURRENT), doberman->profileIndex);

    // Several dogs: the price is charged once, before they are owned.
    auto& several = engine::GameObject::create("pack").addComponent<CoinCompanionProduct>();
    // One price for both dogs, of which the doberman is already owned and selected.
    several.Init({"belgianmalinois", "doberman"}, 4000);
    coins(3999);
    EXPECT_FALSE(several.OnPurchaseButtonPressed());
    EXPECT_FALSE(unlocks().IsDogUnlocked(malinois->cloudID));
    // The refused purchase leaves a popup open, which has to go before the next try.
    closeAll();
    coins(4500);
    EXPECT_TRUE(several.OnPurchaseButtonPressed());
    // 4500 - 4000 = 500: the price was taken once, not once for each dog.
    EXPECT_EQ(Money::GetAmount(), 500);
    // A dog bought in a pack is owned but not selected, so the doberman keeps its 2.
    EXPECT_EQ(PlayerProfile::GetIntUnsafe(malinois->cloudID), 1);
    EXPECT_EQ(PlayerProfile::GetIntUnsafe(doberman->cloudID), 2);
}

// Without the freemium features there is no coin store to send the player to, so the refusal ends
// in a plain popup and the coin store button is disabled with its badge hidden.
TEST_F(CoinStoreTest, WithTheFreemiumFeaturesOffTheNoCoinsCaseIsAGenericPopup) {
    root->deactivateFreemiumFeatures = true;
    auto& buy = product<CoinWeaponsProduct>("shotgun");
    coins(0);
    EXPECT_FALSE(buy.OnPurchaseButtonPressed());
    EXPECT_EQ(top(), POPUPS::GENERIC);

    engine::GameObject& go = engine::GameObject::create("coins");
    auto& b = go.addComponent<engine::UIButton>();
    auto& button = go.addComponent<CoinStoreButton>();
    button.notification = &engine::createChild(go, "badge");
    runFrames(2);
    // The component found the UIButton on its own object; the test never sets this reference.
    EXPECT_EQ(button.button.get(), &b);
    EXPECT_FALSE(b.controlIsEnabled());
    EXPECT_FALSE(button.notification->activeSelf());
}

// The badge shows until the store has been visited. Pressing the button stores the visit in the
// profile and hides the badge.
TEST_F(CoinStoreTest, TheCoinStoreButtonOpensTheStoreAndRetiresItsBadge) {
    engine::GameObject& go = engine::GameObject::create("coins");
    go.addComponent<engine::UIButton>();
    auto& button = go.addComponent<CoinStoreButton>();
    button.menuName = "Test Menu";
    button.notification = &engine::createChild(go, "badge");
    button.tokenCount = &engine::createChild(go, "count").addComponent<engine::SpriteText>();
    coins(50);
    // The button fills in its badge and count only once frames have run.
    runFrames(2);
    EXPECT_TRUE(button.notification->activeSelf());
    EXPECT_EQ(button.tokenCount->text(), "50");
    button.CoinStore();
    runFrames(2);
    EXPECT_EQ(top(), POPUPS::COINSTORE_POPUP);
    EXPECT_FALSE(button.notification->activeSelf());
    EXPECT_EQ(PlayerProfile::GetInt(Id::NEW_COIN_STORE_VISITED), 1);
    coins(75);
    // A change of balance is followed by this call to bring the counter labels up to date.
    UIHelpers::UpdateTokenCounter();
    EXPECT_EQ(button.tokenCount->text(), "75");
}

}  // namespace
}  // namespace hftest
