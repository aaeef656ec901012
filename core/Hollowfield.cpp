#include "core/Hollowfield.h"

#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/StaticRegistry.h"
#include "progression/PerkBoostManager.h"
#include "progression/script_unlockManager.h"

namespace {
engine::Ref<Hollowfield> s_instance;
}  // namespace

bool Hollowfield::deviceFast = true;

HF_STATIC_RESET(hollowfieldInstance) {
    s_instance.reset();
    Hollowfield::deviceFast = true;
}

Hollowfield* Hollowfield::Instance() {
    return s_instance.get();
}

void Hollowfield::awake() {
    if (!s_instance) s_instance = this;
}

void Hollowfield::PlaythroughFinished() {
    playthroughs = PlayerProfile::GetInt(PlayerProfile::CloudId::PLAYTHROUGHS) + 1;
    PlayerProfile::SetInt(PlayerProfile::CloudId::PLAYTHROUGHS, playthroughs);
}

bool Hollowfield::HasCompleteFirstGameRun() const {
    return playthroughs != 0 && unlockManager && unlockManager->IsWeaponUnlocked(1);
}

PerkBoostManager* Hollowfield::GetPerkBoostManager() {
    if (!perkBoostManager_)
        perkBoostManager_ = engine::Engine::current().findObjectOfType<PerkBoostManager>(true);
    return perkBoostManager_.get();
}
