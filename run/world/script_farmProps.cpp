/*
 * Puts large props ahead of the player one by one as the run's distance grows. start() creates
 * them on fast devices, and update() checks the next distance and has SpawnProp() move the
 * matching prop into place. propCount indexes both the distance list and the pool, and this code
 * only raises it, so each prop is placed at most once.
 */
#include "run/world/script_farmProps.h"

#include <cmath>

#include "core/Hollowfield.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/script_perkManager.h"
#include "run/script_moveAction.h"

namespace {
constexpr const char* kFarmTemplates[] = {"FarmProps/pickup_truck", "FarmProps/tractor",
                                          "FarmProps/windmill"};
constexpr float kHoldSeconds = 30.0f;
constexpr float kAheadOfPoint = 500.0f;
}  // namespace

void script_farmProps::start() {
    if (cameraMove) moveActionScript = cameraMove->getComponent<script_moveAction>();
    if (!debugTurnOffProps) LoadFarmProps(Hollowfield::deviceFast);
}

void script_farmProps::LoadFarmProps(bool highDetail) {
    if (!highDetail) return;
    // Grows a short pool to the number of templates but never shrinks a longer one.
    if (propPool.size() < 3) propPool.resize(3);
    auto& e = engine::Engine::current();
    for (std::size_t i = 0; i < 3; ++i) propPool[i] = e.instantiate(kFarmTemplates[i]);
    for (auto& p : propPool)
        if (p && parentForSyncables) p->transform().setParent(&parentForSyncables->transform());
}

void script_farmProps::update() {
    if (script_moveAction::gameGoing() && Hollowfield::deviceFast && !debugTurnOffProps)
        CheckPropSpawnDistances();
    // The hold runs down outside the check above, so it also passes while the run is stopped.
    if (recentlySpawned) {
        cooldown -= engine::Time::deltaTime();
        if (cooldown <= 0) recentlySpawned = false;
    }
}

void script_farmProps::CheckPropSpawnDistances() {
    // Tested first because propCount is used as an index just below.
    if (propCount >= int(UniquePropSpawnDistances.size()) || !moveActionScript) return;
    if (moveActionScript->distanceCount > float(UniquePropSpawnDistances[std::size_t(propCount)]) &&
        canSpawnProps && !recentlySpawned)
        SpawnProp();
}

void script_farmProps::SpawnProp() {
    cooldown = kHoldSeconds;
    recentlySpawned = true;
    const float offsetX = engine::Random::range(-horizontalSpawnRange, horizontalSpawnRange);
    float headStart = 0;
    if (Hollowfield* root = Hollowfield::Instance()) {
        if (PerkBoostManager* boosts = root->GetPerkBoostManager()) {
            // The first match wins: with both perks boosted the head start is 500.
            if (boosts->IsPerkBoostedThisRun(script_perkManager::PERK::SKIP_AHEAD))
                headStart = 500;
            else if (boosts->IsPerkBoostedThisRun(script_perkManager::PERK::HEADSTART750))
                headStart = 750;
        }
    }
    const std::size_t index = std::size_t(propCount);
    if (index < propPool.size() && propPool[index] && cameraMove) {
        const engine::Vec3 rig = cameraMove->transform().position();
        // With the rig at z 100, a depthSpawnRange of 200 and a head start of 750, the prop lands
        // at z 1550.
        propPool[index]->transform().setPosition(
            {rig.x + offsetX, 0.0f, rig.z + depthSpawnRange + headStart + kAheadOfPoint});
    }
    // Counts even when no prop was moved, so an empty slot uses up its distance.
    ++propCount;
}

// Compares depth only, whatever the sideways offset; a prop exactly bufferDistance away does not
// block.
bool script_farmProps::CanSpawnHere(float zDist) const {
    if (debugTurnOffProps || !Hollowfield::deviceFast) return true;
    for (const auto& p : propPool)
        if (p && std::fabs(p->transform().position().z - zDist) < bufferDistance) return false;
    return true;
}
