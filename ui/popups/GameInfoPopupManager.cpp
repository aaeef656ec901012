/*
 * Decides which tutorial a run may show and puts it on screen. The constructor ties task keys to
 * predicates, and a predicate that returns true claims the run. The movement and firing predicates
 * start a routine that waits out popupDelay, tells the HUD that a popup is coming and opens either
 * the connected controller's layout or the touch version. The touch branch of the movement routine
 * goes on to LaunchForceTouch, which waits for open popups to close and then requests the
 * pressure-touch introduction by its task key.
 */
#include "ui/popups/GameInfoPopupManager.h"

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "progression/modes/script_modesMenu.h"
#include "run/input/ForceTouchManager.h"
#include "run/script_trackables.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/popups/TutorialPopups.h"

using POPUPS = script_popupManager::POPUPS;

namespace {
constexpr int kTouchScheme = 1;
constexpr float kForceTouchDelay = 0.3f;

// A missing app root counts as a first run not yet finished, so the movement tutorial stays
// possible and the firing one is refused.
bool firstRunDone() {
    const Hollowfield* root = Hollowfield::Instance();
    return root && root->HasCompleteFirstGameRun();
}

script_popup* launch(POPUPS kind) {
    script_popupManager* popups = script_popupManager::Instance();
    return popups ? popups->LaunchPopup(kind, true) : nullptr;
}

void hudCovered() {
    if (script_HUDMenu* hud = script_HUDMenu::GetInstance()) hud->OnPopupShow();
}
}  // namespace

GameInfoPopupManager::GameInfoPopupManager() {
    launchDefinitions[POPUP_TYPES::CONTROLS_MOVEMENT] = [this] { return ControlMovementPopup(); };
    launchDefinitions[POPUP_TYPES::CONTROLS_FIRING] = [this] { return ControlFiringPopup(); };
    launchDefinitions[POPUP_TYPES::MODE_INFO] = [this] { return ModeInfoPopup(); };
    launchDefinitions[POPUP_TYPES::FORCE_TOUCH_INTRO] = [this] { return ForceTouchInfo(); };
    // Only a Moga Pocket of the Moga family reports its own layout; the Goji shows the Pro's.
    popupType = {{CONTROLLER_TYPE::MOGA_POCKET, POPUPS::MOGA_POCKET},
                 {CONTROLLER_TYPE::BLUE_GOJI, POPUPS::MOGA_PRO},
                 {CONTROLLER_TYPE::KEYBOARD, POPUPS::KEYBOARD_CONTROLS},
                 {CONTROLLER_TYPE::ODIE_CONTROLLER, POPUPS::ODIE_CONTROLS},
                 {CONTROLLER_TYPE::APPLEGAMECONTROLLER, POPUPS::ODIE_CONTROLS},
                 {CONTROLLER_TYPE::THUNDER, POPUPS::ODIE_CONTROLS},
                 {CONTROLLER_TYPE::SHIELD, POPUPS::ODIE_CONTROLS},
                 {CONTROLLER_TYPE::GENERIC_GAMEPAD, POPUPS::ODIE_CONTROLS}};
}

// Writes kind on success alone, so the caller must test the result before using it. THUNDER, for
// example, gives ODIE_CONTROLS, while NONE has no entry and returns false with kind untouched.
bool GameInfoPopupManager::MappedPopup(CONTROLLER_TYPE type, POPUPS& kind) const {
    const auto it = popupType.find(type);
    if (it == popupType.end()) return false;
    kind = it->second;
    return true;
}

bool GameInfoPopupManager::ControlMovementPopup() {
    if (firstRunDone()) return false;
    startRoutine(LaunchControlsPopup(), "LaunchControlsPopup");
    return true;
}

bool GameInfoPopupManager::ControlFiringPopup() {
    const script_trackables* stats = script_trackables::GetInstance();
    // One counted kill is enough to refuse the firing tutorial. Without the stats object there is
    // no count to judge by, so the run is left to another task.
    if (!firstRunDone() || !stats || stats->totalKills != 0) return false;
    startRoutine(LaunchFiringInfoPopup(), "LaunchFiringInfoPopup");
    return true;
}

bool GameInfoPopupManager::ModeInfoPopup() {
    const script_trackables* stats = script_trackables::GetInstance();
    return stats && !stats->HasPlayedMode();
}

bool GameInfoPopupManager::ForceTouchInfo() {
    ForceTouchManager* pressure = ForceTouchManager::Instance();
    // The introduction is about pressing the screen, so it needs a device that senses pressure, no
    // controller connected and touch as the chosen control method.
    if (!pressure || !pressure->DeviceHasForceTouchSupport() ||
        ControllerInputManager::IsControllerConnected() ||
        PlayerProfile::GetLocalInt(PlayerProfile::LocalId::CONTROL_METHOD) != kTouchScheme)
        return false;
    launch(POPUPS::FORCE_TOUCH_NUF);
    return true;
}

engine::Routine GameInfoPopupManager::LaunchControlsPopup() {
    // The event goes out before the wait here, whereas the firing routine sends its own after the
    // delay.
    FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 5);
    co_await engine::seconds(popupDelay);
    hudCovered();
    POPUPS kind = POPUPS::CONTROLS;
    // The controller is looked up after the wait, so one connected or removed during the delay
    // still decides which layout comes up.
    const bool connected = ControllerInputManager::IsControllerConnected();
    const CONTROLLER_TYPE type =
        connected ? ControllerInputManager::GetConnectedControllerType() : CONTROLLER_TYPE::NONE;
    // A connected controller without a layout in popupType is treated like no controller: the
    // player gets the touch controls, followed by the pressure-touch check.
    if (!connected || !MappedPopup(type, kind)) {
        if (auto* popup = dynamic_cast<InGameControlsPopup*>(launch(POPUPS::CONTROLS))) popup->Enable();
        co_await LaunchForceTouch();
    } else {
        if (auto* popup = dynamic_cast<InGameControlsPopup*>(launch(kind))) {
            popup->Enable();
            // The last argument separates the two tutorials that share these layouts: false here
            // for movement, true in LaunchFiringInfoPopup.
            popup->InitPopupForControllerType(type, false);
        }
        ControllerInputManager::AllowGamePausing(false);
    }
}

engine::Routine GameInfoPopupManager::LaunchFiringInfoPopup() {
    co_await engine::seconds(popupDelay);
    hudCovered();
    FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 17);
    POPUPS kind = POPUPS::SHOOTING;
    const bool connected = ControllerInputManager::IsControllerConnected();
    const CONTROLLER_TYPE type =
        connected ? ControllerInputManager::GetConnectedControllerType() : CONTROLLER_TYPE::NONE;
    if (connected && MappedPopup(type, kind)) {
        if (auto* popup = dynamic_cast<InGameControlsPopup*>(launch(kind))) {
            popup->Enable();
            popup->InitPopupForControllerType(type, true);
        }
        ControllerInputManager::AllowGamePausing(false);
    } else if (auto* popup = dynamic_cast<ShootingPopup*>(launch(POPUPS::SHOOTING))) {
        popup->Enable();
    }
}

engine::Routine GameInfoPopupManager::LaunchForceTouch() {
    // Fixed steps stand still at time scale 0: the wait lasts while a pausing popup is up.
    while (script_popupManager::PopupsActive()) co_await engine::fixedStep();
    // A short gap after the previous popup has closed, so the introduction does not appear in the
    // same moment.
    co_await engine::seconds(kForceTouchDelay);
    // Asks by task key, which the constructor ties to ForceTouchInfo. That predicate reads the
    // controller state and control method when it runs, not when the controls popup opened.
    DoTask(POPUP_TYPES::FORCE_TOUCH_INTRO);
}

engine::Routine GameInfoPopupManager::LaunchModeInfoPopup() {
    co_await engine::seconds(popupDelay);
    ModeInfoPopup::Launch(int(Hollowfield::CurrentMode()));
}
