#pragma once
// The progression managers as the app root holds them, or their own instance where no app root
// holds one (a run scene loaded alone, tests).
#include "core/Hollowfield.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"

namespace hf::progression {

inline script_microgoalManager* missions() {
    Hollowfield* root = Hollowfield::Instance();
    if (root && root->microgoalManager) return root->microgoalManager.get();
    return script_microgoalManager::instance();
}

inline script_unlockManager* unlocks() {
    Hollowfield* root = Hollowfield::Instance();
    if (root && root->unlockManager) return root->unlockManager.get();
    return script_unlockManager::instance();
}

inline script_perkManager* perks() {
    Hollowfield* root = Hollowfield::Instance();
    if (root && root->perkManager) return root->perkManager.get();
    return script_perkManager::instance();
}

inline DailyChallengeManager* challenges() {
    Hollowfield* root = Hollowfield::Instance();
    if (root && root->dailyChallengeManager) return root->dailyChallengeManager.get();
    return DailyChallengeManager::instance();
}

}  // namespace hf::progression
