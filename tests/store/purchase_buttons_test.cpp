// Real-money purchase buttons: the broadcasts they react to, their price labels and the coin
// store's price nodes, and the checks before a purchase starts.
#include <gtest/gtest.h>

#include "core/localisation/StringExtensions.h"
#include "engine/AppInfo.h"
#include "engine/ui/SpriteText.h"
#include "store/PurchasableProduct.h"
#include "store/PurchaseFixture.h"

namespace hftest {
namespace {

// Builds buttons on bare game objects and sets catalogue prices by hand, so a test decides which
// price change or broadcast a button meets. The manager, the popups and the record of store calls
// come from PurchaseFixture.
class PurchaseButtonsTest : public PurchaseFixture {
  protected:
    engine::SpriteText& text(engine::GameObject& parent, const std::string& name,
                             const std::string& value = "") {
        // The label sits on a child object of its own, so one text can be hidden while its
        // neighbours stay visible, as the coin store row does with its percentage.
        auto& t = engine::createChild(parent, name).addComponent<engine::SpriteText>();
        t.setText(value);
        return t;
    }
    // Both labels start as "--", so a later check for "--" shows that the button has not written
    // that label yet.
    template <typename T>
    T& makeButton(const std::string& name) {
        engine::GameObject& go = engine::GameObject::create(name);
        auto& b = go.addComponent<T>();
        b.price_text = &text(go, "price", "--");
        b.original_price_text = &text(go, "full", "--");
        return b;
    }
    // Gives a catalogue product its store details as the store would.
    void price(const std::string& code, const std::string& text, bool ready = true) {
        // ASSERT_NE returns from this helper, not from the calling test. After an unknown code the
        // test goes on with that product unpriced.
        Purchasable* p = manager->GetPurchaseFromShortCode(code);
        ASSERT_NE(p, nullptr) << code;
        // Readiness and currency are set before SetPrice, because the price change is what reaches
        // a listening button and its labels depend on both.
        p->ready = ready;
        p->CurrencyCode = "EUR";
        p->SetPrice(text);
    }
    std::string genericMessage() {
        // When the top popup is missing or of another type, a readable text takes its place, so a
        // message check fails with that text instead of dereferencing null.
        auto* generic = dynamic_cast<GenericPopup*>(popups().GetActivePopup());
        return generic ? generic->message() : "(no generic popup on top)";
    }
    static std::string pending() { return StringExtensions::Localize("STORE_PENDING"); }
};

TEST_F(PurchaseButtonsTest, ButtonsReactOnlyToBroadcastsOfTheirOwnProduct) {
    auto& weapon = makeButton<CashProduct>("weapon");
    // Init derives both product ids from the table id. The bundle below gets its product id by
    // hand first, and its Init takes the ids of its contents.
    weapon.Init(std::string("grenade_launcher"));
    EXPECT_EQ(weapon.original_product_id, "hf.weapon_grenade_launcher");
    EXPECT_EQ(weapon.promo_product_id, "hf.weapon_grenade_launcher.promo");
    auto& bundle = makeButton<PacketCashProduct>("bundle");
    bundle.pack_id = "bundle_harvest";
    bundle.ProductPurchaseID("hf.bundle_harvest");
    bundle.Init({"hunting_rifle", "coins_small"}, 0);

    struct Case {
        std::vector<std::string> ids;
        int weapon, bundle;
    } cases[] = {
        {{"hf.weapon_grenade_launcher.promo"}, 1, 0},      // the promo id names the same weapon
        {{full("hf.weapon_grenade_launcher")}, 1, 0},      // a full product id
        {{"", "hf.bundle_harvest"}, 0, 1},                 // empty ids are skipped
        {{"hf.tokens_small", "hf.bundle_harvest"}, 0, 0},  // a bundle reads the first id only
        {{"hf.bundle_harvest", "hf.weapon_grenade_launcher"}, 1, 1},
        {{"hf.weapon_crossbow"}, 0, 0},
    };
    for (const Case& c : cases) {
        // The counters go back to zero so that the expected numbers describe one broadcast. In the
        // fifth case the bundle's id comes first and the weapon's second: the bundle reacts to the
        // first, the weapon finds its own further down the list.
        weapon.purchaseSuccessReactions = bundle.purchaseSuccessReactions = 0;
        PurchasableProduct::PurchaseSuccessfulDelegate.invoke(c.ids);
        EXPECT_EQ(weapon.purchaseSuccessReactions, c.weapon) << c.ids.back();
        EXPECT_EQ(bundle.purchaseSuccessReactions, c.bundle) << c.ids.back();
    }

    // A destroyed button hears nothing more.
    engine::destroy(weapon.gameObject());
    // A frame runs between the destroy call and the count, so a removal put off to the end of the
    // frame is covered too.
    runFrames(1);
    const std::size_t listeners = PurchasableProduct::PurchaseSuccessfulDelegate.size();
    // The one listener left is the bundle, which is still alive.
    EXPECT_EQ(listeners, 1u);
}

TEST_F(PurchaseButtonsTest, LabelsFollowTheStoreDetailsAndThePromoFlag) {
    price("hf.weapon_hunting_rifle", "€2.99");
    // The promotional product has a price text but is not ready. The "--" expected below therefore
    // depends on readiness and not on an empty price.
    price("hf.weapon_hunting_rifle.promo", "€1.49", false);
    auto& b = makeButton<CashProduct>("rifle");
    b.is_promo(true);  // no ids yet: only the flag changes
    EXPECT_EQ(b.price_text->text(), "--");
    b.Init(std::string("hunting_rifle"));
    // The promotional product has no details yet: the full price only.
    EXPECT_EQ(b.original_price_text->text(), "€2.99");
    EXPECT_EQ(b.price_text->text(), "--");
    price("hf.weapon_hunting_rifle.promo", "€1.49");  // the price change reaches the button
    EXPECT_EQ(b.price_text->text(), "€1.49");
    // The flag alone repaints the label: without the promotion, price_text goes back to the full
    // product's price.
    b.is_promo(false);
    EXPECT_EQ(b.price_text->text(), "€2.99");

    auto& bundle = makeButton<PacketCashProduct>("bundle");
    bundle.ProductPurchaseID("hf.bundle_harvest");
    bundle.PromoPurchaseID("hf.bundle_harvest.promo");
    // Both prices are in place before Init, so Init has to read them itself; no later price change
    // will repaint the bundle.
    price("hf.bundle_harvest", "€9.99");
    price("hf.bundle_harvest.promo", "€4.99");
    bundle.Init({"hunting_rifle", "coins_small"}, 0);
    EXPECT_EQ(bundle.price_text->text(), "€9.99");
    bundle.is_promo(true);
    EXPECT_EQ(bundle.price_text->text(), "€4.99");
    EXPECT_EQ(bundle.original_price_text->text(), "€9.99");
}

TEST_F(PurchaseButtonsTest, ACoinStoreRowShowsNoPriceUntilThePriceItSellsAtIsKnown) {
    engine::GameObject& row = engine::GameObject::create("row");
    CoinStorePopup::CoinItemDefinition def;
    def.coin_packs_id = "coins_small";
    // The four labels hang below this node, so switching it off hides the whole price area in one
    // step.
    def.priceDisplay.PricesNode = &engine::createChild(row, "prices");
    def.priceDisplay.FullPriceText = &text(*def.priceDisplay.PricesNode, "full");
    def.priceDisplay.OfferPriceText = &text(*def.priceDisplay.PricesNode, "offer");
    def.priceDisplay.SalePercent = &text(*def.priceDisplay.PricesNode, "percent", "was");
    def.priceDisplay.CurrencyCodeTxt = &text(*def.priceDisplay.PricesNode, "code");
    auto& b = row.addComponent<CashProduct>();
    // The lower-case init hands over the row's labels, and Init further down hands over the pack
    // id. The prices set in between are already there when Init paints the row.
    b.init(&def);
    price("hf.tokens_small", "€4.99");
    price("hf.tokens_small_sale", "€2.99", false);

    b.Init(std::string("coins_small"));
    EXPECT_TRUE(def.priceDisplay.PricesNode->activeSelf());
    // Outside a promotion the offer label carries the full price, and the percentage is hidden,
    // whatever text it was created with.
    EXPECT_EQ(def.priceDisplay.OfferPriceText->text(), "€4.99");
    EXPECT_FALSE(def.priceDisplay.SalePercent->gameObject().activeSelf());
    EXPECT_EQ(def.priceDisplay.CurrencyCodeTxt->text(), "EUR");

    b.is_promo(true);  // on special, but the sale product has no details
    // A promoted row hides its prices until the sale product is ready. The rifle button in the
    // test above keeps showing its full price in the same situation.
    EXPECT_FALSE(def.priceDisplay.PricesNode->activeSelf());
    price("hf.tokens_small_sale", "€2.99");
    EXPECT_TRUE(def.priceDisplay.PricesNode->activeSelf());
    EXPECT_EQ(def.priceDisplay.FullPriceText->text(), "€4.99");
    EXPECT_EQ(def.priceDisplay.OfferPriceText->text(), "€2.99");
    // The saving is 2.00 of 4.99, about 40.08 percent, shown as a whole number.
    EXPECT_EQ(def.priceDisplay.SalePercent->text(), "40% off");
    EXPECT_TRUE(def.priceDisplay.SalePercent->gameObject().activeSelf());
}

TEST_F(PurchaseButtonsTest, APendingBundleMarksEveryContentButtonPendingAndRefusesASecondPress) {
    open(POPUPS::COINSTORE_POPUP);
    auto& rifle = makeButton<CashProduct>("rifle");
    rifle.Init(std::string("hunting_rifle"));
    auto& coins = makeButton<CashProduct>("coins");
    coins.Init(std::string("coins_small"));
    auto& bundle = makeButton<PacketCashProduct>("bundle");
    bundle.pack_id = "bundle_harvest";
    bundle.ProductPurchaseID("hf.bundle_harvest");
    bundle.Init({"hunting_rifle", "coins_small"}, 0);

    // Queues the answer for the next purchase. It has to be in the queue before the press below.
    store->nextOutcomes.push_back(Outcome::Pending);
    // True means that the purchase was started, not that it was paid. The answer arrives during
    // the frames that follow.
    EXPECT_TRUE(bundle.OnPurchaseButtonPressed());
    runFrames(4);
    ASSERT_EQ(last().result, "pending");
    // The rifle and coin buttons were not pressed. They turn pending because the bundle was
    // initialised with their ids as its contents.
    for (PurchasableProduct* b : std::initializer_list<PurchasableProduct*>{&rifle, &coins, &bundle})
        EXPECT_EQ(b->price_text->text(), pending()) << b->gameObject().name();
    EXPECT_GE(rifle.pendingReactions, 1);

    // Popups left by the first press are closed, so the generic popup found on top belongs to the
    // second press.
    closeAll();
    const int purchases = storeCalls("Purchase " + full("hf.bundle_harvest"));
    EXPECT_FALSE(bundle.OnPurchaseButtonPressed());
    EXPECT_EQ(top(), POPUPS::GENERIC);
    EXPECT_NE(genericMessage().find("STILL BEING PROCESSED"), std::string::npos) << genericMessage();
    // The log still holds the first purchase, so the count is compared with its value before the
    // second press and not with zero.
    EXPECT_EQ(storeCalls("Purchase " + full("hf.bundle_harvest")), purchases);
}

TEST_F(PurchaseButtonsTest, ABundleBoughtWithItsButtonOnScreenCreditsItsCoinPackOnce) {
    open(POPUPS::COINSTORE_POPUP);
    auto& bundle = makeButton<PacketCashProduct>("bundle");
    bundle.pack_id = "bundle_harvest";
    bundle.ProductPurchaseID("hf.bundle_harvest");
    bundle.Init({"hunting_rifle", "coins_small"}, 0);
    const int before = Money::GetAmount();
    EXPECT_TRUE(bundle.OnPurchaseButtonPressed());
    runFrames(4);
    EXPECT_EQ(last().result, "bought");
    EXPECT_EQ(bundle.purchaseSuccessReactions, 1);
    // The bundle holds a weapon and a coin pack, and just the pack moves the balance. A second
    // credit, with the button also hearing the broadcast, would give 2000.
    EXPECT_EQ(Money::GetAmount(), before + 1000);
}

TEST_F(PurchaseButtonsTest, APressWithoutInternetOrAnUnknownProductNeverReachesTheStore) {
    auto& coins = makeButton<CashProduct>("coins");
    coins.Init(std::string("coins_small"));
    auto& unknown = makeButton<CashProduct>("unknown");
    // This form takes the product ids directly, with an empty promotional id. The catalogue has no
    // such product.
    unknown.Init(std::string("hf.not_sold"), std::string());
    engine::AppInfo::current().internetReachability = engine::NetworkReachability::NotReachable;
    EXPECT_FALSE(coins.OnPurchaseButtonPressed());
    EXPECT_NE(genericMessage().find("NO INTERNET"), std::string::npos) << genericMessage();
    closeAll();
    // The connection is back before the second press, so its refusal has to come from the unknown
    // product.
    engine::AppInfo::current().internetReachability = engine::NetworkReachability::ViaLocalArea;
    EXPECT_FALSE(unknown.OnPurchaseButtonPressed());
    runFrames(4);
    EXPECT_EQ(storeCalls("Purchase " + full("hf.tokens_small")), 0);
    // Counts purchase calls for whatever product by their leading word. It runs after four frames,
    // so a call made late would be seen as well.
    EXPECT_EQ(int(std::count_if(store->calls.begin(), store->calls.end(),
                                [](const std::string& c) { return c.rfind("Purchase ", 0) == 0; })),
              0);
}

}  // namespace
}  // namespace hftest
