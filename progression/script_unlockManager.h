#pragma once
// The unlock registry for weapons. This first form knows only whether each weapon row is
// unlocked (rows 1..NUM_WEAPONS_UNLOCKED of the profile); it unlocks weapon 1 when the first
// run's results are played, which stands in for the mission ladder's first step.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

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
    // Whether the mode at that mode unlock index (0 classic, 1 massacre, 2 hardcore, 3 pitch black)
    // is owned or is today's uncompleted challenge mode; false out of range.
    bool ModeUnlocked(int index) const;
    // The dog of that cloud key is owned: the profile holds the key with 1 (owned) or 2 (owned
    // and chosen).
    bool IsDogUnlocked(std::string_view cloudId) const;
    // Unlocks weapon 1 once a play-through is counted; true when it did so now.
    bool CheckFirstWeaponUnlock();
    void Reset();

    int weaponCount = 0;  // rows of the weapon table, the built-in row 0 included (set by Reset)
    std::vector<WeaponUnlockData> weaponUnlockData;
    std::vector<bool> hardcoreSelection;  // the hardcore loadout, by position
    // By mode unlock index, 1 = unlocked; classic always is.
    std::array<int, 4> modeUnlockStates{1, 0, 0, 0};
    int upsellWeapon = 0;  // the weapon the social offer presents

  private:
    static inline engine::Ref<script_unlockManager> s_instance;
};
