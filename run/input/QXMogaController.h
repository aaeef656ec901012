#pragma once
// The adapter for pads served by the pad vendor's gamepad service. It follows the service's
// connection state (and raises the connection events), and reads the pad through the engine's
// joystick buttons and named axes that RegisterControls binds to the service's codes. The
// controller-input component does not create it.
#include <memory>

#include "engine/Enum.h"
#include "run/input/ControllerInputManager.h"

namespace hf::platform {
class GamepadService;
}
class script_controllerInputManager;

class QXMogaController {
  public:
    HF_NESTED_ENUM(ControllerState, int, DISCONNECTED, CONNECTING, CONNECTED)

    explicit QXMogaController(std::shared_ptr<hf::platform::GamepadService> service);
    void Init(script_controllerInputManager& manager);
    void RegisterControls();
    // The per-frame step.
    void ProcessControllerState();
    void UpdateInputStates();
    void ProcessInputState();
    void ProcessInputForGameplay();
    void ProcessInputForMenuNavigation();
    void ResetButtonStates();
    bool IsConnected() const { return controller_state == ControllerState::CONNECTED; }
    CONTROLLER_TYPE GetControllerType() const { return controllerType; }

    script_controllerInputManager* inputManager = nullptr;
    ControllerState controller_state = ControllerState::DISCONNECTED;
    CONTROLLER_TYPE controllerType = CONTROLLER_TYPE::NONE;
    bool thumbstickWasReset = true;
    bool thumbstickBeingUsed = false;
    float currentLeftStickHorizontal = 0.0f;
    float currentLeftStickVertical = 0.0f;
    float currentRightStickHorizontal = 0.0f;
    float currentRightTrigger = 0.0f;
    float currentLeftTrigger = 0.0f;
    float prevRightTrigger = 0.0f;
    float prevLeftTrigger = 0.0f;
    bool keyPressedThisFrame = false;
    bool leftPressed = false, rightPressed = false, upPressed = false, downPressed = false;
    bool tabLeft = false, tabRight = false, confirmPressed = false, dismissPressed = false;
    bool pausePressed = false, shootPressed = false, shootPrevPressed = false;

  private:
    std::shared_ptr<hf::platform::GamepadService> service_;
};
