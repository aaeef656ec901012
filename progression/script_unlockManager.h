#pragma once
// The unlock registry for weapons. This first form knows only whether each weapon row is
// unlocked (rows 1..NUM_WEAPONS_UNLOCKED of the profile); it unlocks weapon 1 when the first
// run's results are played, which stands in for the mission ladder's first step.
#include <array>
#include <vector>

#include "engine/Object.h"

class script_unlockManager : public engine::Behaviour {
    HF_BEHAVIOUR(script_unlockManager, engine::Behaviour)

    struct WeaponUnlockData {
        bool unlocked = false;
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
    // Unlocks weapon 1 once a play-through is counted; true when it did so now.
    bool CheckFirstWeaponUnlock();
    void Reset();

    int weaponCount = 8;  // rows of the weapon table, the built-in row 0 included
    std::vector<WeaponUnlockData> weaponUnlockData;

  private:
    static inline engine::Ref<script_unlockManager> s_instance;
};
