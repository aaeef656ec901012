/*
 * Moves controller input between the run and the pause menu; on the way in it also pauses through
 * script_gameGUI and switches the touch controls off.
 */
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "run/input/ControllerInputManager.h"
#include "run/input/TouchControls2.h"
#include "run/script_gameGUI.h"
#include "ui/script_HUDMenu.h"
#include "ui/script_popupManager.h"

void script_HUDMenu::Pause(bool ignorePopups) {
    // The refusal comes before any change, so a refused call leaves time, touch controls, input
    // mode and the pauses count as they were.
    if (!ignorePopups && script_popupManager::PopupsActive()) {
        engine::Log::info("[Facebook] Popups are active cannot pause.");
        return;
    }
    script_gameGUI::SetPaused(true, script_gameGUI::PauseKind::Menu);
    if (TouchControls2* controls = TouchControls2::GetInstance()) controls->Disable();
    ++pauses;
    ControllerInputManager::SwitchInputMode(INPUT_MODE::MENU);
    ControllerInputManager::OnEnteringPauseMenu();
}

void script_HUDMenu::UnPause() {
    ++unpauses;
    ControllerInputManager::SwitchInputMode(INPUT_MODE::GAMEPLAY);
    ControllerInputManager::OnExitingPauseMenu();
}
