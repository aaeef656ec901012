// Progression's part of the app root: its managers, the leaderboards, the progress reset, the
// first-run check and the perk boosts.
#include "core/Hollowfield.h"
#include "core/app/Hooks.h"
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

void addManagers(Hollowfield& root) {
    engine::GameObject& go = root.gameObject();
    root.perkManager = &go.addComponent<script_perkManager>();
    root.achievements = &go.addComponent<script_achievements>();
    root.achievements->achievements = defaultAchievementRows();
    root.unlockManager = &go.addComponent<script_unlockManager>();
    root.microgoalManager = &go.addComponent<script_microgoalManager>();
    root.socialManager = &go.addComponent<SocialManager>();
    root.socialManager->leaderboards.leaderBoardEntries = defaultLeaderboardRows();
    root.dailyChallengeManager = &go.addComponent<DailyChallengeManager>();
}

void addLeaderboards(Hollowfield& root) {
    root.leaderboards = &root.gameObject().addComponent<LeaderboardManager>();
}

void resetProgress(Hollowfield& root) {
    if (root.microgoalManager) root.microgoalManager->Reset();
    if (root.unlockManager) root.unlockManager->Reset();
}

bool firstWeaponUnlocked(const Hollowfield& root) {
    return root.unlockManager && root.unlockManager->IsWeaponUnlocked(1);
}

PerkBoostManager* findPerkBoosts(engine::Ref<PerkBoostManager>& cache) {
    if (!cache) cache = engine::Engine::current().findObjectOfType<PerkBoostManager>(true);
    return cache.get();
}
}  // namespace

HF_INSTALL_HOOKS(progression) {
    hooks::addProgressionManagers.install(&addManagers);
    hooks::addLeaderboards.install(&addLeaderboards);
    hooks::resetProgress.install(&resetProgress);
    hooks::firstWeaponUnlocked.install(&firstWeaponUnlocked);
    hooks::findPerkBoosts.install(&findPerkBoosts);
}
}  // namespace hf::progression
