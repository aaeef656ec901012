/*
 * Passes each simulated move to the matching handler of the controller input script. The script is
 * fetched anew on every call, so no reference to it outlives a move. A move has no return value;
 * tests must look at the resulting UI state.
 */
#include "ui/Driver.h"

#include "run/input/ControllerInputManager.h"
#include "run/input/script_controllerInputManager.h"

namespace ui {

void next() {
    ControllerInputManager::Script().OnNextButtonPressed();
}
void previous() {
    ControllerInputManager::Script().OnPreviousButtonPressed();
}
void confirm() {
    ControllerInputManager::Script().OnConfirmButtonPressed();
}
void back() {
    ControllerInputManager::Script().OnDismissButtonPressed();
}
void tabLeft() {
    ControllerInputManager::Script().OnTabLeft();
}
void tabRight() {
    ControllerInputManager::Script().OnTabRight();
}
void tierUp() {
    ControllerInputManager::Script().OnMoveUpATier();
}
void tierDown() {
    ControllerInputManager::Script().OnMoveDownATier();
}

}  // namespace ui
