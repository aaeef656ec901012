/*
 * Gives each perk's value for the current run and applies the head-start rule. A head-start query
 * runs from IsHeadStartRunning through HeadStartDistance, which picks the mode's perk and checks
 * that it is active, to ValueOf and GetPerkValue. The boost state comes from the run's snapshot,
 * so without a snapshot every perk counts as unboosted.
 */
#include "progression/PerkBoostManager.h"

#include "core/Hollowfield.h"
#include "engine/Log.h"

namespace {
float startingDistance() {
    script_perkManager* perks = script_perkManager::instance();
    return perks ? perks->startingDistanceBonus : 0.0f;
}
}  // namespace

float PerkBoostManager::GetPerkValue(PERK p) const {
    const bool boosted = IsPerkBoostedThisRun(p);
    switch (p) {
        case PERK::SKIP_AHEAD:
            return boosted ? boostedStartingDistanceBonus : startingDistance();
        case PERK::HEADSTART750:
            return boosted ? 1500.0f : 750.0f;
        case PERK::AMMO_BOOST:
            return boosted ? boostedAmmoMultiplier : ammoMultiplier;
        case PERK::MORE_DROPS:
            return boosted ? boostedDropMultiplier : dropMultiplier;
        default:
            return UnboostedValue(p);
    }
}

// Usable without a manager instance, so it repeats the default multipliers as constants; a changed
// ammoMultiplier or dropMultiplier member does not reach it.
float PerkBoostManager::UnboostedValue(PERK p) {
    switch (p) {
        case PERK::SKIP_AHEAD:
            return startingDistance();
        case PERK::HEADSTART750:
            return 750.0f;
        case PERK::AMMO_BOOST:
        case PERK::MORE_DROPS:
            return 1.5f;
        default:
            engine::Log::warning("[PerkBoostManager] no value for perk " + engine::name(p));
            return 0.0f;
    }
}

float PerkBoostManager::ValueOf(PERK p) {
    if (Hollowfield* root = Hollowfield::Instance())
        if (PerkBoostManager* m = root->GetPerkBoostManager()) return m->GetPerkValue(p);
    return UnboostedValue(p);
}

PerkBoostManager::PERK PerkBoostManager::HeadStartPerk(Hollowfield::GAME_MODE mode) {
    return mode == Hollowfield::GAME_MODE::PITCHBLACK ? PERK::HEADSTART750 : PERK::SKIP_AHEAD;
}

// The negative result marks an inactive perk, so an active perk worth 0 still counts as a head
// start.
float PerkBoostManager::HeadStartDistance(Hollowfield::GAME_MODE mode) {
    const PERK p = HeadStartPerk(mode);
    script_perkManager* perks = script_perkManager::instance();
    return perks && perks->IsPerkActive(p) ? ValueOf(p) : -1.0f;
}

float PerkBoostManager::HeadStartDistance() {
    const Hollowfield* root = Hollowfield::Instance();
    return HeadStartDistance(root ? root->GetMode() : Hollowfield::GAME_MODE::CLASSIC);
}

// The end is exclusive: with a value of 750, distance 749 is still inside the head start and 750
// is not.
bool PerkBoostManager::IsHeadStartRunning(float distance) {
    const float v = HeadStartDistance();
    return v >= 0.0f && distance < v;
}
