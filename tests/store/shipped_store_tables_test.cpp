// The shipped store tables, both variants: they load cleanly, every rare set is complete, and the
// product codes keep to the rules the purchase manager's matching relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "store/CoinStoreData.h"
#include "store/Content.h"
#include "store/DonationsData.h"
#include "store/PurchaseManager.h"
#include "store/RareSetItemDisplay.h"
#include "store/SpecialsData.h"
#include "store/WeaponPackData.h"
#include "store/script_weaponMenuItem.h"
#include "support/EngineFixture.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

namespace hftest {
namespace {

// Keywords the purchase manager grants by, before it falls back to coins.
constexpr const char* kKeywords[] = {"doubler", "disableads", "dogpack", "premiumweaponbdl", "crossbowpack"};

// Every product code of a row, all stores, regular and promotional.
std::vector<std::string> codesOf(const StoreData& s) {
    // A row without a product in some store has an empty code there, and those are skipped. An
    // empty code kept here would later be searched for inside other codes, and std::string::find
    // reports an empty string as found at 0 in any text, so the containment checks would fail
    // without a real clash.
    std::vector<std::string> out;
    for (const auto* ids : {&s.PurchaseID, &s.PromoID})
        for (const auto& [key, code] : *ids)
            if (!code.empty()) out.push_back(code);
    return out;
}

// What a coin grant searches with: the text after the full id's last ".".
std::string finalSection(const std::string& code) {
    // "ios.a.sale" gives "sale", while a code without a dot is its own final section and comes
    // back whole.
    const auto dot = code.rfind('.');
    return dot == std::string::npos ? code : code.substr(dot + 1);
}

// Runs each test twice, once per variant of the tables. The bool parameter is true for the variant
// with the freemium features switched off.
class ShippedStoreTablesTest : public EngineFixture, public ::testing::WithParamInterface<bool> {
  protected:
    // The flag has to be set before any table is read, as it decides which data file a table
    // loads. The object is therefore inactive while the component is added and the flag written,
    // so whatever runs on activation already finds the final value.
    void SetUp() override {
        EngineFixture::SetUp();
        nonPremium = GetParam();
        engine::GameObject& go = engine::GameObject::create("Hollowfield");
        go.setActive(false);
        go.addComponent<Hollowfield>().deactivateFreemiumFeatures = nonPremium;
        go.setActive(true);
    }
    bool nonPremium = false;
};

TEST_P(ShippedStoreTablesTest, LoadWithoutComplaint) {
    EXPECT_EQ(WeaponPackData::Instance().GetFilePath(),
              nonPremium ? "weapon_pack_non_premium_data" : "weapon_pack_data");
    // The log is shared by the whole engine, so messages are first narrowed down to those that
    // mention a store table. Unrelated warnings don't fail the test.
    for (const auto& e : engine::Log::entries()) {
        const bool storeTable = e.message.find("[DataSet]") != std::string::npos ||
                                e.message.find("data file") != std::string::npos ||
                                e.message.find("CoinStoreData") != std::string::npos ||
                                e.message.find("WeaponPackData") != std::string::npos ||
                                e.message.find("specials_data") != std::string::npos ||
                                e.message.find("donations_data") != std::string::npos ||
                                e.message.find("RewardsData") != std::string::npos;
        // A plain log line about a table is fine. A warning, an error or any other type fails and
        // prints the message itself.
        EXPECT_FALSE(storeTable && e.type != engine::LogType::Log) << e.message;
    }
    EXPECT_GE(CoinStoreData::Instance().Info().size(), 1u);
    // A pack with a reward of zero would be bought without adding a coin.
    for (const auto& row : CoinStoreData::Instance().Info()) EXPECT_GT(row->CoinReward, 0) << row->ID;
}

TEST_P(ShippedStoreTablesTest, EveryRareSetHasItsWeaponsDogsBundleAndIcons) {
    // The icon checks below ask the engine for templates by name, so the store's content has to be
    // registered with it first.
    hf::store::registerContent(eng());
    const SpecialsData& sets = SpecialsData::Instance();
    const WeaponPackData& packs = WeaponPackData::Instance();
    ASSERT_GE(sets.Info().size(), 2u);
    std::set<int> orders;
    for (const auto& set : sets.Info()) {
        SCOPED_TRACE(set->ID);
        // insert() returns false in .second when the index is already taken, so the second set
        // with the same index is the one reported.
        EXPECT_TRUE(orders.insert(set->orderIndex).second) << "order indices are unique";
        int bundles = 0;
        // The comparison counts as 0 or 1, so the sum is the number of bundles in this set's
        // category. Exactly one is required: with none there is nothing to sell as the set, with
        // two the lookup by set would be ambiguous.
        for (const auto& pack : packs.Info()) bundles += pack->menuData.TabCategory == set->ID;
        EXPECT_EQ(bundles, 1);
        EXPECT_NE(packs.GetByRareSet(set.get()), nullptr);
        int weapons = 0, dogs = 0;
        for (const auto& w : WeaponData::Instance().Info()) weapons += w->MenuData.TabCategory == set->ID;
        for (const auto& d : CompanionData::Instance().Info()) dogs += d->menuData.TabCategory == set->ID;
        EXPECT_GE(weapons, 1);
        EXPECT_GE(dogs, 1);
        // The display is made without a game object, as it is needed just to build the icon's
        // asset name from the set.
        RareSetItemDisplay display;
        EXPECT_TRUE(eng().hasTemplate(display.GetIconAssetName(*set))) << display.GetIconAssetName(*set);
        EXPECT_TRUE(eng().hasTemplate(std::string(script_weaponMenuItem::AssetWeaponPreFix) +
                                      set->iconPrefabArmoryname));
        EXPECT_FALSE(set->loadingScreenImage.empty());
    }
    for (const auto& donation : DonationsData::Instance().Info()) {
        SCOPED_TRACE(donation->ID);
        // A donation's item is an id in the companion table, not in the weapon table.
        EXPECT_NE(CompanionData::Instance().GetByID(donation->item), nullptr)
            << "the campaign is about a dog";
        EXPECT_TRUE(eng().hasTemplate(std::string(script_weaponMenuItem::AssetWeaponPreFix) +
                                      donation->iconPrefabArmoryname));
    }
    EXPECT_GE(DonationsData::Instance().Info().size(), 1u);
}

TEST_P(ShippedStoreTablesTest, BundlesNameRealContentAndCoinBundlesHoldWeaponsOnly) {
    const WeaponPackData& packs = WeaponPackData::Instance();
    std::set<std::string> ids;
    for (const auto& pack : packs.Info()) {
        SCOPED_TRACE(pack->ID);
        EXPECT_TRUE(ids.insert(pack->ID).second);
        // A bundle may leave some of its three lists empty, but not all of them.
        EXPECT_FALSE(pack->unlockIDs.empty() && pack->dogIDS.empty() && pack->coinPackIDS.empty());
        for (const std::string& w : pack->unlockIDs)
            EXPECT_NE(WeaponData::Instance().GetByWeaponID(w), nullptr) << w;
        for (const std::string& d : pack->dogIDS)
            EXPECT_NE(CompanionData::Instance().GetByID(d), nullptr) << d;
        for (const std::string& c : pack->coinPackIDS)
            EXPECT_NE(CoinStoreData::Instance().GetByCoinID(c), nullptr) << c;
        // Premium bundles carry product codes and no coin price; coin bundles the other way round.
        EXPECT_EQ(pack->storeData.IsPurchaseValidForPlatform(PurchaseManager::kDefaultPlatformKey),
                  pack->isPremium);
        // In the non-premium run the first branch fails outright, so there every bundle has to
        // meet the coin rules below.
        if (pack->isPremium) {
            EXPECT_FALSE(nonPremium) << "no premium bundle without the freemium features";
        } else {
            EXPECT_GT(pack->tokenCost, 0.0f);
            EXPECT_TRUE(pack->dogIDS.empty() && pack->coinPackIDS.empty())
                << "the coin road unlocks weapons only";
        }
    }
    // The promotional bundle is looked up by a fixed id, so renaming its row would break the
    // lookup. The non-premium tables need not have it.
    if (!nonPremium) {
        const WeaponPackData::Data* promo = packs.GetByPackID(WeaponPackData::kPromoPackID);
        ASSERT_NE(promo, nullptr);
        EXPECT_FALSE(promo->unlockIDs.empty());
    }
}

TEST_P(ShippedStoreTablesTest, ProductCodesKeepToTheRulesOfThePurchaseMatching) {
    const std::string prefix(PurchaseManager::kDefaultProductPrefix);
    EXPECT_EQ(prefix.find("weapons"), std::string::npos) << "the prefix would make every product a weapon";

    // Every code by the table and row that holds it.
    std::map<std::string, std::vector<std::string>> coinCodes;  // pack id -> codes
    // Coin codes go into both collections: this list for the rules each code must meet alone, the
    // map for comparing packs with each other.
    std::vector<std::pair<std::string, std::string>> all;       // (where, code)
    for (const auto& r : CoinStoreData::Instance().Info())
        for (const std::string& c : codesOf(r->storeData)) {
            coinCodes[r->ID].push_back(c);
            all.emplace_back("coin pack " + r->ID, c);
        }
    for (const auto& r : WeaponPackData::Instance().Info())
        for (const std::string& c : codesOf(r->storeData)) all.emplace_back("bundle " + r->ID, c);
    for (const auto& r : WeaponData::Instance().Info())
        for (const std::string& c : codesOf(r->StoreData)) all.emplace_back("weapon " + r->ID, c);
    for (const auto& r : CompanionData::Instance().Info())
        for (const std::string& c : codesOf(r->StoreData)) all.emplace_back("dog " + r->ID, c);
    // Guards against a premium run that passes because no codes were collected. Without the
    // freemium features an empty list is allowed.
    if (!nonPremium) {
        ASSERT_FALSE(all.empty());
    }

    for (const auto& [where, code] : all) {
        SCOPED_TRACE(where + ": " + code);
        const std::string full = prefix + code;
        // The lambda takes unsigned char because std::isupper is undefined for negative values
        // other than EOF, which a plain char can hold.
        EXPECT_TRUE(std::none_of(code.begin(), code.end(), [](unsigned char ch) { return std::isupper(ch); }))
            << "short codes are lower case";
        // The search covers the full id, so a keyword formed across the join of prefix and code is
        // caught too. Such a product would be granted by its keyword instead of by its own row.
        for (const char* keyword : kKeywords) EXPECT_EQ(full.find(keyword), std::string::npos) << keyword;
        // rfind with position 0 can match at the very start only, which makes it a "starts with"
        // test on the label given above.
        const bool coin = where.rfind("coin pack ", 0) == 0;
        // Comparing the two bools checks both directions: a coin code without the word fails, and
        // so does any other code with it.
        EXPECT_EQ(full.find("tokens") != std::string::npos, coin) << "\"tokens\" marks the coin packs only";
        if (coin) {
            EXPECT_EQ(full.find("weapons"), std::string::npos);
        }
    }
    // A coin grant credits the first pack one of whose codes contains the bought code's final
    // section: no pack's code may contain another pack's.
    for (const auto& [pack, codes] : coinCodes)
        for (const auto& [other, otherCodes] : coinCodes) {
            // Codes of one pack may contain each other, since either match credits the same pack.
            // Each pair of different packs comes up in both orders, so containment is tested both
            // ways.
            if (pack == other) continue;
            for (const std::string& c : codes)
                for (const std::string& o : otherCodes) {
                    EXPECT_EQ(o.find(c), std::string::npos) << c << " inside " << o;
                    // This is stricter than the check before it. "a.tokens1" is not inside
                    // "b.tokens10", but its final section "tokens1" is, and the wrong pack could
                    // be credited.
                    EXPECT_EQ(o.find(finalSection(c)), std::string::npos)
                        << finalSection(c) << " inside " << o;
                }
        }
}

// The lambda replaces the numeric suffix of each test name by the variant's name. The suffixes
// have to differ from each other.
INSTANTIATE_TEST_SUITE_P(Variants, ShippedStoreTablesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NonPremium" : "Premium"; });

}  // namespace
}  // namespace hftest
