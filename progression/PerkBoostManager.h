#pragma once
// Timed perk boosts and the boost snapshot of the current run.
#include <array>

#include "core/Hollowfield.h"
#include "engine/Object.h"
#include "progression/script_perkManager.h"

class PerkBoostManager : public engine::Behaviour {
    HF_BEHAVIOUR(PerkBoostManager, engine::Behaviour)
    using PERK = script_perkManager::PERK;

    float GetPerkValue(PERK p) const;
    bool IsPerkBoostedThisRun(PERK p) const { return hasSnapshot && boostedThisRun[std::size_t(p)]; }
    // The value through the app root's boost manager, or the unboosted value without one.
    static float ValueOf(PERK p);
    static float UnboostedValue(PERK p);

    // The one head-start rule of a run, for the run controller, the spawner, the dog and the
    // reward: a run in the pitch-black mode gets the long torch head start, every other mode
    // skip-ahead; the other perk gives no head start.
    static PERK HeadStartPerk(Hollowfield::GAME_MODE mode);
    // The head start's length in run distance, or -1 when the mode's perk is not active.
    static float HeadStartDistance(Hollowfield::GAME_MODE mode);
    static float HeadStartDistance();  // in the app root's mode
    // The perk's head start is active (whatever the distance).
    static bool HasHeadStart() { return HeadStartDistance() >= 0.0f; }
    // A head start is running at that run distance.
    static bool IsHeadStartRunning(float distance);

    bool hasSnapshot = false;
    std::array<bool, script_perkManager::kPerkCount> boostedThisRun{};
    float boostedStartingDistanceBonus = 1000.0f;
    float ammoMultiplier = 1.5f, boostedAmmoMultiplier = 2.0f;
    float dropMultiplier = 1.5f, boostedDropMultiplier = 2.0f;
};
