#include "progression/ResultsManager.h"

#include "engine/Engine.h"
#include "engine/StaticRegistry.h"
#include "progression/script_perkManager.h"
#include "progression/script_unlockManager.h"
#include "run/input/ControllerInputManager.h"

namespace {
engine::Ref<ResultsManager> s_results;
}

HF_STATIC_RESET(resultsFlow) {
    s_results.reset();
}

void ResultsManager::StartResultsFlow() {
    ControllerInputManager::SwitchInputMode(INPUT_MODE::MENU);
    ControllerInputManager::AllowInputProcessing(true);
    if (script_perkManager* perks = script_perkManager::instance()) perks->AwardTokens();
    if (script_unlockManager* unlocks = script_unlockManager::instance()) unlocks->CheckFirstWeaponUnlock();
    ++flowsStarted;
}

ResultsManager* ResultsSelector::Results() {
    if (!s_results) s_results = &engine::GameObject::create("ResultsFlow").addComponent<ResultsManager>();
    return s_results.get();
}

bool ResultsSelector::IsResultsActive() {
    const ResultsManager* r = engine::Engine::current().findObjectOfType<ResultsManager>();
    return r && r->slotShowing;
}
