#pragma once
// The static entry to game-controller input. Every call forwards to the one persistent
// controller-input component on the object "ControllerInputManager", which the first call
// finds or creates (and which detects the connected controllers as it wakes).
#include "engine/Enum.h"
#include "engine/Object.h"

HF_ENUM(INPUT_MODE, int, MENU, POPUP, GAMEPLAY, NUM_INPUT_MODES)

HF_ENUM(CONTROLLER_TYPE, int, NONE, MOGA_POCKET, MOGA_PRO, GREEN_THROTTLE, BLUE_GOJI, ICADE,
        APPLEGAMECONTROLLER, SHIELD, KEYBOARD, THUNDER, ODIE_CONTROLLER, GENERIC_GAMEPAD,
        NUM_CONTROLLER_TYPES)

class BaseMenu;
class script_controllerInputManager;

class ControllerInputManager {
  public:
    // Makes sure the controller-input component exists.
    static void Init();
    static bool IsControllerConnected();
    static CONTROLLER_TYPE GetConnectedControllerType();
    static INPUT_MODE GetInputMode();
    static void SwitchInputMode(INPUT_MODE newMode);
    static void SetMenuDelegate(BaseMenu* newMenu, float delayInitTime = 0.0f,
                                bool useDefaultButtonAsCurrent = true, int startingTier = 0,
                                int startingButton = 0);
    static void SetPopupDelegate(BaseMenu* newPopup, float delayInitTime = 0.0f);
    static void OnControllerConnected();
    static void UpdateButtonStates();
    static void ChangeToAvailableButton();
    static void AllowGamePausing(bool allow);
    static void AllowInputProcessing(bool allow);
    static void SaveTaskToContinue(BaseMenu* menu, int tier, int button);
    static void ContinueSavedTask();
    static void OnEnteringMainMenu();
    static void OnExitingMainMenu() { Script(); }
    static void OnFocusReturned() { Script(); }
    static void OnEnteringPauseMenu();
    static void OnExitingPauseMenu();

    static bool GamePausingAllowed();
    static bool InputProcessingAllowed();
    // The component every call forwards to (made on first use).
    static script_controllerInputManager& Script();

    // The persistent object "ControllerInputManager" and its component.
    static inline engine::Ref<engine::GameObject> _managerObject;
    static inline engine::Ref<script_controllerInputManager> _managerScript;
};
