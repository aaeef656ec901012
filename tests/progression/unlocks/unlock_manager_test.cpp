/*
 * Checks how weapons become owned, over small weapon tables that each test writes itself. A test
 * writes its rows, starts the managers on them, then drives the unlock manager through the mission
 * level, purchases or saved profile values. Results are read back as a string of owned flags, one
 * character per row, and through the profile. Because that profile outlives a restart, two tests
 * start the managers again or plant an older save to check what is loaded.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/Analytics.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "weapons/TableFixture.h"

namespace hftest {
namespace {

using Tavlin::Analytics::Analytics;
using Id = PlayerProfile::CloudId;
using Source = script_unlockManager::WeaponUnlockSource;

class WeaponLadderTest : public TableFixture {
  protected:
    // Rows 1..n: each "w<i>" with its ladder level, premium flag and the weapon it upgrades.
    struct Row {
        // Level 0 is owned from the start, a positive level makes the row a ladder step, and -1
        // keeps it off the ladder, so only a purchase can grant it.
        int level;
        bool premium = false;
        const char* upgrades = "";
        const char* product = "";
    };
    // Row i of the vector becomes weapon index i + 1, because index 0 is the empty hand.
    void writeWeapons(const std::vector<Row>& rows) {
        std::string text;
        for (std::size_t i = 0; i < rows.size(); ++i)
            text +=
                weapon("w" + std::to_string(i + 1), {{"mission_unlock_level", std::to_string(rows[i].level)},
                                                     {"is_premium", rows[i].premium ? "true" : "false"},
                                                     {"weapon_upgrade", rows[i].upgrades},
                                                     {"fast_unlock_cost", "300"},
                                                     {"google_play_purchase_id", rows[i].product}});
        writeResource("weapon_data", table("weapons", text));
    }
    // Call this after writeWeapons, since the restart picks up the written table. Calling it again
    // models the next app launch: unsaved state is gone and missions points at the new component.
    script_unlockManager& start() {
        restartOnResources();
        missions = &engine::GameObject::create("missions").addComponent<script_microgoalManager>();
        auto& u = engine::GameObject::create("unlocks").addComponent<script_unlockManager>();
        runFrames(1);
        return u;
    }
    // Skips the empty hand at index 0, so four rows give four characters and GetNumWeapons has to
    // be 5.
    std::string owned(const script_unlockManager& u) const {
        std::string s;
        for (int i = 1; i < u.GetNumWeapons(); ++i) s += u.IsWeaponUnlocked(i) ? "x" : ".";
        return s;
    }
    script_microgoalManager* missions = nullptr;
};

TEST_F(WeaponLadderTest, EachStepUnlocksTheFirstLockedWeaponAtTheStepsLevel) {
    writeWeapons({{2}, {4}, {6}, {-1, true}});
    script_unlockManager& u = start();
    missions->microgoalLevel = 1;
    u.WeaponBought(2, Source::Purchase_Unlock);
    EXPECT_EQ(owned(u), ".x..");
    // Row 3 says level 6, but w2 is already bought, so w3 is the second weapon still locked and
    // falls to the second step, at level 4. From level 1 that is 4 - 1 = 3 missions away.
    EXPECT_EQ(u.MissionToUnlock(3), 4);
    EXPECT_EQ(u.MissionsToUnlock(3), 3);
    u.CheckWeaponUnlocks();
    EXPECT_EQ(u.GetRecentUnlockedWeapon(), -1) << "level 1 is below the first step";
    struct Step {
        int level;
        int unlocked;
        const char* owned;
    };
    // The level jumps to 6: one weapon per call, then the ladder is done although w4 is locked.
    for (Step s : {Step{2, 1, "xx.."}, Step{6, 3, "xxx."}, Step{6, -1, "xxx."}}) {
        SCOPED_TRACE(s.level);
        missions->microgoalLevel = s.level;
        // Drops events from earlier calls, so the size check below counts this unlock alone.
        Analytics::ClearSent();
        u.CheckWeaponUnlocks();
        EXPECT_EQ(u.GetRecentUnlockedWeapon(), s.unlocked);
        EXPECT_EQ(owned(u), s.owned);
        if (s.unlocked > 0) {
            ASSERT_EQ(Analytics::Sent().size(), 1u);
            EXPECT_EQ(Analytics::Sent()[0].Text("Source"), "Gameplay Unlock");
        }
    }
    // Counts ladder steps, not weapons: w1 and w3 took one each, while the bought w2 took none.
    EXPECT_EQ(u.GetNumWeaponsUnlocked(), 2);
    EXPECT_EQ(u.GetNextLockedWeapon(), 4);
    EXPECT_FALSE(u.CheckFirstWeaponUnlock()) << "a step was taken";
    // The flags and the step count come back after a restart.
    script_unlockManager& again = start();
    EXPECT_EQ(owned(again), "xxx.");
    EXPECT_EQ(again.GetNumWeaponsUnlocked(), 2);
}

TEST_F(WeaponLadderTest, UpgradesPurchasesAndTheRecentlyUnlockedList) {
    writeWeapons({{0}, {-1, false, "w1"}, {-1, true, "", "gp.crossbow"}});
    script_unlockManager& u = start();
    EXPECT_TRUE(u.CheckFirstWeaponUnlock()) << "no step taken yet";
    EXPECT_EQ(owned(u), "x..");
    // Seeds w1 with 1 before any purchase. Newly granted weapons enter the list with 3, so the
    // final check can tell an untouched entry from a rewritten one.
    PlayerProfile::SetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST,
                              std::make_shared<ProfileIntDict>(ProfileIntDict{{1, 1}}));
    u.WeaponBought(2, Source::Purchase_Unlock);
    EXPECT_EQ(owned(u), "xx.");
    EXPECT_FALSE(u.IsWeaponAvailable(1)) << "superseded by its owned upgrade";
    EXPECT_TRUE(u.IsWeaponUnlocked(1));
    EXPECT_EQ(u.GetWeaponOverride(1, false), 2);
    EXPECT_TRUE(u.IsWeaponAvailable(2));

    EXPECT_FALSE(u.UnlockPremiumWeapon("gp.unknown"));
    EXPECT_FALSE(u.UnlockPremiumWeapon(""));
    EXPECT_EQ(owned(u), "xx.");
    EXPECT_TRUE(u.UnlockPremiumWeapon("gp.crossbow"));
    EXPECT_EQ(owned(u), "xxx");
    const auto recent = PlayerProfile::GetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST);
    ASSERT_TRUE(recent);
    EXPECT_EQ(*recent, (ProfileIntDict{{1, 1}, {2, 3}, {3, 3}}));  // w1 keeps its count
}

TEST_F(WeaponLadderTest, TheUpsellOffersLockedPremiumFirstThenLockedThenOwned) {
    writeWeapons({{0}, {2}, {-1, true}, {-1, true}});
    script_unlockManager& u = start();
    struct Case {
        const char* owned;  // rows 1..4
        std::set<int> offers;
    };
    const Case cases[] = {
        {"....", {3, 4}},
        {"..xx", {1, 2}},
        {"xx..", {3, 4}},
        {"xxxx", {3, 4}},  // all owned: premium first; the empty hand only after them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owned);
        // Sets the flags in memory directly, so each case replaces the ownership left by the one
        // before.
        for (int i = 1; i <= 4; ++i)
            u.weaponUnlockData[std::size_t(i)].weaponUnlocked = c.owned[i - 1] == 'x';
        std::set<int> seen;
        // The offer varies between calls, so it is drawn repeatedly. The set comparison fails both
        // on an unexpected weapon and on an expected one that never turns up.
        for (int k = 0; k < 60; ++k) {
            u.GenerateUpsellWeapon();
            seen.insert(u.GetUpsellWeapon());
        }
        EXPECT_EQ(seen, c.offers);
    }
}

TEST_F(WeaponLadderTest, AnOlderSaveWithOnlyTheStepCountKeepsItsLadderWeapons) {
    writeWeapons({{0}, {2}, {-1, true}, {4}});
    PlayerProfile::SetInt(Id::NUM_WEAPONS_UNLOCKED, 2);
    // The planted count has to reach the device, because start() restarts and would lose a value
    // held only in memory.
    PlayerProfile::SaveToDevice();
    script_unlockManager& u = start();
    EXPECT_EQ(owned(u), "xx..");
    EXPECT_EQ(u.GetNumWeaponsUnlocked(), 2);
    u.SaveWeaponUnlocks();
    EXPECT_EQ(PlayerProfile::GetIntUnsafe("w2unlocked"), 1);
    // Once a weapon key exists the keys alone decide.
    PlayerProfile::SetIntUnsafe("w2unlocked", 0);
    // The saved step count is still 2 and by itself would give w2 back; the stored 0 has to win
    // over it.
    PlayerProfile::SaveToDevice();
    EXPECT_EQ(owned(start()), "x...");
}

}  // namespace
}  // namespace hftest
