/*
 * Ties dog graves to waiting companions. A grave passes the chance test only while a dog can use
 * one, and placing it puts the pickup on the play field, halts the free dog there and links the
 * two.
 */
#include "run/world/DogGraveSpawner.h"

#include "core/Hollowfield.h"
#include "progression/perks/script_perkManager.h"
#include "run/script_bonusAction.h"
#include "weapons/dog/CompanionManager.h"

void DogGraveSpawner::Init() {
    script_propsSpawner::Init();
    canSpawnProps = true;
}

bool DogGraveSpawner::CheckSpawnChance(const PropInfo& prop) {
    CompanionManager* dogs = CompanionManager::Instance();
    // Tested before the base chance test, so that test is not run at all while no dog is waiting.
    if (!dogs || !dogs->CanSpawnDogGrave()) return false;
    return script_propsSpawner::CheckSpawnChance(prop);
}

void DogGraveSpawner::ResetScripts(engine::GameObject& prop, const engine::Vec3& pos) {
    auto* pickup = prop.getComponentInChildren<script_bonusAction>(true);
    if (!pickup) return;
    pickup->AddToPlayfield(pos);
    if (CompanionManager* dogs = CompanionManager::Instance())
        if (engine::GameObject* free = dogs->GetFreeCompanion())
            if (auto* dog = free->getComponent<script_companion>()) {
                dog->SetDogHaltOnGrave(prop);
                pickup->Companion = dog;
                Hollowfield* root = Hollowfield::Instance();
                script_perkManager* perks =
                    root && root->perkManager ? root->perkManager.get() : script_perkManager::instance();
                // The perk adds to the dog's own count: 2 jumps and a perk value of 1 give 3.
                if (perks) dog->numAttackJumps += perks->numOfBitesPerDog;
            }
    pickup->cameraToTrack = cameraMove;
}
