/*
 * Polls several kinds of controller and turns their state into steering and fire for the touch
 * controls, or into navigation calls on the input manager. Most adapters share one path: Update
 * calls adapterStep, which picks the gameplay or the menu step from the manager's input mode, and
 * the steps use the common fire, steering and stick helpers. The Apple adapter instead works on
 * button flags set from outside and compares them with those of the previous call. Init must come
 * first, because without a manager no step runs.
 */
#include "run/input/ControllerAdapters.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"
#include "engine/ui/SpriteUIManager.h"
#include "run/input/TouchControls2.h"
#include "run/input/script_controllerInputManager.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "ui/popups/script_popupManager.h"

namespace {
using engine::Input;

// The sprite UI kit takes no menu input while it is locked or blocking.
bool menuInputRefused() {
    return engine::SpriteUIManager::current().refusesInput();
}
using K = engine::KeyCode;

bool held(int button) {
    return Input::getKey(engine::joystickButton(button));
}
bool down(int button) {
    return Input::getKeyDown(engine::joystickButton(button));
}
bool anyNameContains(std::initializer_list<std::string_view> parts) {
    for (const std::string& name : Input::getJoystickNames())
        for (std::string_view p : parts)
            if (name.find(p) != std::string::npos) return true;
    return false;
}
void logNames() {
    for (const std::string& name : Input::getJoystickNames()) engine::Log::info("Controller found: " + name);
}
bool isGameplay(const script_controllerInputManager* m) {
    return m && m->currentInputMode == INPUT_MODE::GAMEPLAY;
}

// One frame of an adapter: nothing while unplugged, else its gameplay or its menu step.
// True when it ran.
template <typename Gameplay, typename Menu>
bool adapterStep(bool connected, const script_controllerInputManager* manager, Gameplay gameplay, Menu menu) {
    // The steps use inputManager without a check of their own and rely on this test.
    if (!connected || !manager) return false;
    if (isGameplay(manager))
        gameplay();
    else
        menu();
    return true;
}

// Fire as it is: every change goes to the touch controls.
void passFire(bool fire, bool& pressed, bool& prev) {
    pressed = fire;
    // Only changes are sent: holding fire gives one SetShoot(true), and letting go gives one
    // SetShoot(false).
    if (pressed != prev)
        if (TouchControls2* c = TouchControls2::GetInstance()) c->SetShoot(pressed);
    prev = pressed;
}

// Fire held back after a menu step until the fire buttons have been released once, so the press
// that started the run does not shoot.
void heldBackFire(bool fire, bool& delayShot, bool& pressed, bool& prev) {
    // A button still down from the menu reads as not firing. The first frame without fire clears
    // the flag, and the next press gets through.
    if (delayShot && !fire) delayShot = false;
    passFire(delayShot ? false : fire, pressed, prev);
}

void steer(float value) {
    if (TouchControls2* c = TouchControls2::GetInstance()) c->SetSteer(value);
}

// The stick part of a menu step. heldTime is null for the adapter without repeats. Menus run
// while the game is paused, so the repeat timer follows real frame time.
void stickNavigation(script_controllerInputManager& m, float x, float y, float threshold, float reset,
                     bool& wasReset, float* heldTime, float heldDelay) {
    // Both axes must be near the centre before a new push counts. With a reset of 0.1 and a
    // threshold of 0.5, a stick trembling around 0.5 does not trigger a series of moves.
    if (std::fabs(x) < reset && std::fabs(y) < reset) {
        wasReset = true;
        // Starting below zero delays the timer's first move: a stick held at 0.3 after centring
        // needs 1.75 s to pass a heldDelay of 0.25.
        if (heldTime) *heldTime = -1.5f;
    } else if (heldTime) {
        *heldTime += engine::Time::unscaledDeltaTime();
    }
    if ((std::fabs(x) > threshold && wasReset) || (heldTime && *heldTime > heldDelay)) {
        // Cleared before the vertical test below, so a diagonal push such as x 0.8, y 0.9 moves
        // sideways only.
        wasReset = false;
        // Counting again from 0 spaces the repeats by heldDelay, while the first move of a push
        // comes at once through wasReset.
        if (heldTime) *heldTime = 0.0f;
        if (x > 0.0f)
            m.OnNextButtonPressed();
        else
            m.OnPreviousButtonPressed();
    }
    // Vertical moves have no repeat: the stick has to return to the centre before each further
    // one.
    if (std::fabs(y) > threshold && wasReset) {
        wasReset = false;
        if (y > 0.0f)
            m.OnMoveUpATier();
        else
            m.OnMoveDownATier();
    }
}
}  // namespace

// ---------------------------------------------------------------- Samsung

void QXSamsungController::Init(script_controllerInputManager& manager) {
    inputManager = &manager;
    CheckConnected();
}

void QXSamsungController::CheckConnected() {
    // Only ever sets the flag, so a pad that drops out of the list stays connected.
    if (anyNameContains({joystick_name, "Moga"})) controllerConnected = true;
}

void QXSamsungController::Update() {
    // Looked up on every update, so a pad plugged in after Init is still found.
    CheckConnected();
    adapterStep(
        controllerConnected, inputManager, [this] { gameplayStep(); },
        [this] {
            menuStep();
            // Set here and not inside menuStep, which returns early while the menu refuses input
            // and would then leave fire unguarded.
            delayShot = true;
        });
}

void QXSamsungController::gameplayStep() {
    // Two axes can steer at once. Their sum is clamped, so 1 and 0.6 give 1, and opposite full
    // deflections cancel to 0.
    steer(std::clamp(Input::getAxisRaw("Horizontal") + Input::getAxisRaw("Axis5"), -1.0f, 1.0f));
    heldBackFire(held(0) || held(5), delayShot, shootPressed, shootPrevPressed);
    if (down(1) || down(10)) inputManager->OnPauseButtonPressed();
    // Button 3 freezes the game while it is held: the press sets the pause and the release lifts
    // it.
    if (down(3))
        script_gameGUI::SetPaused(true, script_gameGUI::PauseKind::Freeze);
    else if (Input::getKeyUp(engine::joystickButton(3)))
        script_gameGUI::SetPaused(false, script_gameGUI::PauseKind::Freeze);
}

void QXSamsungController::menuStep() {
    if (menuInputRefused()) return;
    const float x = Input::getAxisRaw("Horizontal") + Input::getAxisRaw("Axis5");
    // Axis6 is subtracted because its sign runs opposite to Vertical. The sums are not clamped
    // here, as only their sign and the thresholds matter.
    const float y = Input::getAxisRaw("Vertical") - Input::getAxisRaw("Axis6");
    stickNavigation(*inputManager, x, y, analogDigitalThreshold, analogDigitalReset, thumbstickWasReset,
                    &currentHeldTime, heldDelayTime);
    if (down(0)) inputManager->OnConfirmButtonPressed();
    if (down(1) || down(10)) inputManager->OnDismissButtonPressed();
}

// ---------------------------------------------------------------- Apple

void QXAppleGameController::storePrevious() {
    leftPrevPressed = leftPressed;
    rightPrevPressed = rightPressed;
    upPrevPressed = upPressed;
    downPrevPressed = downPressed;
    tabLeftPrevPressed = tabLeftPressed;
    tabRightPrevPressed = tabRightPressed;
    confirmPrevPressed = confirmPressed;
    dismissPrevPressed = dismissPressed;
    pausePrevPressed = pausePressed;
    shootPrevPressed = shootPressed;
}

void QXAppleGameController::clearPulses() {
    // dismissPressed and pausePressed are left out. Update resets the pause flag, while the
    // dismiss flag keeps its value until it is set anew, and the comparison with the previous call
    // keeps it from acting twice.
    leftPressed = rightPressed = upPressed = downPressed = false;
    confirmPressed = tabLeftPressed = tabRightPressed = shootPressed = false;
}

void QXAppleGameController::ProcessInputForMenuNavigation() {
    // Leaving here keeps both the flags and their previous values, so a press not yet handled can
    // still act in a later call.
    if (!inputManager || menuInputRefused()) return;
    script_controllerInputManager& m = *inputManager;
    auto rising = [](bool now, bool prev) { return now && !prev; };
    // The pause menu of a paused run is navigated like any other: only the pause and dismiss
    // edges depend on it.
    const bool runPaused = script_moveAction::gameGoing() && script_gameGUI::gamePaused;
    // The chain issues at most one command per call, and its order is the priority: a popup that
    // any key closes comes first, then pause or dismiss, then movement, confirm and tabs. Other
    // presses of the same call are dropped by the two calls at the end.
    if (m.IsAnyKeyDismissablePopupPresent() && keyPressedThisFrame) {
        m.OnDismissButtonPressed();
    } else if (runPaused && rising(pausePressed, pausePrevPressed)) {
        m.OnPauseButtonPressed();
    } else if (!runPaused && rising(dismissPressed, dismissPrevPressed)) {
        m.OnDismissButtonPressed();
    } else if (rising(rightPressed, rightPrevPressed)) {
        m.OnNextButtonPressed();
    } else if (rising(leftPressed, leftPrevPressed)) {
        m.OnPreviousButtonPressed();
    } else if (rising(upPressed, upPrevPressed)) {
        m.OnMoveUpATier();
    } else if (rising(downPressed, downPrevPressed)) {
        m.OnMoveDownATier();
    } else if (rising(confirmPressed, confirmPrevPressed)) {
        m.OnConfirmButtonPressed();
    } else if (rising(tabLeftPressed, tabLeftPrevPressed)) {
        m.OnTabLeft();
    } else if (rising(tabRightPressed, tabRightPrevPressed)) {
        m.OnTabRight();
    }
    // The previous values must be stored before the clear. The other way round, a button reported
    // as pressed in every call would look like a new press each time.
    storePrevious();
    clearPulses();
}

void QXAppleGameController::ProcessInputForGameplay() {
    // As in the menu, returning early leaves the flags and their previous values untouched.
    if (!inputManager || !inputManager->IsAllowingInputProcessing()) return;
    TouchControls2* c = TouchControls2::GetInstance();
    if (pausePressed && !pausePrevPressed) {
        inputManager->OnPauseButtonPressed();
        if (c) {
            // Fire and both direction flags are released with the pause, so none of them stays
            // held in the touch controls.
            c->SetShoot(false);
            c->left = c->right = false;
        }
    } else if (c) {
        if (shootPressed != shootPrevPressed) c->SetShoot(shootPressed);
        // Analogue steering is written in every call, but only with the extended profile; the
        // direction flags below are written only when they change.
        if (extendedProfile) c->SetSteer(steering);
        // A flag set once gives a press lasting one call: left goes true now, clearPulses drops
        // it, and the next call sees the difference and writes false. It must be set again before
        // each call to stay held.
        if (leftPressed != leftPrevPressed) c->left = leftPressed;
        if (rightPressed != rightPrevPressed) c->right = rightPressed;
        // The tab buttons steer as well. They come after the direction buttons, so they decide
        // when both change in the same call.
        if (tabLeftPressed != tabLeftPrevPressed) c->left = tabLeftPressed;
        if (tabRightPressed != tabRightPrevPressed) c->right = tabRightPressed;
    }
    storePrevious();
    clearPulses();
}

// ---------------------------------------------------------------- Shield

void QXShieldController::Init(script_controllerInputManager& manager) {
    inputManager = &manager;
    logNames();
    // Names are checked only here, so a pad that appears after Init is not picked up by this
    // adapter.
    if (anyNameContains({"NVIDIA Controller v01"})) {
        controllerConnected = true;
        engine::Log::info("NVIDA Sheild controller detected!");
    }
}

void QXShieldController::Update() {
    adapterStep(
        controllerConnected, inputManager, [this] { gameplayStep(); }, [this] { menuStep(); });
}

void QXShieldController::gameplayStep() {
    steer(Input::getAxis("JoystickX"));
    // The trigger axis shares the threshold of the stick: above 0.5 it counts as fire.
    passFire(held(0) || Input::getAxis("JoystickTriggers") > analogDigitalThreshold, shootPressed,
             shootPrevPressed);
}

void QXShieldController::menuStep() {
    if (menuInputRefused()) return;
    // The null timer turns repeats off, so each move needs the stick to be centred first; the
    // delay of 0 is then unused.
    stickNavigation(*inputManager, Input::getAxis("JoystickX"), Input::getAxis("JoystickY"),
                    analogDigitalThreshold, analogDigitalReset, thumbstickWasReset, nullptr, 0.0f);
    if (down(9) || down(0)) inputManager->OnConfirmButtonPressed();
    if (down(8) || down(1)) inputManager->OnDismissButtonPressed();
    if (down(6) || down(3)) inputManager->OnTabLeft();
    if (down(7) || down(2)) inputManager->OnTabRight();
}

// ---------------------------------------------------------------- keyboard

void QXKeyboardController::Update() {
    // While the adapter is not connected, the stored mouse position stays as it was too.
    if (!adapterStep(
            controllerConnected, inputManager, [this] { gameplayStep(); },
            [this] {
                menuStep();
                delayShot = true;
            }))
        return;
    lastMousePos = Input::mousePosition();
}

void QXKeyboardController::SwitchInputMode(INPUT_MODE mode) {
    // Init does not connect this adapter. Until the first call here, Update does nothing.
    controllerConnected = true;
    if (mode == INPUT_MODE::GAMEPLAY) engine::SpriteUIManager::current().enabled = true;
}

void QXKeyboardController::gameplayStep() {
    steer(Input::getAxis("Horizontal"));
    const bool fire = Input::getKey(K::LeftControl) || Input::getKey(K::RightControl) ||
                      Input::getKey(K::Space) || Input::getKey(K::Keypad0) || Input::getKey(K::KeypadEnter) ||
                      Input::getMouseButton(0);
    // Several fire keys, Space and Ctrl among them, also confirm in menus. Holding fire back keeps
    // the key that confirmed from shooting when gameplay begins.
    heldBackFire(fire, delayShot, shootPressed, shootPrevPressed);
    if (Input::getKeyDown(K::Escape)) {
        engine::Log::info("[Keyboard] Escape Button Pushed");
        inputManager->OnPauseButtonPressed();
    }
}

void QXKeyboardController::menuStep() {
    if (menuInputRefused()) return;
    if (script_popupManager::PopupsActive() && Input::anyKeyDown()) {
        script_popup* popup = script_popupManager::Instance()->currentPopup.get();
        if (popup && popup->anyKeyToDismiss) {
            popup->Dismiss();
            // The key that closed the popup must not also navigate or confirm in the same frame. A
            // popup without anyKeyToDismiss falls through to the normal keys.
            return;
        }
    }
    auto anyDown = [](std::initializer_list<K> keys) {
        // Reacts to the frame in which a key goes down, so a held key moves the selection once and
        // does not repeat.
        return std::any_of(keys.begin(), keys.end(), [](K k) { return Input::getKeyDown(k); });
    };
    _menuUpPressed = anyDown({K::W, K::UpArrow, K::Keypad8});
    _menuDownPressed = anyDown({K::S, K::DownArrow, K::Keypad2});
    _menuLeftPressed = anyDown({K::A, K::LeftArrow, K::Keypad4});
    _menuRightPressed = anyDown({K::D, K::RightArrow, K::Keypad6});
    _menuConfirmPressed =
        anyDown({K::LeftControl, K::Space, K::RightControl, K::Return, K::Keypad0, K::KeypadEnter});
    _menuCancelPressed = anyDown({K::Escape});
    script_controllerInputManager& m = *inputManager;
    // One sideways move, one tier move and one confirm or cancel can all happen in the same frame.
    // Within each pair the first wins: left over right, up over down, confirm over cancel.
    if (_menuLeftPressed)
        m.OnPreviousButtonPressed();
    else if (_menuRightPressed)
        m.OnNextButtonPressed();
    if (_menuUpPressed)
        m.OnMoveUpATier();
    else if (_menuDownPressed)
        m.OnMoveDownATier();
    if (_menuConfirmPressed) {
        m.OnConfirmButtonPressed();
    } else if (_menuCancelPressed) {
        engine::Log::info("[Keyboard] Cancel = true, DismissButtonPressed.");
        m.OnDismissButtonPressed();
    }
}

// ---------------------------------------------------------------- Odie

void QXOdieController::Init(script_controllerInputManager& manager) {
    inputManager = &manager;
    logNames();
    // Checked only at Init. A name containing "Gamepad" is accepted by QXGenericGamepad as well,
    // so both adapters can report a connection for the same pad.
    if (anyNameContains({"Odie Game Controller", "Gamepad"})) controllerConnected = true;
}

void QXOdieController::Update() {
    adapterStep(
        controllerConnected, inputManager, [this] { gameplayStep(); }, [this] { menuStep(); });
}

void QXOdieController::gameplayStep() {
    steer(Input::getAxis("JoystickX"));
    passFire(held(0) || Input::getAxis("JoystickTriggers") > analogDigitalThreshold, shootPressed,
             shootPrevPressed);
}

void QXOdieController::menuStep() {
    if (menuInputRefused()) return;
    // Passing the timer enables sideways repeats: a stick held to the right moves at once and then
    // about every 0.25 s.
    stickNavigation(*inputManager, Input::getAxis("JoystickX"), Input::getAxis("JoystickY"),
                    analogDigitalThreshold, analogDigitalReset, thumbstickWasReset, &currentHeldTime,
                    heldDelayTime);
    if (down(0)) inputManager->OnConfirmButtonPressed();
    if (Input::getButtonDown("Fire2")) inputManager->OnDismissButtonPressed();
    if (down(6)) inputManager->OnTabLeft();
    if (down(7)) inputManager->OnTabRight();
}

// ---------------------------------------------------------------- generic

void QXGenericGamepad::Init(script_controllerInputManager& manager, bool isDefault) {
    inputManager = &manager;
    // Has to be set before CheckConnected, which reads it to decide whether the name matters.
    isDefaultController = isDefault;
    CheckConnected();
}

void QXGenericGamepad::CheckConnected() {
    // As the default adapter it accepts whatever name is listed; otherwise the name must contain
    // "Gamepad". An empty list leaves the connection as it was.
    for (const std::string& name : Input::getJoystickNames())
        if (isDefaultController || name.find("Gamepad") != std::string::npos) controllerConnected = true;
}

void QXGenericGamepad::Update() {
    // Repeated on every update, so unlike the Odie adapter this one also finds a pad that is
    // plugged in later.
    CheckConnected();
    adapterStep(
        controllerConnected, inputManager, [this] { gameplayStep(); }, [this] { menuStep(); });
}

void QXGenericGamepad::gameplayStep() {
    steer(Input::getAxis("JoystickX"));
    // Button 5 fires here but switches to the right tab in menus; the input mode decides which
    // meaning applies.
    passFire(held(0) || held(5) || Input::getAxis("JoystickTriggers") > analogDigitalThreshold, shootPressed,
             shootPrevPressed);
}

void QXGenericGamepad::menuStep() {
    if (menuInputRefused()) return;
    stickNavigation(*inputManager, Input::getAxis("JoystickX"), Input::getAxis("JoystickY"),
                    analogDigitalThreshold, analogDigitalReset, thumbstickWasReset, &currentHeldTime,
                    heldDelayTime);
    if (down(0)) inputManager->OnConfirmButtonPressed();
    if (Input::getButtonDown("Fire2")) inputManager->OnDismissButtonPressed();
    if (down(4)) inputManager->OnTabLeft();
    if (down(5)) inputManager->OnTabRight();
}
