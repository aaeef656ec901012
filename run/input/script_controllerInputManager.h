#pragma once
// The persistent controller-input component: owns the controller adapters, picks the connected
// controller by priority and runs its step every frame, keeps the input mode and the menu and
// popup that receive navigation, and pauses and resumes the run for the pause and back buttons.
#include <memory>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "run/input/ControllerInputManager.h"
#include "ui/BaseMenu.h"

namespace engine {
class SpritePanelManager;
}

class QXAppleGameController;
class QXShieldController;
class QXKeyboardController;
class QXSamsungController;
class QXOdieController;
class QXGenericGamepad;

class script_controllerInputManager : public engine::Behaviour {
    HF_BEHAVIOUR(script_controllerInputManager, engine::Behaviour)

    script_controllerInputManager();
    ~script_controllerInputManager() override;

    void awake() override { CreateAdapters(); }
    void update() override;
    // Creates the adapters and lets each detect its controller; once only.
    void CreateAdapters();

    CONTROLLER_TYPE GetControllerType() const;
    INPUT_MODE GetInputMode() const { return currentInputMode; }
    bool IsControllerConnected() const;
    // A focus exists and input processing is allowed.
    bool ShouldProcessInput() const { return currentInFocusMenu && allowInputProcessing; }
    bool IsAllowingInputProcessing() const { return allowInputProcessing; }
    bool IsAnyKeyDismissablePopupPresent() const;

    void SwitchInputMode(INPUT_MODE newMode);
    void SetMenuDelegate(BaseMenu* newMenu, float delayInitTime, bool useDefaultButtonAsCurrent,
                         int startingTier, int startingButton);
    void SetPopupDelegate(BaseMenu* newPopup, float delayInitTime);

    // Navigation commands from the adapters; dropped without a focus or with processing off.
    void OnNextButtonPressed();
    void OnPreviousButtonPressed();
    void OnConfirmButtonPressed();
    // The back chain: the cross-promotion page, the interstitial, the pause menu, then the focus.
    void OnDismissButtonPressed();
    void OnTabLeft();
    void OnTabRight();
    void OnMoveUpATier();
    void OnMoveDownATier();
    void OnPauseButtonPressed();
    void SelectHighlightedButton();
    void PauseTheGame();
    void UnPauseTheGame();
    // The UI kit's panel manager under "GUICamera"; null outside a scene with one.
    static engine::SpritePanelManager* UIPanelManager();

    void OnControllerConnected();
    void OnControllerDisconnected(bool interrupt);
    void UpdateButtonStates();
    void SaveTaskToContinue(BaseMenu* menu, int tier, int button);
    void ContinueSavedTask();

    engine::Routine DelayedMenuInit(float delay);
    engine::Routine DelayedPopupInit(float delay);

    INPUT_MODE currentInputMode = INPUT_MODE::MENU;
    engine::Ref<BaseMenu> currentInFocusMenu;
    engine::Ref<BaseMenu> currentMenuDelegate;
    engine::Ref<BaseMenu> currentPopupDelegate;
    engine::Ref<BaseMenu> savedMenuDelegate;
    int savedButtonId = 0;
    int savedTierId = 0;
    bool allowGamePausing = false;
    bool allowInputProcessing = true;
    std::unique_ptr<QXAppleGameController> appleGameController;
    std::unique_ptr<QXShieldController> shieldController;
    std::unique_ptr<QXKeyboardController> keyboardController;
    std::unique_ptr<QXSamsungController> samsungController;
    std::unique_ptr<QXOdieController> odieController;
    std::unique_ptr<QXGenericGamepad> genericController;
    bool isInPauseMenu = false;

  private:
    void focusChanged(INPUT_MODE requested, INPUT_MODE old);
};
