// The game's answers to analytics: the run statistics, the mission level and mode unlocks, the
// backend user id, where the player is, and the popups' dismissal.
#include "engagement/analytics/AnalyticsHooks.h"

#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/results/ResultsManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "ui/popups/script_popupManager.h"

namespace hf::engagement {
namespace {
namespace ah = hf::analytics::hooks;

// Outside the run scene (the front end's hardcore loadout, the store) there is no statistics
// object; the saved statistics are what it would hold.
std::optional<ah::RunCounts> runCounts() {
    if (const script_trackables* t = script_trackables::GetInstance())
        return ah::RunCounts{t->timesFinished, t->timesStarted, t->bestDistance, t->totalTime};
    using Id = PlayerProfile::CloudId;
    if (!Hollowfield::Instance()) return std::nullopt;
    return ah::RunCounts{PlayerProfile::GetInt(Id::timesFinished), PlayerProfile::GetInt(Id::timesStarted),
                         PlayerProfile::GetInt(Id::bestDistance), PlayerProfile::GetInt(Id::totalTime)};
}

int missionLevel() {
    const script_microgoalManager* missions = hf::core::manager<script_microgoalManager>();
    return missions ? missions->microgoalLevel : 0;
}

bool modeUnlocked(int index) {
    const script_unlockManager* unlocks = hf::core::manager<script_unlockManager>();
    return unlocks && unlocks->ModeUnlocked(index);
}

std::optional<std::int64_t> backendUserId() {
    const Zentro* zentro = hf::core::manager<Zentro>();
    if (!zentro) return std::nullopt;
    return zentro->GetUserId();
}

engine::Event<>* popupDismissed(engine::GameObject& object) {
    script_popup* popup = object.getComponent<script_popup>();
    return popup ? &popup->onDismissed : nullptr;
}
}  // namespace

HF_INSTALL_HOOKS(analytics) {
    ah::runCounts.install(&runCounts);
    ah::missionLevel.install(&missionLevel);
    ah::modeUnlocked.install(&modeUnlocked);
    ah::backendUserId.install(&backendUserId);
    ah::runGoing.install(&script_moveAction::gameGoing);
    ah::resultsShowing.install(&ResultsSelector::IsResultsActive);
    ah::popupDismissed.install(&popupDismissed);
}
}  // namespace hf::engagement
