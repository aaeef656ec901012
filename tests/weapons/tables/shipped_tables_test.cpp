// Checks the weapon and dog tables the game ships, in both variants.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"
#include "store/SpecialsData.h"
#include "support/EngineFixture.h"
#include "weapons/Content.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponDLCManager.h"
#include "weapons/WeaponFamilies.h"
#include "weapons/script_weaponAction.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

namespace hftest {
namespace {

// The parameter picks the variant: false runs against the premium tables, true against the
// non-premium ones. SetUp loads both tables and the English strings, so the tests start from
// loaded data and from the log which that loading left behind.
class ShippedWeaponTablesTest : public EngineFixture, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        nonPremium = GetParam();
        if (nonPremium) {
            engine::GameObject& go = engine::GameObject::create("Hollowfield");
            // The object stays inactive while the component is added and its flag set, so the flag
            // is already true when the object is activated.
            go.setActive(false);
            go.addComponent<Hollowfield>().deactivateFreemiumFeatures = true;
            go.setActive(true);
        }
        // The tables are created after the app root, because the root's flag decides which files
        // they read. Creating them here also puts their load messages in the log before a test
        // body runs.
        WeaponData::Instance();
        CompanionData::Instance();
        auto& strings = engine::GameObject::create("strings").addComponent<StringTable>();
        strings.languageDefinitions = StringTable::ShippedLanguages();
        strings.baseStringTableName = std::string(StringTable::kShippedBaseName);
        strings.Init();
        // The language is selected only after Init has been given the definitions and the base
        // table name.
        strings.SetLanguage(engine::SystemLanguage::English);
        english = &strings;
    }
    // Every id has an English text.
    void expectText(const std::string& id) const {
        EXPECT_FALSE(id.empty());
        // A translation equal to the converted name is taken to mean that the table has no entry.
        // A real text that happened to equal the converted name would fail here too.
        EXPECT_NE(english->Translate(id), StringTable::GetConvertedName(id)) << "no text for " << id;
    }

    bool nonPremium = false;
    StringTable* english = nullptr;
};

TEST_P(ShippedWeaponTablesTest, LoadWithoutComplaint) {
    EXPECT_EQ(WeaponData::Instance().GetFilePath(), nonPremium ? "weapon_non_premium_data" : "weapon_data");
    EXPECT_EQ(CompanionData::Instance().GetFilePath(),
              nonPremium ? "companion_non_premium_data" : "companion_data");
    // Only messages carrying one of the three table markers count, so a warning from the string
    // table or another part of the engine does not fail this test. Plain Log entries are allowed
    // even with a marker.
    for (const engine::LogEntry& e : engine::Log::entries()) {
        const bool tableMessage = e.message.find("[DataSet]") != std::string::npos ||
                                  e.message.find("[WeaponData]") != std::string::npos ||
                                  e.message.find("data file") != std::string::npos;
        EXPECT_FALSE(tableMessage && e.type != engine::LogType::Log) << e.message;
    }
}

TEST_P(ShippedWeaponTablesTest, EveryWeaponRowIsNumberedTunedAndNamed) {
    const auto rows = WeaponData::Instance().Info();
    // Row 0 is the built-in empty hand, so 17 rows mean at least 16 weapons from the file.
    ASSERT_GE(rows.size(), 17u);
    std::set<std::string> ids, families;
    int lastLadderLevel = 0;
    bool ladderEnded = false;
    // The loop starts at 1 because the empty hand has no ID, no positive timing and no store data,
    // and would fail these checks.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const WeaponData::Data& r = *rows[i];
        SCOPED_TRACE(r.ID);
        // A disabled row takes a number but no position. If the third element were disabled, the
        // fourth would have Index 4 at position 3 and fail here, so disabled rows may only stand
        // at the end of a shipped table.
        EXPECT_EQ(r.Index, int(i));
        EXPECT_TRUE(ids.insert(r.ID).second) << "duplicate id";
        EXPECT_TRUE(r.HasPositiveTiming());
        const WeaponData::PrefabData& p = r.PrefabData;
        EXPECT_GT(p.AttackRange, p.MinRange);
        EXPECT_GT(p.AttackSpread, 0.0f);
        EXPECT_GT(p.Damage, 0.0f);
        EXPECT_GE(p.ShotsInBurst, 1);
        // Together with the line above, this keeps MaxTargets at 1 or more.
        EXPECT_GE(p.MaxTargets, p.ShotsInBurst);
        EXPECT_GE(p.AmmoModifier, 1);
        // -1 is the one value below 1 that is accepted; 0 fails.
        EXPECT_TRUE(p.ShotsBeforeReload == -1 || p.ShotsBeforeReload >= 1);
        EXPECT_FALSE(p.PrefabName.empty());
        EXPECT_FALSE(p.AmmoIconName.empty());
        // Collected over the whole loop and compared once at the end, so a family needs only one
        // weapon to count as present.
        families.insert(p.Type);
        if (p.Type == "windup") {
            EXPECT_GT(p.WindUpTime, 0.0f);
        } else {
            // A wind-up time on another type of weapon is treated as a mistake in the table, not
            // ignored.
            EXPECT_EQ(p.WindUpTime, 0.0f);
        }
        if (p.Type == "arrow" || p.Type == "launcher" || p.Type == "thrown") {
            EXPECT_FALSE(p.ProjectilePrefabName.empty());
        }
        const WeaponData::PikUpData& u = r.PickUpData;
        EXPECT_GT(u.BonusWeighting, 0);
        EXPECT_GT(u.Ammo, 0);
        EXPECT_GT(u.AmmoRandomLow, 0.0f);
        // Equal bounds are allowed and give a range of a single value.
        EXPECT_LE(u.AmmoRandomLow, u.AmmoRandomHigh);
        EXPECT_FALSE(u.GraveAssetID.empty());
        EXPECT_FALSE(r.trackableID.empty());
        // Ladder weapons first in non-decreasing mission level, then the rest.
        const int level = r.UnlockData.MissionUnlockLevel;
        // A level of -1 marks a weapon outside the ladder. Levels 0, 2, 2, 5, -1, -1 pass; 0, 3, 2
        // fails at the 2, and 0, -1, 4 fails at the 4 because the ladder had already ended.
        if (level == -1) {
            ladderEnded = true;
        } else {
            EXPECT_FALSE(ladderEnded) << "a ladder weapon after the ladder ended";
            EXPECT_GE(level, lastLadderLevel);
            lastLadderLevel = level;
        }
        // A weapon that is neither premium nor on the ladder needs a fast unlock price above 0, as
        // neither of those other routes applies to it.
        if (!r.UnlockData.IsPremium && level == -1) {
            EXPECT_GT(r.UnlockData.FastUnlockCost, 0);
        }
        // Equality is allowed, so a row without a real discount may repeat its full price, and a
        // row without a price may hold 0 in both.
        EXPECT_LE(r.UnlockData.FastUnlockDiscountCost, r.UnlockData.FastUnlockCost);
        if (!r.UnlockData.WeaponOverride.empty()) {
            EXPECT_NE(WeaponData::Instance().GetByWeaponID(r.UnlockData.WeaponOverride), nullptr);
        }
        // Premium rows carry product ids; the other rows and the whole non-premium table none.
        EXPECT_EQ(r.StoreData.IsPurchaseValidForPlatform("google_play_purchase_id"), r.UnlockData.IsPremium);
        if (nonPremium) {
            EXPECT_FALSE(r.UnlockData.IsPremium);
        }
        // The hardcore index repeats the row position, so inserting or moving a row means
        // renumbering this attribute in the rows after it.
        EXPECT_EQ(r.MenuData.HardcoreIndex, int(i));
        // The texts are looked up under keys built from both the prefab name and the ID, as well
        // as under the menu's own keys, so a new weapon needs an English entry for each of these.
        expectText("WEAPON_NAME_" + p.PrefabName);
        expectText("DESC_" + p.PrefabName);
        expectText("DESC_" + r.ID);
        expectText(r.MenuData.TitleName);
        expectText(r.MenuData.DescriptionName);
    }
    // The sets must be equal, so a misspelt type fails as an extra family, and removing the last
    // weapon of a family fails as well.
    EXPECT_EQ(families, (std::set<std::string>{"hitscan", "arrow", "launcher", "thrown", "rapidfire",
                                               "windup", "fueled"}));
}

TEST_P(ShippedWeaponTablesTest, StartingAndFixedWeaponsSitWhereTheGameExpectsThem) {
    const WeaponData& t = WeaponData::Instance();
    // The first ladder step (mission level 0) unlocks row 1, the starting weapon; the boosted
    // start hands out row 5 with 4 units of ammunition, which must make at least one full shot.
    EXPECT_EQ(t.Get(1)->UnlockData.MissionUnlockLevel, 0);
    EXPECT_NE(t.Get(1)->UnlockData.MissionUnlockLevel, -1);
    const WeaponData::PrefabData& boosted = t.Get(5)->PrefabData;
    // The division is on integers: a modifier of 2 and a burst of 3 give 8 / 3 = 2 full shots,
    // while a modifier of 1 and a burst of 5 give 4 / 5 = 0 and fail.
    EXPECT_GE(4 * boosted.AmmoModifier / boosted.ShotsInBurst, 1);
    // The same rule for 12 units in the starting weapon, here without the ammunition modifier: a
    // burst of up to 12 passes.
    EXPECT_GE(12 / t.Get(1)->PrefabData.ShotsInBurst, 1);
    // The registry's fixed premium unlocks name their rows by number.
    const char* fixed[] = {"grenade_launcher", "crossbow",  "twins",
                           "concrete_cutter",  "magnum_v2", "assault_rifle_v2"};
    // The names cover rows 10 to 15 in this order, so a row added or removed before them breaks
    // the match.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t.Get(10 + i)->ID, fixed[i]);
    // The run statistics count mid-air sawing by the "chainsaw" family.
    EXPECT_NE(t.GetByWeaponID("chainsaw"), nullptr);
    EXPECT_EQ(t.GetByWeaponID("chainsaw")->trackableID, "chainsaw");
    // The count of 8 holds for the premium table only; the other variant may have no premium row
    // at all.
    if (!nonPremium) {
        EXPECT_EQ(t.PremiumWeaponCount(), 8);
    }
}

TEST_P(ShippedWeaponTablesTest, DogsHaveADefaultAndUniqueProfileIndices) {
    const auto rows = CompanionData::Instance().Info();
    ASSERT_EQ(rows.size(), 7u);
    // No dog has been stored in the profile by this test, so this asks for the default one.
    const CompanionData::Data* current = CompanionData::Instance().GetCurrentData();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->cloudID, "DOG_PACK_DEFAULT");
    std::set<int> indices;
    std::set<std::string> ids;
    for (const auto& row : rows) {
        const CompanionData::Data& d = *row;
        SCOPED_TRACE(d.ID);
        EXPECT_TRUE(indices.insert(d.profileIndex).second);
        EXPECT_TRUE(ids.insert(d.ID).second);
        // The cloud ID has to be the name of a CloudId enumerator, since the profile is addressed
        // through that enum.
        EXPECT_TRUE(engine::parse<PlayerProfile::CloudId>(d.cloudID).has_value());
        EXPECT_FALSE(d.resourceName.empty());
        // A dog of the store's dog tab, or of a shipped rare set.
        EXPECT_TRUE(d.menuData.TabCategory == "DOG" ||
                    SpecialsData::Instance().ContainsSet(d.menuData.TabCategory))
            << d.menuData.TabCategory;
        // Comparing the two flags checks both directions: a premium dog must have a product ID,
        // and a dog that is not premium must have none.
        EXPECT_EQ(d.StoreData.IsPurchaseValidForPlatform("google_play_purchase_id"), d.UnlockData.IsPremium);
        if (nonPremium) {
            EXPECT_FALSE(d.UnlockData.IsPremium);
        }
        // The default dog is exempt from the price rule; it is recognised by its address, so d
        // must refer to the table's own row and not to a copy.
        if (&d != current && !d.UnlockData.IsPremium) {
            EXPECT_GT(d.UnlockData.FastUnlockCost, 0);
        }
        expectText("TXT_DOGNAME" + d.ID);
        expectText(d.menuData.TitleName);
        expectText(d.menuData.DescriptionName);
        // The menu reads the second description for the dog tab only.
        if (d.menuData.TabCategory == "DOG") expectText(d.menuData.ExtraDescription);
    }
    // Seven distinct indices that include 0 to 6 leave no gap and nothing outside that range, so
    // each stored index from 0 to 6 finds a dog.
    for (int i = 0; i < int(rows.size()); ++i) EXPECT_TRUE(indices.count(i)) << i;
}

TEST_P(ShippedWeaponTablesTest, EveryEnabledWeaponRowHasAFiringTemplateAtBothTiers) {
    // The templates have to be registered before hasTemplate and instantiate can find them by
    // path.
    hf::weapons::registerContent(eng());
    const auto rows = WeaponData::Instance().Info();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const WeaponData::Data& r = *rows[i];
        SCOPED_TRACE(r.ID);
        EXPECT_NE(hf::weapons::weaponFamilyOf(r.ID), "") << "no family file lists it";
        for (const bool high : {true, false}) {
            // The file name depends on the tier as well as on the row, and the folder changes with
            // it, so both have to match the path under which the template was registered.
            const std::string name = script_weaponAction::GetWeaponFileName(r.PrefabData, high);
            const std::string path =
                std::string(WeaponDLCManager::kLocalRoot) + (high ? "weaponsHigh/" : "weaponsLow/") + name;
            // This is an ASSERT so that a missing template ends the test before instantiate is
            // called with its path.
            ASSERT_TRUE(eng().hasTemplate(path)) << path;
            engine::GameObject* g = eng().instantiate(path);
            const Weapon* w = g->getComponent<Weapon>();
            ASSERT_NE(w, nullptr) << path;
            // Ties the template back to its table row, which catches a template registered under
            // another weapon's file name.
            EXPECT_EQ(w->xmlId, r.ID);
            EXPECT_EQ(g->getComponent<script_weaponInert>(), nullptr) << path << " fires nothing";
            EXPECT_NE(w->animObject.get(), nullptr);
            engine::destroy(g);
        }
    }
    eng().step();
}

INSTANTIATE_TEST_SUITE_P(Variants, ShippedWeaponTablesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The returned text becomes the end of the test name, as in
                             // LoadWithoutComplaint/NonPremium, and may hold only letters, digits
                             // and underscores.
                             return info.param ? "NonPremium" : "Premium";
                         });

}  // namespace
}  // namespace hftest
