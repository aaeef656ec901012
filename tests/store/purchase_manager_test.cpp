// The catalogue, the id matching and the grant routine of the purchase manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/profile/PlayerProfile.h"
#include "store/PurchaseFixture.h"

namespace hftest {
namespace {

using Id = PlayerProfile::CloudId;

class PurchaseManagerTest : public PurchaseFixture {
  protected:
    // A fresh save and a new start, for a grant that sees nothing granted before.
    void freshSave() {
        // The store and the engine go first, so neither is still using the folder when it is
        // deleted. The new engine has to exist before boot() starts the app on it.
        store.reset();
        engine_.reset();
        std::filesystem::remove_all(dir_.path() / "persistent");
        makeEngine();
        boot();
    }
};

TEST_F(PurchaseManagerTest, KeywordsAndRowsGrantByTheFirstCaseThatApplies) {
    struct Case {
        const char* shortCode;
        // The exact text of Describe(), which lists what was newly granted, so order and wording
        // count as well as the items.
        const char* granted;
        // False means that no product rule applied. The purchase can still switch the ads off, as
        // the last case shows.
        bool matched = true;
    };
    const Case cases[] = {
        // A bundle: its weapons, its coin packs and its dogs.
        {"hf.bundle_starter", "3,000 coins, weapons grenade_launcher, crossbow, ads off"},
        // A premium weapon by its own product id, before any keyword.
        {"hf.weapon_crossbow", "weapons crossbow, ads off"},
        // Keyword order: the doubler before the dog pack, ads before the dog pack.
        {"hf.doubler_dogpack", "doubler, ads off"},
        {"hf.specialitem", "doubler, ads off"},
        {"hf.specialmode_dogpack", "ads off"},
        {"hf.dogpack", "dogs belgianmalinois, doberman, mastiff, wolf, dog pack, ads off"},
        {"hf.dog_wolf.promo", "dogs wolf, ads off"},
        {"hf.premiumweaponbdl", "weapons grenade_launcher, crossbow, ads off"},
        // Coins: the short code as received finds its pack whatever its case.
        {"hf.tokens_small_sale", "1,000 coins, ads off"},
        {"HF.Tokens_Medium", "3,000 coins, ads off"},
        // Nothing to grant; ads still go, as after every real-money purchase.
        {"hf.nothing_here", "ads off", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortCode);
        // Cases overlap: the crossbow comes from the starter bundle and then on its own. Without a
        // new save the second grant would find it already unlocked.
        freshSave();
        const PurchaseGrant g = manager->ProcessPurchase(full(c.shortCode), true, "");
        EXPECT_EQ(g.Describe(), c.granted);
        EXPECT_EQ(g.matched, c.matched);
        // Holds for the unmatched code too, because the ads go off independently of what the
        // product itself grants.
        EXPECT_EQ(PlayerProfile::GetInt(Id::IAP_DISABLE_ADS), 1);
    }
}

TEST_F(PurchaseManagerTest, ABundleBroadcastsItsCodeWeaponsAndDogsButNotItsCoinPacks) {
    const PurchaseGrant g = manager->ProcessPurchase(full("hf.bundle_starter"), true, "");
    // The bundle's own code leads the list, and a bundle button reads that first id. The 3,000
    // coins are credited, but the id of their pack is left out of the broadcast.
    EXPECT_EQ(g.ids, (std::vector<std::string>{"hf.bundle_starter", "grenade_launcher", "crossbow"}));
}

TEST_F(PurchaseManagerTest, ARestoreGrantsWhatLastsButNeverCoins) {
    const int before = Money::GetAmount();
    // The same bundle as in a normal purchase, but under DurableOnly its 3,000 coins drop out of
    // the grant while both weapons remain.
    const PurchaseGrant bundle = manager->ProcessPurchase(full("hf.bundle_starter"), false, "",
                                                          PurchaseManager::GrantScope::DurableOnly);
    EXPECT_EQ(bundle.Describe(), "weapons grenade_launcher, crossbow, ads off");
    const PurchaseGrant coins = manager->ProcessPurchase(full("hf.tokens_small"), false, "",
                                                         PurchaseManager::GrantScope::DurableOnly);
    // A pack that consists of nothing but coins has nothing durable to give, so it counts as
    // unmatched.
    EXPECT_FALSE(coins.matched);
    EXPECT_EQ(Money::GetAmount(), before);
}

TEST_F(PurchaseManagerTest, IdsNameTheSameProductThroughAnyOfTheirForms) {
    struct Case {
        // The two ids may be a full product id, a short code, a promotional or sale id, or the id
        // of a table row.
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"com.hollowfield.hf.weapon_crossbow", "com.hollowfield.hf.weapon_crossbow.promo", true},
        {"com.hollowfield.hf.weapon_crossbow", "crossbow", true},
        {"hf.weapon_crossbow", "com.hollowfield.hf.weapon_crossbow", true},
        {"com.hollowfield.hf.dog_wolf.promo", "wolf", true},
        {"com.hollowfield.hf.tokens_small_sale", "coins_small", true},
        {"com.hollowfield.hf.bundle_starter.promo", "hf.bundle_starter", true},
        {"com.hollowfield.hf.bundle_starter", "com.hollowfield.hf.bundle_harvest", false},
        {"com.hollowfield.hf.tokens_small", "com.hollowfield.hf.tokens_medium", false},
        {"com.hollowfield.hf.weapon_crossbow", "com.hollowfield.hf.weapon_twins", false},
        {"com.hollowfield.hf.tokens_small", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // Both orders are checked, since the comparison must not depend on which side holds the
        // longer form. Empty ids match nothing, not even each other.
        EXPECT_EQ(manager->AreIDsForSameProduct(c.a, c.b), c.same);
        EXPECT_EQ(manager->AreIDsForSameProduct(c.b, c.a), c.same);
    }
}

TEST_F(PurchaseManagerTest, TheCatalogueHoldsTheSettingsProductsThenTheTableProducts) {
    const auto& products = manager->Purchases();
    // Stops here if the list is too short, because the next line indexes it.
    ASSERT_GE(products.size(), 4u);
    EXPECT_EQ(products[0].id, full("hf.doubler"));
    // The doubler is kept for good, unlike a coin pack, which is consumed so that it can be bought
    // again.
    EXPECT_FALSE(products[0].consumable);
    const Purchasable* pack = manager->GetPurchaseFromDataID("coins_small");
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->id, full("hf.tokens_small"));
    EXPECT_TRUE(pack->consumable);
    EXPECT_EQ(pack->category, Purchasable::CATEGORY::COINS);
    // An unknown table id gives null, so a caller has to test the result.
    EXPECT_EQ(manager->GetPurchaseFromDataID("coins_none"), nullptr);
    // Product details from the store arrived at start.
    EXPECT_TRUE(pack->IsReady());
    EXPECT_EQ(pack->Price(), "€0.99");
    // The store's details fill a display text and a number separately. The number is the one to
    // calculate with.
    EXPECT_DOUBLE_EQ(pack->PurchasePrice, 0.99);
    // Compares pointers: FindProduct returns the catalogue's own entry and ignores letter case,
    // while GetPurchase at the end of the test does not.
    EXPECT_EQ(manager->FindProduct("COM.HOLLOWFIELD.HF.TOKENS_SMALL"), pack);
    EXPECT_EQ(manager->FindProduct("hf.tokens_small"), pack);
    EXPECT_EQ(manager->GetPurchase("COM.HOLLOWFIELD.HF.TOKENS_SMALL"), nullptr);  // the exact look-up
}

TEST_F(PurchaseManagerTest, ShortCodesDropThePrefixLengthAndKeepTestProducts) {
    // The prefix com.hollowfield. is 16 characters long, and dropping 16 leaves hf.tokens_small.
    // In xcom.hollowfield.abc the leading x shifts everything, so dropping 16 stops one character
    // early and the dot remains.
    EXPECT_EQ(manager->GetShortCode("com.hollowfield.hf.tokens_small"), "hf.tokens_small");
    // The prefix anywhere: the first prefix-length characters go.
    EXPECT_EQ(manager->GetShortCode("xcom.hollowfield.abc"), ".abc");
    EXPECT_EQ(manager->GetShortCode("hf.tokens_small"), "hf.tokens_small");
    // A test product keeps even the prefix, so its short code equals the id that was passed in.
    EXPECT_EQ(manager->GetShortCode("com.hollowfield.android.test.purchased"),
              "com.hollowfield.android.test.purchased");
}

// Coin packs whose codes lie one inside the other.
class NestedCoinCodesTest : public PurchaseFixture {
  protected:
    // Replaces the coin packs before the app starts. The base set-up is not called, as it would
    // start the app on the shipped table.
    void SetUp() override {
        const std::filesystem::path resources = dir_.path() / "resources";
        // The whole resource folder is copied, so the other tables stay as shipped and the shipped
        // files are not changed.
        std::filesystem::copy(engine::Paths::shippedResourcesPath(), resources,
                              std::filesystem::copy_options::recursive);
        // The longer code is listed first on purpose: a plain search for a code containing
        // hf.tokens_big would stop at hf.tokens_bigger. The temporary stream closes at the end of
        // this statement, so the file is complete before the engine uses it.
        std::ofstream(resources / "coin_store_data.xml", std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<coin_store>\n"
               "  <coin_pack id=\"coins_bigger\" coin_reward=\"5000\" "
               "google_play_purchase_id=\"hf.tokens_bigger\" "
               "google_play_promo_id=\"\"/>\n"
               "  <coin_pack id=\"coins_big\" coin_reward=\"2000\" google_play_purchase_id=\"hf.tokens_big\" "
               "google_play_promo_id=\"\"/>\n"
               "</coin_store>\n";
        auto cfg = defaultConfig();
        cfg.resourcesPath = resources;
        makeEngine(cfg);
        // The key is written after makeEngine, which settles the data path, and before boot(), so
        // that it is in place when the app starts.
        engine::Files::writeAll(engine::Paths::persistentDataPath() / hf::platform::kBillingPrivateKeyFile,
                                testPrivateKeyPem());
        boot();
    }
};

TEST_F(NestedCoinCodesTest, TheExactCodeIsCreditedBeforeALongerOneThatContainsIt) {
    const int before = Money::GetAmount();
    // The bigger pack stands first and also contains this code. The exact match still wins and
    // pays 2000 instead of 5000.
    EXPECT_TRUE(manager->ProcessPurchase(full("hf.tokens_big"), true, "").matched);
    EXPECT_EQ(Money::GetAmount(), before + 2000);
    // A part of a code still finds the first pack that contains it.
    EXPECT_TRUE(manager->ProcessPurchase(full("tokens_bigg"), true, "").matched);
    // The incomplete code equals no pack, so the search by containment finds the bigger one: 2000
    // + 5000 = 7000.
    EXPECT_EQ(Money::GetAmount(), before + 7000);
}

}  // namespace
}  // namespace hftest
