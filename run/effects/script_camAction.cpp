#include "run/effects/script_camAction.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "run/input/TouchControls2.h"
#include "run/script_moveAction.h"

void script_camAction::start() {
    AddToRestartList();
    if (engine::Transform* p = transform().parent())
        moveScript = p->gameObject().getComponentInParent<script_moveAction>();
}

float script_camAction::CurrentRoll() const {
    float roll = transform().localEulerAngles().z;
    if (roll > 180.0f) roll -= 360.0f;
    return roll;
}

void script_camAction::update() {
    TouchControls2* controls = TouchControls2::GetInstance();
    if (!moveScript || !controls || moveScript->currentState != script_moveAction::GameState::GAME) return;
    if (controls->GetMode() != TouchControls2::CONTROL_MODE::TILT) {
        const float target = -(moveScript->steering * tiltLimit);
        const float current = CurrentRoll();
        const float step = engine::Time::deltaTime() * maxDelta * engine::math::sign(target - current);
        const float roll = std::fabs(step) > std::fabs(target - current) ? target : current + step;
        transform().setLocalEulerAngles({initialAngleX, 0.0f, roll});
    } else {
        angle = engine::math::lerpAngle(angle, moveScript->GetSteeringAngle(), tiltSensitivity);
        transform().setLocalEulerAngles({initialAngleX, 0.0f, -angle});
    }
}
