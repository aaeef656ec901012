/*
 * Creates the controller adapters, updates the one that counts as connected, and passes button
 * commands to the menu in focus. Until CreateAdapters has run, the controller type is NONE and
 * update does nothing. The input mode and the menu and popup delegates together decide which menu
 * has focus, so changes to them go through SwitchInputMode or the two delegate setters. Pausing,
 * resuming and losing a controller also drive the HUD, the popups and TouchControls2.
 */
#include "run/input/script_controllerInputManager.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringTable.h"
#include "engagement/InterstitialManager.h"
#include "engagement/script_orvekExtras.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/SpritePanelManager.h"
#include "run/input/ControllerAdapters.h"
#include "run/input/TouchControls2.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/popups/script_popupManager.h"

// Constructor and destructor are defined here, where the adapter types are complete, because
// unique_ptr needs the full type to delete its object.
script_controllerInputManager::script_controllerInputManager() = default;
script_controllerInputManager::~script_controllerInputManager() = default;

void script_controllerInputManager::CreateAdapters() {
    // The generic adapter is created last, so its presence means all the others exist;
    // GetControllerType relies on this too. Keep it last when adding an adapter.
    if (genericController) return;
    currentInputMode = INPUT_MODE::MENU;
    appleGameController = std::make_unique<QXAppleGameController>();
    shieldController = std::make_unique<QXShieldController>();
    keyboardController = std::make_unique<QXKeyboardController>();
    samsungController = std::make_unique<QXSamsungController>("Samsung Game Pad");
    odieController = std::make_unique<QXOdieController>();
    genericController = std::make_unique<QXGenericGamepad>();
    appleGameController->Awake();
    appleGameController->Init(*this);
    shieldController->Init(*this);
    keyboardController->Init(*this);
    samsungController->Init(*this);
    odieController->Init(*this);
    genericController->Init(*this, true);
}

void script_controllerInputManager::update() {
    // One adapter at most runs per frame, and just when it is already connected, so
    // controllerConnected has to be set by something other than this Update call.
    switch (GetControllerType()) {
        case CONTROLLER_TYPE::APPLEGAMECONTROLLER:
            appleGameController->Update();
            break;
        case CONTROLLER_TYPE::ODIE_CONTROLLER:
            odieController->Update();
            break;
        case CONTROLLER_TYPE::SHIELD:
            shieldController->Update();
            break;
        case CONTROLLER_TYPE::KEYBOARD:
            keyboardController->Update();
            break;
        case CONTROLLER_TYPE::THUNDER:
            samsungController->Update();
            break;
        case CONTROLLER_TYPE::GENERIC_GAMEPAD:
            genericController->Update();
            break;
        default:
            break;
    }
}

CONTROLLER_TYPE script_controllerInputManager::GetControllerType() const {
    if (!genericController) return CONTROLLER_TYPE::NONE;
    // The order is a priority: with both the Samsung and the generic adapter connected, THUNDER
    // wins. The generic one comes last so that it answers when no specific adapter does.
    if (samsungController->controllerConnected) return CONTROLLER_TYPE::THUNDER;
    if (appleGameController->controllerConnected) return CONTROLLER_TYPE::APPLEGAMECONTROLLER;
    if (shieldController->controllerConnected) return CONTROLLER_TYPE::SHIELD;
    if (keyboardController->controllerConnected) return CONTROLLER_TYPE::KEYBOARD;
    if (odieController->controllerConnected) return CONTROLLER_TYPE::ODIE_CONTROLLER;
    if (genericController->controllerConnected) return CONTROLLER_TYPE::GENERIC_GAMEPAD;
    return CONTROLLER_TYPE::NONE;
}

bool script_controllerInputManager::IsControllerConnected() const {
    return GetControllerType() != CONTROLLER_TYPE::NONE;
}

bool script_controllerInputManager::IsAnyKeyDismissablePopupPresent() const {
    // The null test comes first because, without a popup, focus and delegate could both be null
    // and compare equal.
    return currentPopupDelegate && currentInputMode == INPUT_MODE::POPUP &&
           currentInFocusMenu == currentPopupDelegate && currentPopupDelegate->anyKeyToDismiss;
}

// ---------------------------------------------------------------- modes and targets

void script_controllerInputManager::focusChanged(INPUT_MODE requested, INPUT_MODE old) {
    // Compares the mode asked for, not the one taken: if a popup holds the mode at POPUP and MENU
    // is requested, the mode stays but the popup still gets OnFocus.
    if (requested != old && currentInFocusMenu) currentInFocusMenu->OnFocus();
}

void script_controllerInputManager::SwitchInputMode(INPUT_MODE newMode) {
    const INPUT_MODE old = currentInputMode;
    // An active popup overrides the request, which is not remembered; a caller wanting that mode
    // must ask again after the popup has closed.
    if (script_popupManager::PopupsActive()) {
        currentInputMode = INPUT_MODE::POPUP;
        currentInFocusMenu = currentPopupDelegate;
        focusChanged(newMode, old);
        return;
    }
    currentInputMode = newMode;
    // Every mode except POPUP gives focus to the menu delegate, gameplay included.
    currentInFocusMenu = newMode == INPUT_MODE::POPUP ? currentPopupDelegate : currentMenuDelegate;
    focusChanged(newMode, old);
    if (keyboardController && keyboardController->controllerConnected)
        keyboardController->SwitchInputMode(newMode);
}

void script_controllerInputManager::SetMenuDelegate(BaseMenu* newMenu, float delayInitTime,
                                                    bool useDefaultButtonAsCurrent, int startingTier,
                                                    int startingButton) {
    // Focus moves to the new menu at once in MENU mode only. A menu set while a popup is in charge
    // is stored and gains focus at a later SwitchInputMode.
    const bool inMenu = currentInputMode == INPUT_MODE::MENU;
    currentMenuDelegate = newMenu;
    if (inMenu) currentInFocusMenu = newMenu;
    if (newMenu) {
        // Stored ahead of the InitBaseMenu call below, immediate or delayed, so that the starting
        // position is in place when it runs.
        newMenu->useDefaultButton = useDefaultButtonAsCurrent;
        newMenu->startingTier = startingTier;
        newMenu->startingButton = startingButton;
    }
    if (delayInitTime > 0.0f)
        startRoutine(DelayedMenuInit(delayInitTime), "DelayedMenuInit");
    else if (currentMenuDelegate)
        currentMenuDelegate->InitBaseMenu();
}

void script_controllerInputManager::SetPopupDelegate(BaseMenu* newPopup, float delayInitTime) {
    // Must precede SwitchInputMode, which copies this delegate into the focus; the other way round
    // the previous popup would get it.
    currentPopupDelegate = newPopup;
    SwitchInputMode(INPUT_MODE::POPUP);
    if (delayInitTime > 0.0f)
        startRoutine(DelayedPopupInit(delayInitTime), "DelayedPopupInit");
    else if (currentPopupDelegate)
        currentPopupDelegate->InitBaseMenu();
}

// The target current when the delay ends is initialised, not the one set at the start.
engine::Routine script_controllerInputManager::DelayedMenuInit(float delay) {
    co_await engine::seconds(delay);
    // Tested again after the wait, since the delegate may have been replaced or cleared meanwhile.
    if (currentMenuDelegate) currentMenuDelegate->InitBaseMenu();
}

engine::Routine script_controllerInputManager::DelayedPopupInit(float delay) {
    co_await engine::seconds(delay);
    if (currentPopupDelegate) currentPopupDelegate->InitBaseMenu();
}

// ---------------------------------------------------------------- commands

void script_controllerInputManager::OnNextButtonPressed() {
    // This and the commands down to OnMoveDownATier use the focused menu straight after
    // ShouldProcessInput, so that test has to be false whenever no menu has focus.
    if (ShouldProcessInput()) currentInFocusMenu->NextButton();
}

void script_controllerInputManager::OnPreviousButtonPressed() {
    if (ShouldProcessInput()) currentInFocusMenu->PreviousButton();
}

void script_controllerInputManager::OnConfirmButtonPressed() {
    if (ShouldProcessInput()) currentInFocusMenu->SelectButton();
}

void script_controllerInputManager::OnTabLeft() {
    if (ShouldProcessInput()) currentInFocusMenu->TabLeft();
}

void script_controllerInputManager::OnTabRight() {
    if (ShouldProcessInput()) currentInFocusMenu->TabRight();
}

void script_controllerInputManager::OnMoveUpATier() {
    if (ShouldProcessInput()) currentInFocusMenu->MoveUpATier(false, -1, -1, false);
}

void script_controllerInputManager::OnMoveDownATier() {
    if (ShouldProcessInput()) currentInFocusMenu->MoveDownATier(false, -1, -1, false);
}

void script_controllerInputManager::SelectHighlightedButton() {
    // Unlike the commands above, this one does not ask ShouldProcessInput, so it makes its own
    // null check.
    if (currentInFocusMenu) currentInFocusMenu->SelectHighlightedButton();
}

void script_controllerInputManager::OnDismissButtonPressed() {
    if (!ShouldProcessInput()) return;
    script_orvekExtras* extras = hf::core::manager<script_orvekExtras>();
    // One press closes one thing, tried in this order: cross promotion, advert, pause menu, then
    // the focused menu itself. An advert over the pause menu therefore closes first and the game
    // stays paused.
    if (extras && extras->IsCrossPromoShowing()) {
        extras->StopCrossPromo();
    } else if (InterstitialManager::IsShowingAd()) {
        InterstitialManager::CloseInterstitial();
    } else if (isInPauseMenu) {
        engine::Log::info("[Facebook] isInpauseMenu so we will unpause the game.");
        UnPauseTheGame();
    } else {
        currentInFocusMenu->DismissButton();
    }
}

// ---------------------------------------------------------------- pause and resume

void script_controllerInputManager::OnPauseButtonPressed() {
    if (!allowGamePausing) {
        engine::Log::info("[Keyboard] Allow game pausing is false");
        return;
    }
    // Depends on the order of INPUT_MODE: GAMEPLAY and anything after it pauses, anything before
    // it resumes. A new mode must be placed with this in mind.
    if (int(currentInputMode) >= int(INPUT_MODE::GAMEPLAY)) {
        engine::Log::info("[Keyboard] Pause the game");
        PauseTheGame();
    } else {
        engine::Log::info("[Keyboard] Unpause the game");
        UnPauseTheGame();
    }
}

void script_controllerInputManager::PauseTheGame() {
    script_HUDMenu* hud = script_HUDMenu::instance();
    if (!script_moveAction::gameGoing() || script_gameGUI::gamePaused || !hud) return;
    // The flag is already true while the HUD's Pause runs, and is taken back below if the game did
    // not pause.
    isInPauseMenu = true;
    hud->Pause();
    // The HUD refuses while a popup is up; then no pause menu opened.
    if (!script_gameGUI::gamePaused) isInPauseMenu = false;
}

engine::SpritePanelManager* script_controllerInputManager::UIPanelManager() {
    // Found by object name on each call, so renaming that object makes this return null; both
    // callers then go on without the panel.
    engine::GameObject* gui = engine::GameObject::find("GUICamera");
    return gui ? gui->getComponentInChildren<engine::SpritePanelManager>(true) : nullptr;
}

void script_controllerInputManager::UnPauseTheGame() {
    // Does nothing unless a run is both going and paused, and then leaves isInPauseMenu as it was.
    if (!script_gameGUI::gamePaused || !script_moveAction::gameGoing()) return;
    engine::Log::info("[ControllerInputMan] UnpauseTheGame");
    isInPauseMenu = false;
    // The panel manager, touch controls and HUD are each optional here, so the pause is lifted
    // even when one of them is absent.
    if (engine::SpritePanelManager* panelMan = UIPanelManager()) panelMan->BringIn("HUD");
    script_gameGUI::SetPaused(false, script_gameGUI::PauseKind::Menu);
    if (TouchControls2* controls = TouchControls2::GetInstance()) controls->Enable();
    if (script_HUDMenu* hud = script_HUDMenu::instance()) hud->UnPause();
}

// ---------------------------------------------------------------- connection events

void script_controllerInputManager::OnControllerConnected() {
    if (currentInFocusMenu) currentInFocusMenu->UpdateCurrentMenuButton(true);
    // SwitchControls asks whether a controller is connected, so the connection has to be
    // registered before this call for CONTROLLER mode to be chosen.
    if (TouchControls2* controls = TouchControls2::GetInstance()) controls->SwitchControls();
}

void script_controllerInputManager::OnControllerDisconnected(bool interrupt) {
    // Without interrupt nothing changes here: no pause, no message, and the touch controls keep
    // their current scheme.
    if (!interrupt) return;
    engine::SpritePanelManager* panelMan = UIPanelManager();
    engine::SpritePanel* current = panelMan ? panelMan->currentPanel() : nullptr;
    engine::Log::info(std::string("Current panel is: ") + (current ? current->gameObject().name() : "none"));
    // Pauses just when the panel on show is the HUD. This has to come before the popup below,
    // because the HUD refuses to pause while a popup is up.
    if (script_HUDMenu* hud = current ? current->getComponent<script_HUDMenu>() : nullptr) hud->Pause();
    if (script_popupManager* popups = script_popupManager::Instance())
        if (auto* generic = dynamic_cast<GenericPopup*>(
                popups->LaunchPopup(script_popupManager::POPUPS::GENERIC, true))) {
            Hollowfield* root = Hollowfield::Instance();
            // Without a string table the key itself is shown in place of the translated message.
            generic->SetText(root && root->strings ? root->strings->Translate("TXT_CONTROLLERLOST")
                                                   : std::string("TXT_CONTROLLERLOST"));
        }
    if (TouchControls2* controls = TouchControls2::GetInstance()) {
        // A controller that has gone can no longer send releases, so held fire and side flags are
        // dropped here. SwitchControls then goes back to the stored scheme unless another
        // controller is connected.
        controls->SetShoot(false);
        controls->left = controls->right = false;
        controls->SwitchControls();
    }
}

void script_controllerInputManager::UpdateButtonStates() {
    if (!IsControllerConnected()) return;
    // Picks the delegate by mode, not the focused menu; in modes other than MENU and POPUP there
    // is no target and nothing is refreshed.
    BaseMenu* target = currentInputMode == INPUT_MODE::MENU    ? currentMenuDelegate.get()
                       : currentInputMode == INPUT_MODE::POPUP ? currentPopupDelegate.get()
                                                               : nullptr;
    if (target) target->UpdateCurrentMenuButton(true);
}

void script_controllerInputManager::SaveTaskToContinue(BaseMenu* menu, int tier, int button) {
    savedMenuDelegate = menu;
    savedTierId = tier;
    savedButtonId = button;
}

void script_controllerInputManager::ContinueSavedTask() {
    // The saved task is kept after use, so another call repeats it until SaveTaskToContinue
    // replaces it. Saving a null menu turns this into a no-op.
    if (savedMenuDelegate) savedMenuDelegate->FakeButtonInputEvent(savedTierId, savedButtonId);
}
