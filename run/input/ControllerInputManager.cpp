/*
 * Forwards static calls to a single script_controllerInputManager component, so callers need no
 * reference to it. Each call passes through Script, which finds or builds the component on demand
 * and caches it in static references. Even a plain query can therefore create the object. The
 * pausing, input and pause-menu flags live on the component, not here.
 */
#include "run/input/ControllerInputManager.h"

#include "engine/Engine.h"
#include "engine/StaticRegistry.h"
#include "run/input/script_controllerInputManager.h"

// Drops both cached references, so the next Script call looks the object up again.
HF_STATIC_RESET(controllerInputManagerSetup) {
    ControllerInputManager::_managerObject.reset();
    ControllerInputManager::_managerScript.reset();
}

// Does its lookup only while the cached component reference is empty, but calls CreateAdapters on
// every use, so that function has to tolerate repeated calls.
script_controllerInputManager& ControllerInputManager::Script() {
    if (!_managerScript) {
        // An existing object of this name is reused before one is created, which avoids a second
        // manager.
        engine::GameObject* object = engine::GameObject::find("ControllerInputManager");
        if (!object) {
            object = &engine::GameObject::create("ControllerInputManager");
            // Applies just to the object created here; one that was found keeps its own lifetime
            // setting.
            object->dontDestroyOnLoad();
        }
        _managerObject = object;
        auto* script = object->getComponent<script_controllerInputManager>();
        // The object may exist without the component, in which case it is added now, so the
        // reference returned below has something to point to.
        _managerScript = script ? script : &object->addComponent<script_controllerInputManager>();
    }
    // Created inside a scene build it has not woken yet; detection must not wait for that.
    _managerScript->CreateAdapters();
    return *_managerScript;
}

void ControllerInputManager::Init() {
    Script();
}

bool ControllerInputManager::IsControllerConnected() {
    return Script().IsControllerConnected();
}

CONTROLLER_TYPE ControllerInputManager::GetConnectedControllerType() {
    return Script().GetControllerType();
}

INPUT_MODE ControllerInputManager::GetInputMode() {
    return Script().GetInputMode();
}

void ControllerInputManager::SwitchInputMode(INPUT_MODE newMode) {
    Script().SwitchInputMode(newMode);
}

void ControllerInputManager::SetMenuDelegate(BaseMenu* newMenu, float delayInitTime,
                                             bool useDefaultButtonAsCurrent, int startingTier,
                                             int startingButton) {
    Script().SetMenuDelegate(newMenu, delayInitTime, useDefaultButtonAsCurrent, startingTier, startingButton);
}

void ControllerInputManager::SetPopupDelegate(BaseMenu* newPopup, float delayInitTime) {
    Script().SetPopupDelegate(newPopup, delayInitTime);
}

void ControllerInputManager::OnControllerConnected() {
    Script().OnControllerConnected();
}

void ControllerInputManager::UpdateButtonStates() {
    Script().UpdateButtonStates();
}

// Moves the selection by acting as a press of the next button.
void ControllerInputManager::ChangeToAvailableButton() {
    Script().OnNextButtonPressed();
}

void ControllerInputManager::AllowGamePausing(bool allow) {
    Script().allowGamePausing = allow;
}

void ControllerInputManager::AllowInputProcessing(bool allow) {
    Script().allowInputProcessing = allow;
}

void ControllerInputManager::SaveTaskToContinue(BaseMenu* menu, int tier, int button) {
    Script().SaveTaskToContinue(menu, tier, button);
}

void ControllerInputManager::ContinueSavedTask() {
    Script().ContinueSavedTask();
}

// Clears the pause flag too, because the main menu can be reached from the pause menu without
// OnExitingPauseMenu being called.
void ControllerInputManager::OnEnteringMainMenu() {
    Script().isInPauseMenu = false;
}

void ControllerInputManager::OnEnteringPauseMenu() {
    Script().isInPauseMenu = true;
}

void ControllerInputManager::OnExitingPauseMenu() {
    Script().isInPauseMenu = false;
}

bool ControllerInputManager::GamePausingAllowed() {
    return Script().allowGamePausing;
}

bool ControllerInputManager::InputProcessingAllowed() {
    return Script().allowInputProcessing;
}
