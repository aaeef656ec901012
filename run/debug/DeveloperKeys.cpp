// The run controller's developer keys and death switch (debug builds).
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "run/PlayerInGameAttributes.h"
#include "run/script_moveAction.h"

namespace {
constexpr float kSpeedStep = 26.0f;  // units/s per speed key
}  // namespace

void script_moveAction::FlipDeathSwitch() {
    // keyToggle is the source here, with 0 meaning death on; the attribute is overwritten from it,
    // not read. The label turns red for on and white for off.
    keyToggle = keyToggle == 0 ? 1 : 0;
    const bool on = keyToggle == 0;
    if (attr) attr->deathOn = on;
    if (debugDeathCounter)
        debugDeathCounter->color = on ? engine::Color{1, 0, 0, 1} : engine::Color{1, 1, 1, 1};
}

void script_moveAction::DeveloperKeys() {
    using engine::Input;
    using K = engine::KeyCode;
    // Handled ahead of the attribute check, so the switch and its label respond even without
    // attributes.
    if (Input::getKeyUp(K::O)) FlipDeathSwitch();
    if (!attr) return;
    if (Input::getKeyDown(K::Equals)) {
        // Both speeds move together to keep their gap: 17 and 26 become 43 and 52.
        attr->maxSpeed += kSpeedStep;
        attr->startSpeed += kSpeedStep;
    }
    if (Input::getKeyDown(K::Minus)) {
        attr->maxSpeed -= kSpeedStep;
        attr->startSpeed -= kSpeedStep;
    }
    if (Input::getKeyDown(K::LeftBracket)) {
        // A top speed of exactly 0 marks the halted state. The next press restores fixed values,
        // not the speeds held before halting.
        if (attr->maxSpeed == 0.0f) {
            attr->maxSpeed = 26.0f;
            forwardSpeed = 26.0f;
            attr->startSpeed = 17.0f;
        } else {
            attr->maxSpeed = 0.0f;
            forwardSpeed = 0.0f;
        }
    }
}
