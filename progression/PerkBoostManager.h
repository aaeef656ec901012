#pragma once
// Timed perk boosts and the boost snapshot of the current run.
#include <array>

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

    bool hasSnapshot = false;
    std::array<bool, script_perkManager::kPerkCount> boostedThisRun{};
    float boostedStartingDistanceBonus = 1000.0f;
    float ammoMultiplier = 1.5f, boostedAmmoMultiplier = 2.0f;
    float dropMultiplier = 1.5f, boostedDropMultiplier = 2.0f;
};
