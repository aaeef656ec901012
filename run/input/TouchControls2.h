#pragma once
// The run's steering value (-1 full left .. +1 full right) and fire input. This first form
// keeps the steering value, the touch ramp of the held side flags and the fire latch; the
// per-scheme layouts and touch handling join with the input layer.
#include "engine/Enum.h"
#include "run/script_restartable.h"

class TouchControls2 : public script_restartable {
    HF_BEHAVIOUR(TouchControls2, script_restartable)

    HF_NESTED_ENUM(CONTROL_MODE, int, TILT, TOUCH, STICK_LEFT, STICK_RIGHT, KEYBOARD, CONTROLLER,
                   NUM_CONTROL_MODES)
    HF_NESTED_ENUM(CONTROL_SECTION, int, LEFT, CENTRE, RIGHT)

    static TouchControls2* GetInstance() { return s_instance.get(); }

    void awake() override { s_instance = this; }
    void start() override { AddToRestartList(); }
    void update() override;
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }
    void Init() override;

    float GetSteeringValue();
    // A roll angle in degrees.
    float GetTilt();
    CONTROL_MODE GetMode() const { return mode; }
    bool Shooting() const { return shooting; }
    // Fire pressed since last asked; clears the latch.
    bool HasShot();
    void ClearShot() { shooting = shot = false; }
    // Sets fire held and the latch both (false also drops an unconsumed press).
    void SetShoot(bool isShooting) { shooting = shot = isShooting; }
    void SetTurnLeft(bool turn) { left = turn; }
    void SetTurnRight(bool turn) { right = turn; }
    // 0 is ignored: only the ramps bring the value back to 0.
    void SetSteer(float steer) {
        if (steer != 0.0f) steering = steer;
    }
    void SetUsedControllerStick(bool used) { usedStickToSteer = used; }
    // Activates / deactivates this object with its children; Disable also drops all input.
    void Enable();
    void Disable();
    void UpdateDigitalSteering();

    float digitalAcceleration = 4.0f;  // steering gained per second while a side is held
    float tiltRange = 0.5f;            // accelerometer g for full steering

    CONTROL_MODE mode = CONTROL_MODE::TOUCH;
    bool shooting = false;
    bool shot = false;
    bool left = false;
    bool right = false;
    float steering = 0.0f;
    bool usedStickToSteer = false;

  private:
    static inline engine::Ref<TouchControls2> s_instance;
};
