#pragma once
// The run's steering value (-1 full left .. +1 full right) and fire input, from the player's
// steering scheme: side touch zones with a ramp, a floating virtual stick, device tilt, the
// keyboard, or a game controller whose adapter writes into this component. The scheme is the
// stored CONTROL_METHOD, or CONTROLLER whenever a game controller is connected.
#include "engine/Enum.h"
#include "run/input/TouchSurface.h"
#include "run/script_restartable.h"

class TouchControls2 : public script_restartable {
    HF_BEHAVIOUR(TouchControls2, script_restartable)

    HF_NESTED_ENUM(CONTROL_MODE, int, TILT, TOUCH, STICK_LEFT, STICK_RIGHT, KEYBOARD, CONTROLLER,
                   NUM_CONTROL_MODES)
    HF_NESTED_ENUM(CONTROL_SECTION, int, LEFT, CENTRE, RIGHT)

    static TouchControls2* GetInstance() { return s_instance.get(); }

    void awake() override { s_instance = this; }
    void start() override;
    void update() override;
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }
    // Per-run reset: stick origin, fire, latch, side flags and steering. The scheme, the
    // sections, the tilt range and the controller-stick flag stay.
    void Init() override;

    // Re-reads the stored scheme and lays out the zones, the stick or the tilt range.
    void SwitchControls();
    float GetSteeringValue();
    // A roll angle in degrees.
    float GetTilt();
    CONTROL_MODE GetMode() const { return mode; }
    bool Shooting() const;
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

    CONTROL_SECTION GetSection(float x) const;
    // The pressure steering target of the first pressure touch in the section, or 0.
    float GetTouchForce(CONTROL_SECTION section) const;

    // Touch handling by scheme; the section of a touch is where it began.
    void InputHandler(const TouchPointerEvent& e);
    void TiltInput(const TouchPointerEvent& e);
    void TouchInput(const TouchPointerEvent& e);
    void StickInputLeft(const TouchPointerEvent& e);
    void StickInputRight(const TouchPointerEvent& e);

    // The per-frame ramps, each by at most digitalAcceleration x frame time.
    void UpdateDigitalSteering();
    void UpdateControllerSteering();
    void UpdateForceTouchSteering();

    engine::Ref<TouchSurface> touchSurface;  // the full-screen touch area feeding InputHandler
    float digitalSizeVariable = 0.06f;       // side-zone inches per inch of screen diagonal
    float digitalSizeConstant = 0.6f;        // base side-zone width, inches
    float analogDistance = 0.35f;            // finger travel for full stick deflection, inches
    float tiltRangeConstant = 0.2f;          // base tilt range, g
    float tiltRangeVariable = 0.02f;         // tilt range added per inch of screen diagonal, g
    float digitalAcceleration = 4.0f;        // steering gained per second while a side is held

    CONTROL_MODE mode = CONTROL_MODE::TOUCH;
    bool shooting = false;
    bool shot = false;
    bool left = false;
    bool right = false;
    float steering = 0.0f;
    float leftSection = 0.0f;   // screen x (pixels) below which a touch is LEFT
    float rightSection = 0.0f;  // screen x (pixels) above which a touch is RIGHT
    float analogOrigin = 0.0f;  // screen x (pixels) of the virtual stick's centre
    float analogSize = 0.0f;    // finger travel (pixels) for full stick deflection
    float tiltRange = 0.5f;     // accelerometer reading (g) for full steering
    bool usedStickToSteer = false;

  private:
    void stickStep(float x);
    void stickInput(const TouchPointerEvent& e, CONTROL_SECTION stickSide);
    void rampTowards(float target);
    static bool isRelease(TouchPointerKind k);
    static bool keyboardFireHeld();
    static bool keyboardFireDown();

    static inline engine::Ref<TouchControls2> s_instance;
};
