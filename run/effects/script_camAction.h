#pragma once
// The camera roll of a run: leans the first-person view into the steering. On the camera, a
// child of the player object that carries the run controller.
#include "engine/Math.h"
#include "run/script_restartable.h"

class script_moveAction;

class script_camAction : public script_restartable {
    HF_BEHAVIOUR(script_camAction, script_restartable)

    float maxDelta = 65.0f;        // roll speed, degrees per second
    float tiltLimit = 10.0f;       // roll at full steering, degrees
    float initialAngleX = 355.0f;  // fixed pitch, degrees
    float tiltSensitivity = 0.5f;  // blend per frame in the tilt scheme
    engine::Ref<script_moveAction> moveScript;
    float angle = 0.0f;  // current roll in the tilt scheme, degrees

    void start() override;
    void update() override;
    void Init() override { angle = 0.0f; }

    // The camera's roll, taken into -180..180.
    float CurrentRoll() const;

  private:
    // Sets the camera's local angles. The same angles over the rotation they gave last time
    // would write that very rotation again: that only clears the caches below the camera.
    void setAngles(const engine::Vec3& e);

    engine::Vec3 setAngles_{0.0f};                      // the angles last set
    engine::Quat setRotation_{1.0f, 0.0f, 0.0f, 0.0f};  // the rotation they gave
    bool anglesSet_ = false;
    // The roll read from a rotation, kept while the camera still has that rotation.
    mutable engine::Quat rollFrom_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable float roll_ = 0.0f;
    mutable bool rollRead_ = false;
};
