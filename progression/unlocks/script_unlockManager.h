#pragma once
// The unlock registry. Weapons: one entry per weapon-table row saying whether it is owned, its
// coin prices, the mission level from which the ladder reaches it, whether it is sold for real
// money, which older weapon it upgrades and the product ids that unlock it. The ladder unlocks one
// weapon per step; coin and real-money purchases and upgrade links unlock the rest. Modes: the
// stored unlock state of each game mode.
// Modes unlock by mission level (or while today's challenge lends them), dogs by purchase, the
// dog pack or completed daily challenges, and the free zombie pack once after a social login.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameMode.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Enum.h"
#include "engine/Object.h"

class CompanionRow;
class WeaponRow;

class script_unlockManager : public engine::Behaviour {
    HF_BEHAVIOUR(script_unlockManager, engine::Behaviour)

    HF_NESTED_ENUM(WeaponUnlockSource, int, Gameplay_Unlock, Purchase_Unlock, Fast_Purchase_Unlock,
                   All_Weapons_Unlock, Debug_Unlock)

    struct WeaponStats {
        int range = 0;
        int rateOfFire = 0;
        int capacity = 0;
    };
    struct WeaponUnlockData {
        std::string ID;
        std::string weaponName = "none";
        bool weaponUnlocked = false;
        int weaponCost = 0;
        int discountCost = 0;
        int weaponMissionLevels = 0;  // -1: not on the ladder
        bool isPremium = false;
        int weaponOverrides = -1;  // the weapon this one upgrades, or -1
        WeaponStats weaponStats;
        std::vector<std::string> tokenIDs;
    };

    static script_unlockManager* instance() { return s_instance.get(); }
    // Mode unlock index of each game mode (classic, hardcore, massacre, pitch black).
    static constexpr std::array<int, 4> modeIndices{0, 2, 1, 3};
    // The fixed premium weapons.
    static constexpr int kGrenadeLauncher = 10, kCrossbow = 11, kTwins = 12, kConcreteCutter = 13,
                         kMagnumV2 = 14, kAssaultRifleV2 = 15;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void Reset();
    void LoadUnlockData();
    void LoadWeaponUnlocks();
    void SaveWeaponUnlocks();

    // One step of the mission ladder: at most one weapon, the first still locked.
    void CheckWeaponUnlocks();
    // True while no ladder step has been taken (after trying one now).
    bool CheckFirstWeaponUnlock();
    void WeaponBought(int weaponID, WeaponUnlockSource source);
    bool UnlockPremiumWeapon(const std::string& purchaseID);
    void UnlockPremiumWeapon(int index);
    void UnlockGrenadeLauncher() { UnlockPremiumWeapon(kGrenadeLauncher); }
    void UnlockCrossbow() { UnlockPremiumWeapon(kCrossbow); }
    void UnlockTwins() { UnlockPremiumWeapon(kTwins); }
    void UnlockConcreteCutter() { UnlockPremiumWeapon(kConcreteCutter); }
    void UnlockMagnumV2() { UnlockPremiumWeapon(kMagnumV2); }
    void UnlockAssaultRifleV2() { UnlockPremiumWeapon(kAssaultRifleV2); }
    // Locked premium first, then locked, owned premium, owned; uniformly within the list.
    void GenerateUpsellWeapon();
    void SetHardcoreWeaponSelection(std::vector<bool> selection) {
        hardcoreWeaponSelection = std::move(selection);
    }

    int GetRecentUnlockedWeapon() const { return unlockedWeapon; }
    int GetUpsellWeapon() const { return upsellWeapon; }
    int GetNumWeapons() const { return int(weaponUnlockData.size()); }
    int GetNumWeaponsUnlocked() const { return numWeaponsUnlocked; }
    int GetNextLockedWeapon() const;
    bool AllMissionWeaponsUnlocked() const;
    bool AllCoinWeaponsUnlocked() const;
    bool AnyPremiumWeaponBought() const;
    // False past the table.
    bool IsWeaponUnlocked(int weaponID) const;
    // By weapon id; an unknown id is logged and false.
    bool IsWeaponUnlocked(const std::string& weaponID) const;
    bool IsWeaponPremium(int weapon) const;
    bool IsWeaponUnlockedByMissions(int weapon) const;
    bool IsWeaponAnUpgrade(int weapon) const;
    // The first upgrade of the weapon (an owned one unless includeLocked), or -1.
    int GetWeaponOverride(int weaponID, bool includeLocked) const;
    bool IsWeaponOverridden(int weaponID, bool includeLocked) const {
        return GetWeaponOverride(weaponID, includeLocked) != -1;
    }
    bool IsWeaponDownloaded(int weapon) const;
    bool IsWeaponDownloaded(const WeaponRow& row) const;
    // Owned, not superseded by an owned upgrade, and downloaded.
    bool IsWeaponAvailable(int weapon) const;
    bool IsWeaponInStore(int weapon) const;
    std::string GetWeaponID(int weapon) const;
    std::string GetInternalWeaponName(int weapon) const;
    std::string GetInternalWeaponName(const std::string& weaponID) const;
    std::string GetWeaponName(int weapon) const;
    std::string GetWeaponDescription(int weapon) const;
    int GetWeaponCost(int weaponIndex, bool discounted) const;
    bool CanAffordWeapon(int weaponIndex, bool discounted) const;
    bool CanAffordWeapon(const std::string& weaponName, bool discounted) const;
    int GetWeaponCapacity(int weapon) const;
    int GetWeaponRange(int weapon) const;
    int GetWeaponRateOfFire(int weapon) const;
    // Hardcore selection index (row position minus one); false without a selection.
    bool IsWeaponSelected(int position) const;
    int GetNumWeaponsSelected() const;
    bool GetIsGrenadeLauncherUnlocked();
    int GetNextWeaponUnlockLevel() const;
    int MissionOfNextUnlock() const { return GetNextWeaponUnlockLevel(); }
    int MissionsToNextUnlock() const;
    int GetPreviousWeaponsBought(int weaponIndex) const;
    int MissionToUnlock(int weaponIndex) const;
    int MissionsToUnlock(int weaponIndex) const;
    // ---- modes, by mode unlock index: 0 classic, 1 massacre, 2 hardcore, 3 pitch black
    // The GAME_MODE of a mode unlock index; CLASSIC for an index not in modeIndices.
    static hf::core::GAME_MODE GetModeByIndex(int index);
    // Stored as unlocked, or today's uncompleted challenge mode; false out of range (with a
    // warning in a development build).
    bool ModeUnlocked(int index) const;
    bool ModeUnlocked(hf::core::GAME_MODE mode) const;
    // The mode's mission level; -1 without thresholds or out of range.
    int GetMissionNumToUnlockMode(int index) const;
    int GetMissionNumToUnlockMode(hf::core::GAME_MODE mode) const;
    // Stores every mode whose threshold the mission level has reached (never clears one) and
    // saves the profile.
    void UpdateMissionUnlockStates();
    // The same when the mission level has reached a mode not yet stored, and only then saves:
    // run when a mission is completed and when the level is restored at start, so a mode
    // reached is unlocked whichever screens the player passes. True when one was new.
    bool CheckModeUnlocks();
    // Stores every mode as unlocked whatever the mission level (the developer menu) and saves.
    void UnlockAllModes();
    // The lowest mode whose threshold is the mission level exactly; -1 when none.
    int GetRecentModeUnlocked() const;
    // The lowest mode whose threshold is above the mission level; -1 when none.
    int GetNextModeUnlock() const;
    int GetNextModeUnlockLevel() const;

    // ---- dogs
    // Among the daily-challenge dogs not owned, the one needing the fewest completed challenges
    // (the later row on ties); null when none is left.
    const CompanionRow* GetNextDailyChallengeDogUnlock() const;
    bool NewDCDogToUnlock(const CompanionRow& data) const;
    bool NewDCDogToUnlock() const;
    // The next daily-challenge dog's count; -1 when none.
    int TrialsToUnlockDog() const;
    // Grants the next daily-challenge dog when it is earned; at most one per call.
    void CheckDailyChallengeUnlocks();
    // The profile holds 1 (owned) or 2 (owned and chosen) under the key.
    bool IsDogUnlocked(std::string_view cloudId) const;
    // Grants the dog row with that ID; nothing for an unknown id.
    void UnlockDog(std::string_view id);
    void UnlockDog(const CompanionRow* data);
    // A dog bought on its own: the dog selected so far is only owned, this one owned and selected.
    void BuyAndSelectDog(const CompanionRow& data);
    // Stores 1 under the key unless it already holds a value other than 0; marks new dog content
    // when the dog belongs to a rare set.
    void SetDogPackOwned(std::string_view id);
    void SetDogPackOwned(PlayerProfile::CloudId id);
    void UnlockDogPack();
    // The store's dog states: 0 not owned, 1 owned, 2 owned and chosen.
    void SetDogPackState(std::string_view cloudId, int state);

    // ---- zombie packs
    // The store's zombie pack states under the pack's key: 0 not owned, 1 owned, 2 equipped.
    void SetZombiePackState(PlayerProfile::CloudId key, int state);
    static constexpr std::string_view kFreeZombiePack = "WW2";
    // Grants the free zombie pack once: the open store downloads it, or a message tells the
    // player it waits in the armory.
    void UnlockFreeZombiePack();

    std::vector<WeaponUnlockData> weaponUnlockData;
    bool isGrenadeLauncherUnlocked = false;
    int unlockedWeapon = -1;
    std::vector<bool> hardcoreWeaponSelection;  // the hardcore loadout by selection index
    int numWeaponsUnlocked = 0;
    int totalWeapons = 0;
    int upsellWeapon = 0;
    // By mode unlock index, 1 = unlocked; classic always is.
    std::array<int, 4> modeUnlockStates{1, 0, 0, 0};
    // Mission level at which each mode unlocks, by mode unlock index.
    std::vector<int> modeUnlocks{0, 5, 8, 12};

  private:
    const WeaponUnlockData* Entry(int weapon) const;
    void MarkRecentlyUnlocked(int weapon);
    void SendUnlockWeaponApsalarEvent(int weaponID, WeaponUnlockSource source);
    void LoadModeUnlocks();
    // The mode states to the run statistics (in the run scene) or straight to the profile.
    void SaveModeUnlockStates();
    // Sets the states of the modes the mission level has reached; true when one was not set.
    bool RecordReachedModes();
    int CurrentMissionLevel() const;

    std::uint64_t reloader_ = 0;
    static inline engine::Ref<script_unlockManager> s_instance;
};
