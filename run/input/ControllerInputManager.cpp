#include "run/input/ControllerInputManager.h"

#include "engine/StaticRegistry.h"

namespace {
INPUT_MODE s_mode = INPUT_MODE::MENU;
bool s_allowGamePausing = false;
bool s_allowInputProcessing = true;
}  // namespace

HF_STATIC_RESET(controllerInputState) {
    s_mode = INPUT_MODE::MENU;
    s_allowGamePausing = false;
    s_allowInputProcessing = true;
}

INPUT_MODE ControllerInputManager::GetInputMode() {
    return s_mode;
}
void ControllerInputManager::SwitchInputMode(INPUT_MODE newMode) {
    s_mode = newMode;
}
void ControllerInputManager::AllowGamePausing(bool allow) {
    s_allowGamePausing = allow;
}
void ControllerInputManager::AllowInputProcessing(bool allow) {
    s_allowInputProcessing = allow;
}
bool ControllerInputManager::GamePausingAllowed() {
    return s_allowGamePausing;
}
bool ControllerInputManager::InputProcessingAllowed() {
    return s_allowInputProcessing;
}
