#pragma once
// The unlock registry. Weapons: this first form knows only whether each weapon row is
// unlocked (rows 1..NUM_WEAPONS_UNLOCKED of the profile); it unlocks weapon 1 when the first
// run's results are played, which stands in for the mission ladder's first step.
// Modes unlock by mission level (or while today's challenge lends them), dogs by purchase, the
// dog pack or completed daily challenges, and the free zombie pack once after a social login.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Object.h"

class CompanionRow;

class script_unlockManager : public engine::Behaviour {
    HF_BEHAVIOUR(script_unlockManager, engine::Behaviour)

    struct WeaponUnlockData {
        bool unlocked = false;
        std::vector<int> upgrades;  // weapon rows that replace this one once unlocked
    };

    static script_unlockManager* instance() { return s_instance.get(); }
    // Mode unlock index of each game mode (classic, hardcore, massacre, pitch black).
    static constexpr std::array<int, 4> modeIndices{0, 2, 1, 3};

    void awake() override;
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    // False past the table.
    bool IsWeaponUnlocked(int weapon) const;
    // By weapon id; an unknown id is logged and false.
    bool IsWeaponUnlocked(const std::string& weaponId) const;
    // Unlocked and without an unlocked upgrade (every weapon counts as downloaded).
    bool IsWeaponAvailable(int weapon) const;
    // Whether the weapon's content is present: every row of the table while the downloadable
    // pack is off (the content source's IsDownloaded).
    bool IsWeaponDownloaded(int weapon) const;
    // Whether an upgrade of the weapon exists (an unlocked one unless locked ones count).
    bool IsWeaponOverridden(int weapon, bool includeLocked) const {
        return GetWeaponOverride(weapon, includeLocked) >= 0;
    }
    // The first such upgrade, or -1.
    int GetWeaponOverride(int weapon, bool includeLocked) const;
    // Position in the hardcore loadout; false when no selection exists.
    bool IsWeaponSelected(int position) const;
    // The weapon table id of that row ("" past the table).
    std::string GetWeaponID(int weapon) const;
    // No weapon prices are known yet, so only premium weapons would count; none is affordable.
    bool CanAffordWeapon(int weapon, bool discount) const;
    // ---- modes, by mode unlock index: 0 classic, 1 massacre, 2 hardcore, 3 pitch black
    // The GAME_MODE of a mode unlock index; CLASSIC for an index not in modeIndices.
    static Hollowfield::GAME_MODE GetModeByIndex(int index);
    // Stored as unlocked, or today's uncompleted challenge mode; false out of range (with a
    // warning in a development build).
    bool ModeUnlocked(int index) const;
    bool ModeUnlocked(Hollowfield::GAME_MODE mode) const;
    // The mode's mission level; -1 without thresholds or out of range.
    int GetMissionNumToUnlockMode(int index) const;
    int GetMissionNumToUnlockMode(Hollowfield::GAME_MODE mode) const;
    // Stores every mode whose threshold the mission level has reached (never clears one) and
    // saves the profile.
    void UpdateMissionUnlockStates();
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
    // Stores 1 under the key unless it already holds a value other than 0; marks new dog content
    // when the dog belongs to a rare set.
    void SetDogPackOwned(std::string_view id);
    void SetDogPackOwned(PlayerProfile::CloudId id);
    void UnlockDogPack();

    // ---- zombie packs
    static constexpr std::string_view kFreeZombiePack = "WW2";
    // Grants the free zombie pack once: the open store downloads it, or a message tells the
    // player it waits in the armory.
    void UnlockFreeZombiePack();
    // Unlocks weapon 1 once a play-through is counted; true when it did so now.
    bool CheckFirstWeaponUnlock();
    void Reset();

    int weaponCount = 0;  // rows of the weapon table, the built-in row 0 included (set by Reset)
    std::vector<WeaponUnlockData> weaponUnlockData;
    std::vector<bool> hardcoreSelection;  // the hardcore loadout, by position
    // By mode unlock index, 1 = unlocked; classic always is.
    std::array<int, 4> modeUnlockStates{1, 0, 0, 0};
    // Mission level at which each mode unlocks, by mode unlock index.
    std::vector<int> modeUnlocks{0, 5, 8, 12};
    int upsellWeapon = 0;  // the weapon the social offer presents

  private:
    static inline engine::Ref<script_unlockManager> s_instance;
};
