/*
 * Operates the leaderboard screen for playback and supplies the extra text of the printed steps.
 * advanceLeaderboardScreen stores the board's description in s_lastBoard as it leaves the screen,
 * and describeLeaderboardStep later takes it out, so it must be called after the screen was left.
 */
#include "progression/ResultsReport.h"

#include <utility>

#include "core/Hollowfield.h"
#include "engine/Physics.h"
#include "engine/StaticRegistry.h"
#include "progression/LeaderBoardMenu.h"
#include "progression/ResultsManager.h"
#include "progression/script_achievements.h"

namespace hf::progression {
namespace {
LeaderBoardMenu* screenOf(ResultsManager& flow) {
    return flow.transform().getComponentInChildren<LeaderBoardMenu>(true);
}

// The last list the screen was left with, until it is printed.
std::string s_lastBoard;
}  // namespace

// Drops a description that was stored but never printed, so it cannot turn up on a later flow's
// leaderboard line.
HF_STATIC_RESET(resultsReportBoard) {
    s_lastBoard.clear();
}

// Meant to be called every frame: it returns false until all conditions hold. A missing input
// manager, button or collider does not block the press; only a disabled collider does.
bool advanceLeaderboardScreen(ResultsManager& flow) {
    ResultsSlot* slot = flow.CurrentSlot();
    if (!slot || slot->currentTask != ResultsKind::LEADERBOARDS) return false;
    LeaderBoardMenu* menu = screenOf(flow);
    if (!menu || !menu->gameObject().activeInHierarchy() || !menu->populator) return false;
    LeaderBoardPopulator& list = *menu->populator;
    if (!list.listComplete) return false;
    // Next takes touches once the screen's state machine switched its buttons on.
    if (menu->inputManager && !menu->inputManager->rowData.empty() &&
        !menu->inputManager->rowData[0].buttons.empty())
        if (engine::UIButton* next = menu->inputManager->rowData[0].buttons[0].button.get())
            if (auto* collider = next->getComponent<engine::Collider>(); collider && !collider->enabled())
                return false;
    const int placement = list.PlayerPlacement();
    // Stored before Next is pressed, so the text describes the list still on show. A placement of
    // 0 or less is written as "-".
    s_lastBoard = ", leaderboard " + engine::name(LeaderBoardPopulator::state) + " rank " +
                  (placement > 0 ? std::to_string(placement) : std::string("-"));
    menu->OnNextClicked();
    return true;
}

std::string describeLeaderboardStep() {
    return std::exchange(s_lastBoard, std::string());
}

std::string describeUnlockedAchievements() {
    script_achievements* checker = script_achievements::instance();
    if (!checker) return {};
    std::string out;
    // Taking the list empties the text's source, so an unlock is named on one step only. Ids a and
    // b, with b unsent, give "a, b (not sent: signed out)".
    for (const auto& u : checker->TakeUnlocked())
        out += (out.empty() ? "" : ", ") + u.id + (u.sent ? "" : " (not sent: signed out)");
    return out.empty() ? out : ", achievements unlocked: " + out;
}

}  // namespace hf::progression
