/*
 * Freezes the run behind the pause menu and puts the HUD back afterwards. Pausing sets the paused
 * flag, takes the touch controls away, brings in the menu panel and ends by handing controller
 * input to the menu. Coming back repairs only the HUD's displays and returns input to gameplay,
 * since the pause menu clears the paused flag itself.
 */
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "run/input/ControllerInputManager.h"
#include "run/input/TouchControls2.h"
#include "run/script_gameGUI.h"
#include "ui/hud/HUDDigits.h"
#include "ui/hud/InGamePopupManager.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/hud/script_pauseMenu.h"
#include "ui/popups/script_popupManager.h"

void script_HUDMenu::Pause(bool ignoreActivePopup) {
    if (!ignoreActivePopup && script_popupManager::PopupsActive()) {
        engine::Log::info("[Facebook] Popups are active cannot pause.");
        return;
    }
    script_gameGUI::SetPaused(true, script_gameGUI::PauseKind::Menu);
    if (TouchControls2* controls = TouchControls2::GetInstance()) controls->Disable();
    freezeDistanceAnimations();
    pausedAtFrame_ = engine::Time::frameCount();
    if (engine::SpritePanelManager* panels = panelManager()) panels->BringIn("PauseMenu");
    // Init notes the current frame, so the Escape press that opened the menu is not taken by the
    // menu's update as a resume.
    if (pauseMenu) pauseMenu->Init();
    ControllerInputManager::SwitchInputMode(INPUT_MODE::MENU);
    ControllerInputManager::OnEnteringPauseMenu();
}

void script_HUDMenu::UnPause() {
    if (inGamePopupMgr) inGamePopupMgr->DeactivateAllPopups();
    if (ammoMeter) ammoMeter->Refresh();
    if (currentType == "NONE") {
        if (weaponIcon) weaponIcon->gameObject().setActive(false);
        if (ammoEmpty) ammoEmpty->Hide(true);
    }
    if (ammoFlashing) AmmoWarning();
    // Only the counter that does not belong to the mode is hidden; nothing is switched on here.
    if (mode == Hollowfield::GAME_MODE::MASSACRE) {
        if (distanceCounter) distanceCounter->setActive(false);
        if (distanceHighlight) distanceHighlight->setActive(false);
    } else if (killCounter) {
        killCounter->setActive(false);
    }
    pausedAtFrame_ = engine::Time::frameCount();
    ControllerInputManager::SwitchInputMode(INPUT_MODE::GAMEPLAY);
    ControllerInputManager::OnExitingPauseMenu();
}
