/*
 * Writes weapon tables as resource files and checks how WeaponData turns them into rows, counters,
 * look-ups and log messages. Row 0 is built in and rows from the file follow it, so the first
 * weapon is at Get(1). A row's Index counts the elements of the file, disabled ones included,
 * while its position counts only the rows that were kept. The table is read when the instance is
 * created, so a test writes its file before calling Instance() and restarts to read another.
 * Problems in a table are logged and do not stop the load.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "weapons/TableFixture.h"
#include "weapons/tables/WeaponData.h"

namespace hftest {
namespace {

class WeaponDataTest : public TableFixture {
  protected:
    void writeWeapons(const std::string& rows) { writeResource("weapon_data", table("weapons", rows)); }
    // Returns the IDs in table order, with the empty string of row 0 in front.
    static std::vector<std::string> ids() {
        std::vector<std::string> out;
        for (const auto& row : WeaponData::Instance().Info()) out.push_back(row->ID);
        return out;
    }
};

TEST_F(WeaponDataTest, RowZeroIsTheBuiltInEmptyHand) {
    writeWeapons(weapon("pistol"));
    const auto rows = WeaponData::Instance().Info();
    ASSERT_EQ(rows.size(), 2u);
    const WeaponData::Data& none = *rows[0];
    EXPECT_EQ(none.Index, 0);
    EXPECT_EQ(none.ID, "");
    EXPECT_EQ(none.PrefabData.PrefabName, "None");
    EXPECT_TRUE(none.PrefabData.InBundle);
    // The maps hold no keys at all here, unlike those of a row from the file, which hold an empty
    // string for a platform without a product.
    EXPECT_TRUE(none.StoreData.PurchaseID.empty());
    EXPECT_TRUE(none.StoreData.PromoID.empty());
    EXPECT_FALSE(none.UnlockData.IsPremium);
    EXPECT_EQ(none.PickUpData.GraveAssetID, "");
    EXPECT_FALSE(none.node);  // bound to no element
    EXPECT_EQ(rows[1]->Index, 1);
    EXPECT_EQ(rows[1]->ID, "pistol");
}

// Only "true" enables a row, with letter case and surrounding blanks ignored; "yes" and "1" do
// not. The elements a to h are numbered 1 to 8 and a, b, d and g are kept, so d is element 4 at
// position 3 and g is element 7 at position 4. The attribute value given for h is reported as
// missing, and its row is dropped.
TEST_F(WeaponDataTest, EnabledFlagAndNumbering) {
    // Comments are not rows: they take no number and do not stop the load.
    writeWeapons("  <!-- the first weapons -->\n" + weapon("a") + weapon("b", {{"enabled", "TRUE"}}) +
                 weapon("c", {{"enabled", "false"}}) + "  <!-- after a disabled row -->\n" + weapon("d") +
                 weapon("e", {{"enabled", "yes"}}) + weapon("f", {{"enabled", "1"}}) +
                 weapon("g", {{"enabled", " True "}}) + weapon("h", {{"enabled", "\x01"}}));
    const auto rows = WeaponData::Instance().Info();
    struct Expect {
        std::string id;
        int index;
    };
    const std::vector<Expect> expected = {{"", 0}, {"a", 1}, {"b", 2}, {"d", 4}, {"g", 7}};
    // An ASSERT, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(rows[i]->ID, expected[i].id);
        EXPECT_EQ(rows[i]->Index, expected[i].index);
    }
    // Every enabled row whose Index and row position differ is reported.
    EXPECT_TRUE(logContains("weapon \"d\" has Index 4 but row position 3"));
    EXPECT_TRUE(logContains("weapon \"g\" has Index 7 but row position 4"));
    // Up to "b" nothing has been dropped, so Index and position are both 2 and there is nothing to
    // report.
    EXPECT_FALSE(logContains("weapon \"b\" has Index"));
    EXPECT_TRUE(logContains("row element 8 has no \"enabled\" attribute"));
}

// The disabled row comes last, so no later row is shifted and the numbering stays even. A disabled
// row is no problem in itself.
TEST_F(WeaponDataTest, AnEvenlyNumberedTableReportsNothing) {
    writeWeapons(weapon("a") + weapon("b") + weapon("c", {{"enabled", "false"}}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"", "a", "b"}));
    for (const engine::LogEntry& e : engine::Log::entries())
        EXPECT_EQ(e.type, engine::LogType::Log) << e.message;
}

// The kept rows are the empty hand, a, b, c, d and e, which makes 6. Of these b and d are premium,
// leaving 6 - 2 = 4. The row x is premium but disabled and counts nowhere.
TEST_F(WeaponDataTest, CountersIncludeRowZeroAsNonPremium) {
    writeWeapons(weapon("a") + weapon("b", {{"is_premium", "true"}}) + weapon("c") +
                 weapon("x", {{"enabled", "false"}, {"is_premium", "true"}}) +
                 weapon("d", {{"is_premium", "TRUE"}}) + weapon("e"));
    const WeaponData& t = WeaponData::Instance();
    EXPECT_EQ(t.WeaponCount(), 6);
    EXPECT_EQ(t.PremiumWeaponCount(), 2);
    EXPECT_EQ(t.NonPremiumWeaponCount(), 4);
}

// The numbers given are all different, so a field that read a neighbour's attribute would show a
// wrong value. The fractions are sums of powers of two, such as 0.375 = 0.25 + 0.125, and so are
// exact as floats and can be compared with EXPECT_EQ. A new attribute should get a value not used
// here yet.
TEST_F(WeaponDataTest, EveryFieldReadsItsOwnAttribute) {
    writeWeapons(weapon("rifle", {{"trackable_type", "rifles"},
                                  {"prefab_name", "rifle_mesh"},
                                  {"type", "rapidfire"},
                                  {"attack_range", "61"},
                                  {"min_range", "3"},
                                  {"attack_spread", "6.5"},
                                  {"reload_time", "0.25"},
                                  {"damage", "1.75"},
                                  {"max_targets", "4"},
                                  {"shots_in_burst", "2"},
                                  {"area_width", "2.5"},
                                  {"area_depth", "7"},
                                  {"ammo_warning", "9.5"},
                                  {"wind_up_time", "0.75"},
                                  {"wind_down_interupt", "0.375"},
                                  {"attack_pause", "0.125"},
                                  {"ammo_modifier", "12"},
                                  {"fire_rate", "11"},
                                  {"attack_time", "0.0625"},
                                  {"shots_before_reload", "30"},
                                  {"projectile_prefab_name", "shell"},
                                  {"in_bundle", "true"},
                                  {"ammo_icon", "RIFLE"},
                                  {"grave_asset_id", "graveRifle"},
                                  {"bonus_weighting", "13"},
                                  {"ammo", "14"},
                                  {"ammo_random_low", "1.5"},
                                  {"ammo_random_high", "15.5"},
                                  {"stats_range", "16"},
                                  {"stats_rate_of_fire", "17"},
                                  {"stats_capacity", "18"},
                                  {"is_premium", "true"},
                                  {"mission_unlock_level", "19"},
                                  {"fast_unlock_cost", "2000"},
                                  {"fast_unlock_discount_cost", "1500"},
                                  {"weapon_upgrade", "carbine"},
                                  {"google_play_purchase_id", "gp.rifle"},
                                  {"amazon_promo_id", "amz.rifle.promo"},
                                  {"image_name", "rifle_state"},
                                  {"image_type", "rifle_image"},
                                  {"name_title", "WEAPON_NAME_RIFLE"},
                                  {"description_title", "DESC_RIFLE"},
                                  {"armory_index", "21"},
                                  {"hardcore_index", "22"}}));
    const WeaponData::Data& r = *WeaponData::Instance().Get(1);
    EXPECT_EQ(r.trackableID, "rifles");
    const WeaponData::PrefabData& p = r.PrefabData;
    EXPECT_EQ(p.PrefabName, "rifle_mesh");
    EXPECT_EQ(p.Type, "rapidfire");
    EXPECT_EQ(p.AttackRange, 61);
    EXPECT_EQ(p.MinRange, 3);
    EXPECT_EQ(p.AttackSpread, 6.5f);
    EXPECT_EQ(p.ReloadTime, 0.25f);
    EXPECT_EQ(p.Damage, 1.75f);
    EXPECT_EQ(p.MaxTargets, 4);
    EXPECT_EQ(p.ShotsInBurst, 2);
    EXPECT_EQ(p.AreaWidth, 2.5f);
    EXPECT_EQ(p.AreaDepth, 7);
    EXPECT_EQ(p.AmmoWarning, 9.5f);
    EXPECT_EQ(p.WindUpTime, 0.75f);
    EXPECT_EQ(p.WindDownInterupt, 0.375f);
    EXPECT_EQ(p.AttackPause, 0.125f);
    EXPECT_EQ(p.AmmoModifier, 12);
    EXPECT_EQ(p.FireRate, 11);
    EXPECT_EQ(p.AttackTime, 0.0625f);
    EXPECT_EQ(p.ShotsBeforeReload, 30);
    EXPECT_EQ(p.ProjectilePrefabName, "shell");
    EXPECT_TRUE(p.InBundle);
    EXPECT_EQ(p.AmmoIconName, "RIFLE");
    const WeaponData::PikUpData& u = r.PickUpData;
    EXPECT_EQ(u.GraveAssetID, "graveRifle");
    EXPECT_EQ(u.BonusWeighting, 13);
    EXPECT_EQ(u.Ammo, 14);
    EXPECT_EQ(u.AmmoRandomLow, 1.5f);
    EXPECT_EQ(u.AmmoRandomHigh, 15.5f);
    EXPECT_EQ(r.StoreStats.StatsRange, 16);
    EXPECT_EQ(r.StoreStats.StatsRateOfFire, 17);
    EXPECT_EQ(r.StoreStats.StatsCapacity, 18);
    const WeaponData::UnlockData& l = r.UnlockData;
    EXPECT_TRUE(l.IsPremium);
    EXPECT_EQ(l.MissionUnlockLevel, 19);
    EXPECT_EQ(l.FastUnlockCost, 2000);
    EXPECT_EQ(l.FastUnlockDiscountCost, 1500);
    EXPECT_EQ(l.WeaponOverride, "carbine");
    EXPECT_EQ(r.StoreData.PurchaseID.at("google_play_purchase_id"), "gp.rifle");
    // The promotional ID is read from amazon_promo_id but stored under amazon_purchase_id. Both
    // maps share the purchase key of the platform, which lets GetByProductID take one key and pick
    // the map by its isPromo argument.
    EXPECT_EQ(r.StoreData.PromoID.at("amazon_purchase_id"), "amz.rifle.promo");
    // A platform without a product still has its key, with an empty value; at() would throw if the
    // key were absent.
    EXPECT_EQ(r.StoreData.PurchaseID.at("ios_purchase_id"), "");
    const MenuData& m = r.MenuData;
    EXPECT_EQ(m.ImageStateName, "rifle_state");
    EXPECT_EQ(m.ImageType, "rifle_image");
    EXPECT_EQ(m.TitleName, "WEAPON_NAME_RIFLE");
    EXPECT_EQ(m.DescriptionName, "DESC_RIFLE");
    EXPECT_EQ(m.ArmoryIndex, 21);
    EXPECT_EQ(m.HardcoreIndex, 22);
    // The tab is not among the attributes set above, so this is the default.
    EXPECT_EQ(m.TabCategory, "WEAPON");
    for (const engine::LogEntry& e : engine::Log::entries())
        EXPECT_EQ(e.type, engine::LogType::Log) << e.message;
}

TEST_F(WeaponDataTest, LookUpsByWeaponIdAndProductId) {
    // With the empty hand at 0, the rows are 1 pistol, 2 twin, 3 the second pistol and 4 bow.
    // "gp.shared" is a purchase ID of row 1 and a promotional ID of row 4, and "gp.twin" is sold
    // by row 2 on one platform and by row 4 on another, so the result shows which map and which
    // key were searched.
    writeWeapons(
        weapon("pistol", {{"google_play_purchase_id", "gp.shared"}}) +
        weapon("twin", {{"google_play_purchase_id", "gp.twin"}, {"google_play_promo_id", "gp.twin.sale"}}) +
        weapon("pistol", {{"id", "pistol"}, {"ammo", "99"}}) +
        weapon("bow", {{"google_play_promo_id", "gp.shared"}, {"ios_purchase_id", "gp.twin"}}));
    const WeaponData& t = WeaponData::Instance();
    EXPECT_EQ(t.GetByWeaponID("pistol"), t.Get(1));  // the earlier of two rows sharing an id
    EXPECT_EQ(t.GetByWeaponID("Pistol"), nullptr);   // exact, letter case included
    // Row 0 has an empty ID and so matches an empty search text. Callers that must tell "no
    // weapon" from "unknown weapon" get row 0 for the first and null for the second.
    EXPECT_EQ(t.GetByWeaponID(""), t.Get(0));        // no id: the empty hand
    EXPECT_EQ(t.GetByWeaponID("cannon"), nullptr);
    // The table has rows 0 to 4, so 5 is the first position past the end. Both ends of the range
    // give null.
    EXPECT_EQ(t.Get(5), nullptr);
    EXPECT_EQ(t.Get(-1), nullptr);

    struct Case {
        const char* key;
        const char* product;
        bool promo;
        int row;  // -1: none
    } cases[] = {
        {"google_play_purchase_id", "gp.twin", false, 2},
        {"google_play_purchase_id", "gp.twin.sale", false, -1},  // a promotional id is not a purchase id
        {"google_play_purchase_id", "gp.twin.sale", true, 2},
        {"google_play_purchase_id", "gp.twin", true, -1},  // with isPromo the purchase ids are ignored
        {"google_play_purchase_id", "gp.shared", false, 1},
        {"google_play_purchase_id", "gp.shared", true, 4},
        {"ios_purchase_id", "gp.twin", false, 4},  // the key picks the platform
        {"amazon_purchase_id", "gp.twin", false, -1},
        {"no_such_key", "gp.twin", false, -1},
        {"ios_purchase_id", "", false, -1},  // an empty id names no product, though most rows hold one
        {"ios_purchase_id", "", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.product + (c.promo ? " promo" : ""));
        // Comparing pointers with Get(c.row) tells the two pistol rows apart, which comparing IDs
        // would not.
        EXPECT_EQ(t.GetByProductID(c.key, c.product, c.promo), c.row < 0 ? nullptr : t.Get(c.row));
    }
}

// A tab other than exactly "WEAPON" or "DOG" makes a rare set, and that includes the empty tab and
// the lower-case "weapon". The extra description is kept for the "DOG" tab only, so EXTRA_A and
// EXTRA_C are dropped although their rows carry the attribute.
TEST_F(WeaponDataTest, RareSetAndExtraDescriptionFollowTheTab) {
    writeWeapons(weapon("a", {{"tab_category", "WEAPON"}, {"extra_description", "EXTRA_A"}}) +
                 weapon("b", {{"tab_category", "DOG"}, {"extra_description", "EXTRA_B"}}) +
                 weapon("c", {{"tab_category", ""}, {"extra_description", "EXTRA_C"}}) +
                 weapon("d", {{"tab_category", "harvest_set"}}) + weapon("e", {{"tab_category", "weapon"}}));
    struct Expect {
        bool rare;
        std::string extra;
    };
    const std::vector<Expect> expected = {
        {false, ""}, {false, "EXTRA_B"}, {true, ""}, {true, ""}, {true, ""}};
    const auto rows = WeaponData::Instance().Info();
    // The expected list leaves out row 0, hence the + 1 here and the i + 1 in the loop.
    ASSERT_EQ(rows.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(rows[i + 1]->ID);
        EXPECT_EQ(rows[i + 1]->MenuData.IsRareSet(), expected[i].rare);
        EXPECT_EQ(rows[i + 1]->MenuData.ExtraDescription, expected[i].extra);
    }
}

TEST_F(WeaponDataTest, FreemiumSwitchChoosesTheFileOnce) {
    writeResource("weapon_data", table("weapons", weapon("premium_gun")));
    writeResource("weapon_non_premium_data", table("weapons", weapon("coin_gun") + weapon("coin_gun_2")));
    struct Case {
        const char* name;
        bool withRoot;
        bool freemiumOff;
        const char* firstId;
    };
    for (const Case& c :
         {Case{"no app root", false, false, "premium_gun"}, Case{"premium", true, false, "premium_gun"},
          Case{"freemium features off", true, true, "coin_gun"}}) {
        SCOPED_TRACE(c.name);
        // Each case needs a new instance, since one that already exists keeps the file it was
        // created from. The app root follows the restart and comes before the first Instance()
        // call, so that its flag can take part in the choice.
        restartOnResources();
        if (c.withRoot) makeAppRoot(c.freemiumOff);
        EXPECT_EQ(WeaponData::Instance().Get(1)->ID, c.firstId);
        // Turns the flag to the opposite of what the table was created with, then asks again: the
        // first weapon must not change. Without an app root there is no flag to turn, and the
        // second check only repeats the first.
        if (Hollowfield* root = Hollowfield::Instance()) root->deactivateFreemiumFeatures = !c.freemiumOff;
        EXPECT_EQ(WeaponData::Instance().Get(1)->ID, c.firstId);  // read at creation only
    }
}

// Each bad row breaks one of the three times in its own way: zero, a negative number and a text
// that is not a number. All three give the same message, which names the weapon but not the
// attribute at fault.
TEST_F(WeaponDataTest, ARowWithoutPositiveFiringTimesIsReported) {
    writeWeapons(weapon("ok") + weapon("no_rate", {{"fire_rate", "0"}}) +
                 weapon("bad_reload", {{"reload_time", "-0.5"}}) +
                 weapon("no_attack", {{"attack_time", "zero"}}));
    const WeaponData& t = WeaponData::Instance();
    // An ASSERT, because the loop dereferences rows 2 to 4. The count is the empty hand plus the
    // four written rows.
    ASSERT_EQ(t.WeaponCount(), 5);  // still rows: only the crate bag leaves them out
    EXPECT_TRUE(t.Get(1)->HasPositiveTiming());
    for (int i = 2; i <= 4; ++i) {
        SCOPED_TRACE(t.Get(i)->ID);
        EXPECT_FALSE(t.Get(i)->HasPositiveTiming());
        EXPECT_TRUE(logContains("weapon \"" + t.Get(i)->ID +
                                "\" needs a fire rate, reload time and attack time above 0"));
    }
    // The search text is cut short after "needs", so a report about the good row would be caught
    // whatever it asked for.
    EXPECT_FALSE(logContains("weapon \"ok\" needs"));
    EXPECT_FALSE(t.Get(0)->HasPositiveTiming());  // the empty hand is never a crate weapon
}

// No file is written here, so creating the instance finds nothing to read. Row 0 does not come
// from the file and is there all the same, so Get(0) can be used even when the load has failed.
TEST_F(WeaponDataTest, AMissingFileLeavesOnlyTheEmptyHand) {
    const WeaponData& t = WeaponData::Instance();
    EXPECT_FALSE(t.XMLDoc());
    EXPECT_EQ(t.WeaponCount(), 1);
    EXPECT_EQ(t.Get(0)->PrefabData.PrefabName, "None");
    EXPECT_TRUE(logContains("data file weapon_data does not exist!"));
}

}  // namespace
}  // namespace hftest
