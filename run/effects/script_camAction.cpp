/*
 * Rolls the camera against the steering while the run is in its GAME state, and otherwise leaves
 * it as it was. Outside the tilt scheme the roll moves at a limited speed, starting from the roll
 * read back from the transform; in the tilt scheme a stored angle is blended instead.
 */
#include "run/effects/script_camAction.h"

#include <cmath>
#include <cstring>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "run/input/TouchControls2.h"
#include "run/script_moveAction.h"

void script_camAction::start() {
    AddToRestartList();
    if (engine::Transform* p = transform().parent())
        moveScript = p->gameObject().getComponentInParent<script_moveAction>();
}

namespace {
// Bit for bit: a rotation of -0 reads as a roll of -0, not of 0.
template <typename T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

float script_camAction::CurrentRoll() const {
    const engine::Quat& q = transform().localRotation();
    if (!rollRead_ || !sameBits(q, rollFrom_)) {
        float roll = engine::math::toEuler(q).z;
        // 350 becomes -10, so a target of 10 lies 20 degrees away and not 340 the other way.
        if (roll > 180.0f) roll -= 360.0f;
        roll_ = roll;
        rollFrom_ = q;
        rollRead_ = true;
    }
    return roll_;
}

void script_camAction::setAngles(const engine::Vec3& e) {
    engine::Transform& t = transform();
    if (anglesSet_ && sameBits(e, setAngles_) && sameBits(t.localRotation(), setRotation_)) return;
    t.setLocalEulerAngles(e);
    setAngles_ = e;
    // Read back from the transform, so a rotation written by other code no longer matches and the
    // angles are set again.
    setRotation_ = t.localRotation();
    anglesSet_ = true;
}

void script_camAction::update() {
    TouchControls2* controls = TouchControls2::GetInstance();
    if (!moveScript || !controls || moveScript->currentState != script_moveAction::GameState::GAME) return;
    if (controls->GetMode() != TouchControls2::CONTROL_MODE::TILT) {
        const float target = -(moveScript->steering * tiltLimit);
        const float current = CurrentRoll();
        const float step = engine::Time::deltaTime() * maxDelta * engine::math::sign(target - current);
        // Lands on the target instead of swinging past it: at 9.5 with target 10, a step of 1.3
        // gives 10.
        const float roll = std::fabs(step) > std::fabs(target - current) ? target : current + step;
        setAngles({initialAngleX, 0.0f, roll});
    } else {
        angle = engine::math::lerpAngle(angle, moveScript->GetSteeringAngle(), tiltSensitivity);
        setAngles({initialAngleX, 0.0f, -angle});
    }
}
