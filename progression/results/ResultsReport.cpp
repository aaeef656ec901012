/*
 * Drains the achievement checker into printable lines and presses Next on the leaderboard screen
 * for a run without a player. Both functions are meant to be called repeatedly: with nothing to
 * report or press they return an empty list or false.
 */
#include "progression/results/ResultsReport.h"

#include "engine/Physics.h"
#include "progression/boards/script_achievements.h"
#include "progression/results/LeaderBoardMenu.h"
#include "progression/results/ResultsManager.h"

namespace hf::progression {

std::vector<std::string> unlockedAchievements() {
    std::vector<std::string> out;
    script_achievements* checker = script_achievements::instance();
    if (!checker) return out;
    for (const auto& u : checker->TakeUnlocked())
        out.push_back(u.id + (u.sent ? "" : " (not sent: signed out)"));
    return out;
}

bool advanceLeaderboardScreen(ResultsManager& flow) {
    ResultsSlot* slot = flow.CurrentSlot();
    if (!slot || slot->currentTask != ResultsKind::LEADERBOARDS) return false;
    // The search includes inactive objects, so the check below has to reject a menu that is not
    // showing yet.
    LeaderBoardMenu* menu = flow.transform().getComponentInChildren<LeaderBoardMenu>(true);
    if (!menu || !menu->gameObject().activeInHierarchy() || !menu->populator) return false;
    if (!menu->populator->listComplete) return false;
    // Next takes touches once the screen's state machine switched its buttons on.
    if (menu->inputManager && !menu->inputManager->rowData.empty() &&
        !menu->inputManager->rowData[0].buttons.empty())
        if (engine::UIButton* next = menu->inputManager->rowData[0].buttons[0].button.get())
            if (auto* collider = next->getComponent<engine::Collider>(); collider && !collider->enabled())
                return false;
    // Only a collider that exists and is disabled holds the press back; a missing input manager,
    // row, button or collider does not.
    menu->OnNextClicked();
    return true;
}

}  // namespace hf::progression
