// Progression's part of the app root: its managers, the leaderboards, the progress reset, the
// first-run check and the perk boosts.
#include "backend/BackendHooks.h"
#include "core/Hollowfield.h"
#include "core/app/Hooks.h"
#include "core/app/Managers.h"
#include "engine/Engine.h"
#include "progression/boards/LeaderboardManager.h"
#include "progression/boards/SocialManager.h"
#include "progression/boards/script_achievements.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"

namespace hf::progression {
namespace {
using namespace hf::core;

// Puts the managers on the root's own game object and registers each with the root, which is how
// manager<T>(root) finds it afterwards.
void addManagers(Hollowfield& root) {
    engine::GameObject& go = root.gameObject();
    addManager(root, go.addComponent<script_perkManager>());
    addManager(root, go.addComponent<script_achievements>());
    // Looks the component up through the root and uses the result unchecked, so it has to follow
    // the registration above. The leaderboard rows further down depend on the same order.
    manager<script_achievements>(root)->achievements = defaultAchievementRows();
    addManager(root, go.addComponent<script_unlockManager>());
    addManager(root, go.addComponent<script_microgoalManager>());
    addManager(root, go.addComponent<SocialManager>());
    manager<SocialManager>(root)->leaderboards.leaderBoardEntries = defaultLeaderboardRows();
    addManager(root, go.addComponent<DailyChallengeManager>());
}

void addLeaderboards(Hollowfield& root) {
    addManager(root, root.gameObject().addComponent<LeaderboardManager>());
}

// Resets missions and unlocks only; perks, achievements, boards and the daily challenge keep their
// state here. A manager the root doesn't hold is skipped.
void resetProgress(Hollowfield& root) {
    if (manager<script_microgoalManager>(root)) manager<script_microgoalManager>(root)->Reset();
    if (manager<script_unlockManager>(root)) manager<script_unlockManager>(root)->Reset();
}

// False also when the root has no unlock manager, so a caller can't tell that case from a locked
// weapon.
bool firstWeaponUnlocked(const Hollowfield& root) {
    return manager<script_unlockManager>(root) && manager<script_unlockManager>(root)->IsWeaponUnlocked(1);
}

// Receives no root, so it uses the lookup without an argument and does nothing when that finds no
// manager.
void unlockFreeZombiePack() {
    if (script_unlockManager* unlocks = manager<script_unlockManager>()) unlocks->UnlockFreeZombiePack();
}

}  // namespace

// Connects the functions above to the hook points of the core and, for the zombie pack, of the
// backend, so those callers need no progression headers.
HF_INSTALL_HOOKS(progression) {
    hooks::addProgressionManagers.install(&addManagers);
    hooks::addLeaderboards.install(&addLeaderboards);
    hooks::resetProgress.install(&resetProgress);
    hooks::firstWeaponUnlocked.install(&firstWeaponUnlocked);
    hf::backend::hooks::unlockFreeZombiePack.install(&unlockFreeZombiePack);
}
}  // namespace hf::progression
