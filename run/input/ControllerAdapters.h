#pragma once
// The controller adapters the controller-input component creates. Each turns one kind of
// controller into steering and fire written into the touch controls during a run (GAMEPLAY) and
// into navigation commands in menus and popups. Connection is decided once, in Init, from the
// engine's list of joystick names; a connected adapter never reports a disconnection.
#include <string>

#include "engine/Math.h"
#include "run/input/ControllerInputManager.h"

class script_controllerInputManager;

// Pads the platform lists as "Samsung Game Pad", and those with "Moga" in their name.
class QXSamsungController {
  public:
    explicit QXSamsungController(std::string joystickName) : joystick_name(std::move(joystickName)) {}
    void Init(script_controllerInputManager& manager);
    void CheckConnected();
    void Update();
    bool IsConnected() const { return controllerConnected; }
    CONTROLLER_TYPE GetControllerType() const { return CONTROLLER_TYPE::THUNDER; }

    std::string joystick_name;
    script_controllerInputManager* inputManager = nullptr;
    bool controllerConnected = false;
    float analogDigitalThreshold = 0.5f;  // stick deflection that counts as a press
    float analogDigitalReset = 0.1f;      // deflection below which the stick is centred
    bool thumbstickWasReset = true;
    bool shootPressed = false;
    bool shootPrevPressed = false;
    bool delayShot = false;        // hold fire back until it is released (set by menu steps)
    float heldDelayTime = 0.25f;   // seconds between repeated horizontal moves
    float currentHeldTime = 0.0f;  // seconds off centre since the last move

  private:
    void gameplayStep();
    void menuStep();
};

// Reports no connection on this platform; its button flags are read as pulses when fed.
class QXAppleGameController {
  public:
    void Awake() {}
    void Init(script_controllerInputManager& manager) { inputManager = &manager; }
    void Update() { pausePressed = false; }
    void ProcessInputForMenuNavigation();
    void ProcessInputForGameplay();
    bool IsConnected() const { return controllerConnected; }
    CONTROLLER_TYPE GetControllerType() const { return CONTROLLER_TYPE::APPLEGAMECONTROLLER; }

    script_controllerInputManager* inputManager = nullptr;
    bool controllerConnected = false;
    bool keyPressedThisFrame = false;
    bool leftPressed = false, rightPressed = false, upPressed = false, downPressed = false;
    bool tabLeftPressed = false, tabRightPressed = false, confirmPressed = false, dismissPressed = false;
    bool pausePressed = false, shootPressed = false;
    bool leftPrevPressed = false, rightPrevPressed = false, upPrevPressed = false, downPrevPressed = false;
    bool tabLeftPrevPressed = false, tabRightPrevPressed = false, confirmPrevPressed = false;
    bool dismissPrevPressed = false, pausePrevPressed = false, shootPrevPressed = false;
    float steering = 0.0f;
    bool extendedProfile = false;

  private:
    void storePrevious();
    void clearPulses();
};

// Pads named "NVIDIA Controller v01".
class QXShieldController {
  public:
    void Init(script_controllerInputManager& manager);
    void Update();
    bool IsConnected() const { return controllerConnected; }
    CONTROLLER_TYPE GetControllerType() const { return CONTROLLER_TYPE::SHIELD; }

    script_controllerInputManager* inputManager = nullptr;
    bool controllerConnected = false;
    float analogDigitalThreshold = 0.5f;
    float analogDigitalReset = 0.1f;
    bool thumbstickWasReset = true;
    bool shootPressed = false;
    bool shootPrevPressed = false;

  private:
    void gameplayStep();
    void menuStep();
};

// Keys and the mouse. Never connected on this platform: only a mode change passed to a connected
// keyboard adapter sets its connection.
class QXKeyboardController {
  public:
    void Init(script_controllerInputManager& manager) { inputManager = &manager; }
    void Update();
    void SwitchInputMode(INPUT_MODE mode);
    bool IsConnected() const { return controllerConnected; }
    CONTROLLER_TYPE GetControllerType() const { return CONTROLLER_TYPE::KEYBOARD; }

    script_controllerInputManager* inputManager = nullptr;
    bool controllerConnected = false;
    bool shootPressed = false;
    bool shootPrevPressed = false;
    bool delayShot = false;
    engine::Vec3 lastMousePos{0.0f};
    bool _menuUpPressed = false, _menuDownPressed = false, _menuLeftPressed = false;
    bool _menuRightPressed = false, _menuConfirmPressed = false, _menuCancelPressed = false;

  private:
    void gameplayStep();
    void menuStep();
};

// Pads named "Odie Game Controller" or containing "Gamepad".
class QXOdieController {
  public:
    void Init(script_controllerInputManager& manager);
    void Update();
    bool IsConnected() const { return controllerConnected; }
    CONTROLLER_TYPE GetControllerType() const { return CONTROLLER_TYPE::ODIE_CONTROLLER; }

    script_controllerInputManager* inputManager = nullptr;
    bool controllerConnected = false;
    float analogDigitalThreshold = 0.5f;
    float analogDigitalReset = 0.1f;
    bool thumbstickWasReset = true;
    bool shootPressed = false;
    bool shootPrevPressed = false;
    float heldDelayTime = 0.25f;
    float currentHeldTime = 0.0f;

  private:
    void gameplayStep();
    void menuStep();
};

// The default adapter: any listed joystick connects it.
class QXGenericGamepad {
  public:
    void Init(script_controllerInputManager& manager, bool isDefault);
    void CheckConnected();
    void Update();
    bool IsConnected() const { return controllerConnected; }
    CONTROLLER_TYPE GetControllerType() const { return CONTROLLER_TYPE::GENERIC_GAMEPAD; }

    script_controllerInputManager* inputManager = nullptr;
    bool controllerConnected = false;
    bool isDefaultController = false;
    float analogDigitalThreshold = 0.5f;
    float analogDigitalReset = 0.1f;
    bool thumbstickWasReset = true;
    bool shootPressed = false;
    bool shootPrevPressed = false;
    float heldDelayTime = 0.25f;
    float currentHeldTime = 0.0f;

  private:
    void gameplayStep();
    void menuStep();
};
