/*
 * Turns the gamepad service's state into menu steps, steering and shooting. ProcessControllerState
 * runs each frame: it tracks the connection, then UpdateInputStates gathers buttons and sticks
 * into flags, and ProcessInputState hands those flags to gameplay or menu handling. Init must come
 * first, since it supplies the manager and binds the buttons and axes that are read later. Button
 * flags are set on the press edge; menu handling clears them after each step, while gameplay keeps
 * them until release.
 */
#include "run/input/QXMogaController.h"

#include <cmath>
#include <utility>

#include "engine/Input.h"
#include "engine/Screen.h"
#include "platform/GamepadService.h"
#include "run/input/TouchControls2.h"
#include "run/input/script_controllerInputManager.h"

namespace {
using engine::Input;
using Service = hf::platform::GamepadService;

// Engine joystick button -> the service's key code (the pad's A, B, X, Y, L1, R1, SELECT, START,
// then the D-pad up, down, left, right).
constexpr std::pair<int, int> kKeyBindings[] = {{0, 96},  {1, 97},  {2, 99},  {3, 100}, {4, 102}, {5, 103},
                                                {6, 109}, {7, 108}, {12, 19}, {13, 20}, {14, 21}, {15, 22}};
// These indices must match the first column of the binding table, or a press would be read from an
// unbound button.
constexpr int kA = 0, kB = 1, kX = 2, kY = 3, kL1 = 4, kR1 = 5, kSelect = 6, kStart = 7;
constexpr int kUp = 12, kDown = 13, kLeft = 14, kRight = 15;
// Trigger travel at which a shot starts, and below which it ends.
constexpr float kTriggerLevel = 0.3f;

bool keyDown(int button) {
    return Input::getKeyDown(engine::joystickButton(button));
}
bool keyUp(int button) {
    return Input::getKeyUp(engine::joystickButton(button));
}
}  // namespace

QXMogaController::QXMogaController(std::shared_ptr<hf::platform::GamepadService> service)
    : service_(service ? std::move(service) : std::make_shared<hf::platform::NoGamepadService>()) {}

void QXMogaController::Init(script_controllerInputManager& manager) {
    inputManager = &manager;
    RegisterControls();
}

void QXMogaController::RegisterControls() {
    engine::Screen::setSleepTimeout(engine::SleepTimeout::NeverSleep);
    for (auto [button, code] : kKeyBindings) service_->registerKey(engine::joystickButton(button), code);
    // The axis names must be the same strings that UpdateInputStates passes to getAxis.
    service_->registerAxis("LeftStickHorizontal", 0);
    service_->registerAxis("LeftStickVertical", 1);
    service_->registerAxis("RightStickHorizontal", 11);
    service_->registerAxis("RightStickVertical", 14);
    service_->registerAxis("LeftTrigger", 17);
    service_->registerAxis("RightTrigger", 18);
}

void QXMogaController::ProcessControllerState() {
    if (!inputManager) return;
    switch (service_->connectionState()) {
        case Service::kConnecting:
            controller_state = ControllerState::CONNECTING;
            break;
        case Service::kConnected:
            // Runs once per connection. The type is set before the event is raised, so the manager
            // can already read it inside OnControllerConnected.
            if (controller_state != ControllerState::CONNECTED) {
                controller_state = ControllerState::CONNECTED;
                controllerType = service_->supportedVersion() == Service::kVersionPro
                                     ? CONTROLLER_TYPE::MOGA_PRO
                                     : CONTROLLER_TYPE::MOGA_POCKET;
                inputManager->OnControllerConnected();
            }
            // Flags must be refreshed before they are processed, otherwise input would act a frame
            // late.
            UpdateInputStates();
            ProcessInputState();
            break;
        case Service::kDisconnected:
            // The event is raised only when leaving CONNECTED; a failed connection attempt raises
            // nothing.
            if (controller_state == ControllerState::CONNECTED) {
                controller_state = ControllerState::DISCONNECTED;
                inputManager->OnControllerDisconnected(true);
            }
            break;
        default:
            break;
    }
}

void QXMogaController::UpdateInputStates() {
    auto dpad = [this](int button, bool& flag) {
        if (keyDown(button)) {
            flag = true;
            keyPressedThisFrame = true;
        } else if (keyUp(button)) {
            flag = false;
        }
    };
    dpad(kLeft, leftPressed);
    dpad(kRight, rightPressed);
    dpad(kUp, upPressed);
    dpad(kDown, downPressed);
    // The D-pad takes priority over the sticks. While it is held the axes are not read, so the
    // stick fields keep their last values.
    if (leftPressed || rightPressed || upPressed || downPressed) {
        thumbstickWasReset = true;
        thumbstickBeingUsed = false;
    } else {
        currentLeftStickHorizontal = Input::getAxis("LeftStickHorizontal");
        currentLeftStickVertical = Input::getAxis("LeftStickVertical");
        currentRightStickHorizontal = Input::getAxis("RightStickHorizontal");
        // Re-arms the stick for the next menu step. A push to 0.6 steps once, easing back to 0.3
        // does nothing, and 0.1 or less on both axes allows another step.
        if (std::fabs(currentLeftStickHorizontal) <= 0.1f && std::fabs(currentLeftStickVertical) <= 0.1f)
            thumbstickWasReset = true;
        thumbstickBeingUsed = currentLeftStickHorizontal != 0.0f || currentLeftStickVertical != 0.0f ||
                              currentRightStickHorizontal != 0.0f;
    }
    auto button = [this](int b, bool& flag) {
        if (keyDown(b)) {
            flag = true;
            keyPressedThisFrame = true;
        } else if (keyUp(b)) {
            flag = false;
        }
    };
    button(kA, confirmPressed);
    button(kB, dismissPressed);
    // X and Y have no action of their own; they only count as a key for popups that any key
    // dismisses.
    if (keyDown(kX) || keyDown(kY)) keyPressedThisFrame = true;
    if (keyDown(kStart)) {
        pausePressed = true;
        keyPressedThisFrame = true;
    }
    if (keyDown(kSelect)) {
        confirmPressed = true;
        keyPressedThisFrame = true;
    }
    if (keyDown(kL1)) {
        // One press sets both meanings: gameplay reads shootPressed and menus read tabLeft.
        shootPressed = tabLeft = keyPressedThisFrame = true;
    } else if (keyUp(kL1)) {
        shootPressed = false;
    }
    if (keyDown(kR1)) {
        shootPressed = tabRight = keyPressedThisFrame = true;
    } else if (keyUp(kR1)) {
        shootPressed = false;
    }
    if (controllerType == CONTROLLER_TYPE::MOGA_PRO) {
        // The old readings must be saved before the new ones arrive, because the tests below look
        // for a crossing. Going from 0.2 to 0.4 starts a shot, while staying at 0.4 changes
        // nothing.
        prevLeftTrigger = currentLeftTrigger;
        prevRightTrigger = currentRightTrigger;
        currentLeftTrigger = Input::getAxis("LeftTrigger");
        currentRightTrigger = Input::getAxis("RightTrigger");
        auto rose = [](float now, float prev) { return now >= kTriggerLevel && prev < kTriggerLevel; };
        auto fell = [](float now, float prev) { return now < kTriggerLevel && prev >= kTriggerLevel; };
        if (rose(currentLeftTrigger, prevLeftTrigger) || rose(currentRightTrigger, prevRightTrigger)) {
            shootPressed = keyPressedThisFrame = true;
        } else if (fell(currentLeftTrigger, prevLeftTrigger) || fell(currentRightTrigger, prevRightTrigger)) {
            shootPressed = false;
        }
    }
}

void QXMogaController::ProcessInputState() {
    // Handled before the mode is read, so if the pause event changes the mode, the rest of this
    // frame already follows the new one.
    if (pausePressed) {
        pausePressed = false;
        inputManager->OnPauseButtonPressed();
    }
    if (inputManager->currentInputMode == INPUT_MODE::GAMEPLAY)
        ProcessInputForGameplay();
    else
        ProcessInputForMenuNavigation();
    keyPressedThisFrame = false;
}

void QXMogaController::ProcessInputForGameplay() {
    // Returning here leaves shootPrevPressed untouched, so a trigger released while input is
    // blocked is still reported on the next allowed frame.
    if (!inputManager->IsAllowingInputProcessing()) return;
    TouchControls2* c = TouchControls2::GetInstance();
    if (!c) return;
    // SetShoot is called on changes only, whereas left and right are written every step.
    if (shootPressed != shootPrevPressed) c->SetShoot(shootPressed);
    shootPrevPressed = shootPressed;
    c->left = leftPressed;
    c->right = rightPressed;
    c->usedStickToSteer = thumbstickBeingUsed;
    // The stick pushed further wins: left at -0.4 and right at 0.7 steers by 0.7. On equal
    // magnitudes the right stick is used.
    if (thumbstickBeingUsed)
        c->SetSteer(std::fabs(currentLeftStickHorizontal) > std::fabs(currentRightStickHorizontal)
                        ? currentLeftStickHorizontal
                        : currentRightStickHorizontal);
}

void QXMogaController::ProcessInputForMenuNavigation() {
    script_controllerInputManager& m = *inputManager;
    // The key that closes such a popup is used up here, so it does not also confirm or move the
    // selection beneath.
    if (m.IsAnyKeyDismissablePopupPresent() && keyPressedThisFrame) {
        m.OnDismissButtonPressed();
    } else {
        // Grants one step per push and uses up the re-arm flag. The directions are tried in the
        // order below, so a diagonal push of 0.8 and 0.8 moves to the next button and not down a
        // tier.
        auto stick = [this](bool moved) {
            if (moved && thumbstickWasReset) {
                thumbstickWasReset = false;
                return true;
            }
            return false;
        };
        if (rightPressed || stick(currentLeftStickHorizontal > 0.5f)) m.OnNextButtonPressed();
        if (leftPressed || stick(currentLeftStickHorizontal < -0.5f)) m.OnPreviousButtonPressed();
        // Negative vertical values mean up.
        if (upPressed || stick(currentLeftStickVertical < -0.5f)) m.OnMoveUpATier();
        if (downPressed || stick(currentLeftStickVertical > 0.5f)) m.OnMoveDownATier();
        if (confirmPressed) m.OnConfirmButtonPressed();
        if (dismissPressed) m.OnDismissButtonPressed();
        if (tabLeft)
            m.OnTabLeft();
        else if (tabRight)
            m.OnTabRight();
    }
    // Since flags are set on the press edge, clearing them makes a held button act once.
    ResetButtonStates();
}

void QXMogaController::ResetButtonStates() {
    leftPressed = rightPressed = upPressed = downPressed = false;
    tabLeft = tabRight = confirmPressed = dismissPressed = pausePressed = false;
    // shootPrevPressed is kept, so a shot held as a menu opened is seen as a change and ended by a
    // later gameplay step.
    shootPressed = false;
}
