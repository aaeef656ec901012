/*
 * Brings the scene from the perks screen into a run, checking both prerequisites before it changes
 * anything. The restart comes ahead of the other steps, so that re-initialising components cannot
 * overwrite what those steps set.
 */
#include "run/RunStarter.h"

#include "core/Hollowfield.h"
#include "engagement/SocialUpsellManager.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "run/GameIntro.h"
#include "run/IntroSequence.h"
#include "run/input/ControllerInputManager.h"
#include "run/input/TouchControls2.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "run/script_restarter.h"
#include "ui/hud/script_HUDMenu.h"

bool RunStarter::StartRun() {
    script_moveAction* move = script_moveAction::Instance();
    script_restarter* registry = script_restarter::AppRegistry();
    if (!move || !registry) {
        engine::Log::error("[RunStarter] no run controller or restart registry: the run cannot start");
        return false;
    }
    registry->Restart();
    script_gameGUI::SetPaused(false, script_gameGUI::PauseKind::RunStart);
    if (TouchControls2* controls = TouchControls2::GetInstance()) controls->Enable();
    SocialUpsellManager::Instance().ResetWeapon();

    Hollowfield* root = Hollowfield::Instance();
    auto* intro = engine::Engine::current().findObjectOfType<IntroSequence>(true);
    // All four conditions must hold for the intro; if one fails, play starts at once, so a missing
    // intro set cannot block the run. The intro branch leaves the HUD and controller pausing alone
    // here.
    if (root && root->ShouldShowIntroSequence() && intro && move->introScript) {
        intro->Active();
        move->introScript->PlayGameIntroAudio();
        move->introScript->StartIntro();
    } else {
        move->StartGame();
        // The HUD is optional: without one the run still starts.
        if (move->HUDMenu) move->HUDMenu->Enable();
        if (ControllerInputManager::IsControllerConnected()) ControllerInputManager::AllowGamePausing(true);
    }
    engine::Input::setMultiTouchEnabled(true);
    ControllerInputManager::SwitchInputMode(INPUT_MODE::GAMEPLAY);
    return true;
}
