// The store's tables read from small files: which rows load, what they hold and how they are found.
#include <gtest/gtest.h>

#include <string>

#include "store/CoinStoreData.h"
#include "store/DonationsData.h"
#include "store/SpecialsData.h"
#include "store/WeaponPackData.h"
#include "weapons/TableFixture.h"

namespace hftest {
namespace {

// Names the attribute that holds a product id and is also the key handed to the lookups, so a row
// written under kKey is found only when the same string is asked for.
constexpr const char* kKey = "google_play_purchase_id";

// Each test writes its small tables first, then calls restartOnResources, and only then reads
// Instance(). A table written after the restart has no such guarantee of being seen, so keep that
// order in new tests.
class StoreTablesTest : public TableFixture {
  protected:
    // The defaults make a row that loads: switched on, and premium, so a token_cost of 0 is
    // accepted. A test therefore names in overrides just the attributes it is about.
    static std::string pack(const std::string& id, const Attrs& overrides) {
        Attrs a = storeAndMenu();
        a.insert(a.begin(), {{"enabled", "true"}, {"id", id}, {"is_premium", "true"}, {"token_cost", "0"}});
        return element("pack", a, overrides);
    }
    // Each artwork value is the id behind its own prefix, so a reader that mixes up two attributes
    // shows up as a wrong prefix. The switch is spelt "Enabled" here but "enabled" in pack; each
    // helper has to keep its table's spelling.
    static std::string set(const std::string& id, const std::string& enabled, int order = 0,
                           const std::string& colour = "0") {
        Attrs a = {{"id", id},
                   {"order_index", std::to_string(order)},
                   {"colour", colour},
                   {"icon_prefab_name", "icon_" + id},
                   {"Icon_prefab_armory", "armory_" + id},
                   {"loading_screen_image", "splash_" + id}};
        // "\x01" is a marker, not a value: it leaves the attribute out. An empty string could not
        // do this, since it would still write Enabled="".
        if (enabled != "\x01") a.insert(a.begin(), {"Enabled", enabled});
        return element("set", a, {});
    }
};

// "TRUE" and " true " both load, so the switch is read without regard to case or to blanks around
// it, while "yes" counts as off just like a missing attribute.
TEST_F(StoreTablesTest, OnlySwitchedOnRowsLoadAndTheFirstRowFallbackSkipsTheRest) {
    // A disabled first row, one without the switch and one whose switch does not read as a bool.
    writeResource(
        "specials_data",
        table("specials", set("off_set", "false") + set("bare_set", "\x01") + set("odd_set", "yes") +
                              set("harvest_set", "TRUE", 4) + set("frost_set", " true ", 1)));
    writeResource(
        "donations_data",
        table("donations",
              "  <d Enabled=\"false\" id=\"old_drive\" item_on_sale=\"wolf\"/>\n"
              "  <d Enabled=\"true\" id=\"shelter_drive\" order_index=\"3\" item_on_sale=\"mastiff\"/>\n"));
    writeResource("weapon_pack_data", table("packs", pack("off_pack", {{"enabled", "False"}}) +
                                                         pack("bare_pack", {{"enabled", "\x01"}}) +
                                                         pack("on_pack", {{"tab_category", "harvest_set"}})));
    restartOnResources();

    const SpecialsData& sets = SpecialsData::Instance();
    ASSERT_EQ(sets.Info().size(), 2u);
    // No set has been made active here, so GetRareSetData falls back to the table. harvest_set
    // comes before frost_set in the file but has the higher order index (4 against 1), which shows
    // that the fallback goes by file order.
    ASSERT_NE(sets.GetRareSetData(), nullptr);
    EXPECT_EQ(sets.GetRareSetData()->ID, "harvest_set") << "the first row that loaded";
    for (const char* gone : {"off_set", "bare_set", "odd_set"}) {
        EXPECT_FALSE(sets.ContainsSet(gone)) << gone;
        EXPECT_EQ(sets.GetByID(gone), nullptr) << gone;
    }
    // The argument is compared with the row's order_index and is not a position: with two rows
    // loaded, 4 still finds harvest_set. All three rows left out carry index 0, yet 0 finds
    // nothing.
    EXPECT_EQ(sets.GetByIndexOrdered(1)->ID, "frost_set");
    EXPECT_EQ(sets.GetByIndexOrdered(4)->ID, "harvest_set");
    EXPECT_EQ(sets.GetByIndexOrdered(0), nullptr) << "the disabled rows' index is free";
    const SpecialsData::Data& harvest = *sets.GetByID("harvest_set");
    // icon_prefab_name and Icon_prefab_armory differ in wording and in case but feed two separate
    // fields.
    EXPECT_EQ(harvest.iconPrefabname, "icon_harvest_set");
    EXPECT_EQ(harvest.iconPrefabArmoryname, "armory_harvest_set");
    EXPECT_EQ(harvest.loadingScreenImage, "splash_harvest_set");

    const DonationsData& campaigns = DonationsData::Instance();
    // ASSERT rather than EXPECT, because the lines below dereference the result of
    // GetDonationData; with no row loaded the test has to stop here.
    ASSERT_EQ(campaigns.Info().size(), 1u);
    EXPECT_EQ(campaigns.GetDonationData()->ID, "shelter_drive");
    EXPECT_EQ(campaigns.GetDonationData()->item, "mastiff");
    EXPECT_FALSE(campaigns.ContainsSet("old_drive"));
    // Compares pointers: the lookup by index and the lookup by id must hand back the same row
    // object, not two equal ones.
    EXPECT_EQ(campaigns.GetByIndexOrdered(3), campaigns.GetByID("shelter_drive"));

    const WeaponPackData& packs = WeaponPackData::Instance();
    ASSERT_EQ(packs.Info().size(), 1u);
    EXPECT_EQ(packs.GetByPackID("off_pack"), nullptr);
    EXPECT_EQ(packs.GetByPackID("bare_pack"), nullptr);
    // The link between the tables is the pack's tab_category, which holds a set's id: on_pack
    // names harvest_set. No pack names frost_set, so that lookup gives null, as does a null set.
    EXPECT_EQ(packs.GetByRareSet(&harvest), packs.GetByPackID("on_pack"));
    EXPECT_EQ(packs.GetByRareSet(sets.GetByID("frost_set")), nullptr);
    EXPECT_EQ(packs.GetByRareSet(nullptr), nullptr);
}

// The second pack's promotional id is deliberately the first pack's purchase id. Asking for
// "hf.bundle_a" therefore matches both rows, and the first pack has to win.
TEST_F(StoreTablesTest, ABundleHoldsItsListsPriceAndMenuAndIsFoundByEitherProductId) {
    writeResource("weapon_pack_data",
                  table("packs", pack("first", {{"weapon_unlock_1", "rifle"},
                                                {"weapon_unlock_2", "bow"},
                                                {"weapon_unlock_4", "skipped"},  // the list stops at the gap
                                                {"coin_unlock_1", "coins_small"},
                                                {"dog_unlock_1", "hound"},
                                                {"google_play_purchase_id", "hf.bundle_a"},
                                                {"google_play_promo_id", "hf.bundle_a.promo"},
                                                {"ios_purchase_id", "hf_bundle_ios"},
                                                {"name_title", "TXT_A"},
                                                {"tab_category", "harvest_set"}}) +
                                     pack("second", {{"google_play_purchase_id", "hf.bundle_b"},
                                                     {"google_play_promo_id", "hf.bundle_a"}})));
    restartOnResources();
    const WeaponPackData& packs = WeaponPackData::Instance();
    const WeaponPackData::Data* first = packs.GetByPackID("first");
    ASSERT_NE(first, nullptr);
    // weapon_unlock_1 and _2 are read and _3 is absent, so _4 is never reached. Numbered
    // attributes in a row must run on from 1 without a hole.
    EXPECT_EQ(first->unlockIDs, (std::vector<std::string>{"rifle", "bow"}));
    EXPECT_EQ(first->coinPackIDS, (std::vector<std::string>{"coins_small"}));
    EXPECT_EQ(first->dogIDS, (std::vector<std::string>{"hound"}));
    EXPECT_TRUE(first->isPremium);
    EXPECT_EQ(first->menuData.TitleName, "TXT_A");
    EXPECT_TRUE(first->menuData.IsRareSet());

    // The key chooses which store's ids are compared, so the same id can be found under one key
    // and unknown under another.
    struct Case {
        const char* id;
        const char* key;
        const char* found;  // null: none
    };
    for (const Case& c : {
             Case{"hf.bundle_a", kKey, "first"},
             Case{"hf.bundle_a.promo", kKey, "first"},  // the promotional id too
             Case{"hf.bundle_b", kKey, "second"}, Case{"hf_bundle_ios", "ios_purchase_id", "first"},
             Case{"hf_bundle_ios", kKey, nullptr},  // another store's id
             Case{"hf.bundle_a", "steam_purchase_id", nullptr},
             Case{"", "amazon_purchase_id", nullptr},  // not every bundle without an id
             Case{"first", kKey, nullptr},             // a pack id is not a product id
         }) {
        SCOPED_TRACE(std::string(c.id) + " under " + c.key);
        const WeaponPackData::Data* row = packs.GetByPurchaseID(c.id, c.key);
        // Both sides become strings, with "none" standing for null. This keeps a missing row from
        // being dereferenced and a null found from being turned into a std::string.
        EXPECT_EQ(row ? row->ID : std::string("none"), c.found ? c.found : "none");
    }
}

// A bundle that isn't premium needs a token_cost above zero: 0 and -50 are dropped, 900 stays. The
// premium pack keeps its default cost of 0 and still loads, since the price rule doesn't apply to
// it.
TEST_F(StoreTablesTest, CoinPricedRowsNeedAPriceAndCoinPacksCoinsPremiumRowsStay) {
    writeResource("weapon_pack_data",
                  table("packs", pack("free", {{"is_premium", "false"}, {"token_cost", "0"}}) +
                                     pack("negative", {{"is_premium", "false"}, {"token_cost", "-50"}}) +
                                     pack("priced", {{"is_premium", "false"}, {"token_cost", "900"}}) +
                                     pack("premium", {})));
    // The rows carry nothing but an id and a reward, so coins_small also shows that the store and
    // menu attributes may be absent. A reward that is not a number is dropped like one of zero or
    // less.
    writeResource("coin_store_data", table("coins",
                                           "  <c id=\"none\" coin_reward=\"0\"/>\n"
                                           "  <c id=\"minus\" coin_reward=\"-10\"/>\n"
                                           "  <c id=\"unreadable\" coin_reward=\"lots\"/>\n"
                                           "  <c id=\"coins_small\" coin_reward=\"1000\"/>\n"));
    restartOnResources();
    const WeaponPackData& packs = WeaponPackData::Instance();
    // The two left are "priced" and "premium".
    EXPECT_EQ(packs.Info().size(), 2u);
    EXPECT_EQ(packs.GetByPackID("priced")->tokenCost, 900.0f);
    EXPECT_NE(packs.GetByPackID("premium"), nullptr);
    EXPECT_TRUE(logContains("bundle \"free\" is sold for coins at 0"));
    EXPECT_TRUE(logContains("bundle \"negative\" is sold for coins at -50"));

    const CoinStoreData& coins = CoinStoreData::Instance();
    ASSERT_EQ(coins.Info().size(), 1u);
    EXPECT_EQ(coins.GetByCoinID("coins_small")->CoinReward, 1000);
    for (const char* gone : {"none", "minus", "unreadable"}) {
        EXPECT_EQ(coins.GetByCoinID(gone), nullptr) << gone;
        // The expected text stops at "gives", so the test doesn't fix which amount is logged for a
        // reward that could not be read.
        EXPECT_TRUE(logContains(std::string("coin pack \"") + gone + "\" gives")) << gone;
    }
}

TEST_F(StoreTablesTest, ACoinPackIsFoundByItsIdOrByTheCodeOfItsStore) {
    // The codes go in as overrides over a row with a fixed reward of 100, which is enough for the
    // pack to pass the reward check whatever codes it has.
    const auto coinPack = [](const std::string& id, const Attrs& codes) {
        Attrs a = storeAndMenu();
        a.insert(a.begin(), {{"id", id}, {"coin_reward", "100"}});
        return element("coin_pack", a, codes);
    };
    writeResource(
        "coin_store_data",
        table("coins", coinPack("coins_small", {{"google_play_purchase_id", "hf.tokens_small"},
                                                {"google_play_promo_id", "hf.tokens_small_sale"},
                                                {"ios_purchase_id", "hf_tokens_small"}}) +
                           coinPack("coins_promo_only", {{"google_play_promo_id", "hf.tokens_sale"}}) +
                           coinPack("coins_large", {{"google_play_purchase_id", "hf.tokens_large"}})));
    restartOnResources();
    const CoinStoreData& coins = CoinStoreData::Instance();
    // Info() keeps the file's order and owns the rows, so the third row written is Info()[2] and
    // GetByCoinID returns a pointer to that same object.
    EXPECT_EQ(coins.GetByCoinID("coins_large"), coins.Info()[2].get());
    EXPECT_EQ(coins.GetByCoinID("hf.tokens_large"), nullptr);
    struct Case {
        const char* key;
        const char* code;
        bool promo;
        const char* found;  // null: none
    };
    // Unlike the bundle lookup, which takes either id, GetByProductID compares only the kind of
    // code that the promo flag names. A regular code asked as promotional finds nothing, and the
    // reverse.
    for (const Case& c :
         {Case{kKey, "hf.tokens_small", false, "coins_small"},
          Case{kKey, "hf.tokens_small_sale", true, "coins_small"},
          Case{kKey, "hf.tokens_small_sale", false, nullptr},  // a promo code asked as regular
          Case{kKey, "hf.tokens_small", true, nullptr},
          Case{"ios_purchase_id", "hf_tokens_small", false, "coins_small"},
          Case{"steam_purchase_id", "hf.tokens_small", false, nullptr}}) {
        SCOPED_TRACE(std::string(c.code) + (c.promo ? " promo" : ""));
        const CoinStoreData::Data* row = coins.GetByProductID(c.key, c.code, c.promo);
        EXPECT_EQ(row ? row->ID : std::string("none"), c.found ? c.found : "none");
    }
    // Only a regular code makes a pack sellable in a store.
    EXPECT_EQ(coins.GetNumValidPurchasesForPlatform(kKey), 2);
    // Counts packs, not codes. Under kKey coins_small and coins_large make 2, and coins_promo_only
    // is passed over; for iOS just coins_small has a code.
    EXPECT_EQ(coins.GetNumValidPurchasesForPlatform("ios_purchase_id"), 1);
    EXPECT_EQ(coins.GetNumValidPurchasesForPlatform("amazon_purchase_id"), 0);
    // The count is logged even when it comes to zero.
    EXPECT_TRUE(logContains("Getting purchases for amazon_purchase_id"));
}

// makeAppRoot chooses the variant, so it has to run after the restart and before the first
// Instance() call that loads the table. The second restart drops the table read in the first half;
// without it premium_pack could still be there.
TEST_F(StoreTablesTest, WithTheFreemiumFeaturesOffTheNonPremiumBundlesLoad) {
    writeResource("weapon_pack_data", table("packs", pack("premium_pack", {})));
    writeResource("weapon_pack_non_premium_data",
                  table("packs", pack("coin_pack", {{"is_premium", "false"}, {"token_cost", "500"}})));
    restartOnResources();
    makeAppRoot(false);
    EXPECT_NE(WeaponPackData::Instance().GetByPackID("premium_pack"), nullptr);
    restartOnResources();
    makeAppRoot(true);
    EXPECT_EQ(WeaponPackData::Instance().GetFilePath(), "weapon_pack_non_premium_data");
    EXPECT_EQ(WeaponPackData::Instance().GetByPackID("premium_pack"), nullptr);
    EXPECT_NE(WeaponPackData::Instance().GetByPackID("coin_pack"), nullptr);
}

// Dividing by 256 means a full byte gives 255/256 = 0.99609375, never 1. The results are exact in
// binary floating point, which is why plain equality is enough here.
TEST_F(StoreTablesTest, AColourPacksRedGreenBlueBytesEachOver256) {
    // Bytes 255 (red), 128 (green), 1 (blue): 255 + 128 * 256 + 1 * 65536.
    writeResource("specials_data",
                  table("specials", set("red", "true", 0, "255") +
                                        set("mixed", "true", 1, std::to_string(255 + 128 * 256 + 65536)) +
                                        set("bad", "true", 2, "orange")));
    restartOnResources();
    const SpecialsData& sets = SpecialsData::Instance();
    EXPECT_EQ(sets.GetByID("red")->colour, (engine::Color{255.0f / 256.0f, 0.0f, 0.0f, 1.0f}));
    // The packed value is 255 + 32768 + 65536 = 98559. Taken apart from the lowest byte up it
    // gives 255, 128 and 1; alpha is not in the number and is 1.
    EXPECT_EQ(sets.GetByID("mixed")->colour, (engine::Color{255.0f / 256.0f, 0.5f, 1.0f / 256.0f, 1.0f}));
    // An unreadable colour doesn't cost the row its place: it loads with opaque black.
    EXPECT_EQ(sets.GetByID("bad")->colour, (engine::Color{0.0f, 0.0f, 0.0f, 1.0f}));
}

}  // namespace
}  // namespace hftest
