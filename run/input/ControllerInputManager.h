#pragma once
// The static entry to game-controller input. This first form keeps the input mode and the two
// permission switches; controller detection and menu navigation join with the input layer.
// No controller is ever connected here.
#include "engine/Enum.h"

HF_ENUM(INPUT_MODE, int, MENU, POPUP, GAMEPLAY, NUM_INPUT_MODES)

class ControllerInputManager {
  public:
    static void Init() {}
    static bool IsControllerConnected() { return false; }
    static INPUT_MODE GetInputMode();
    static void SwitchInputMode(INPUT_MODE newMode);
    static void AllowGamePausing(bool allow);
    static void AllowInputProcessing(bool allow);
    static bool GamePausingAllowed();
    static bool InputProcessingAllowed();
};
