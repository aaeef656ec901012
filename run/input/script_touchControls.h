#pragma once
// The older run touch input: one object per steering scheme with its own buttons, of which only
// the object serving the stored CONTROL_METHOD stays active. It offers the readers of the newer
// touch controls, but the run reads those; it takes part only where a scene carries it.
#include "engine/Math.h"
#include "run/input/TouchSurface.h"
#include "run/script_restartable.h"

class script_touchControls : public script_restartable {
    HF_BEHAVIOUR(script_touchControls, script_restartable)

    static script_touchControls* GetInstance() { return instance.get(); }

    void start() override;
    void update() override;
    void onDestroy() override {
        if (instance.get() == this) instance.reset();
    }
    void Init() override;

    // Becomes the instance when this object serves the stored scheme; otherwise switches off.
    void CheckAvailability();
    // Re-checks every sibling and activates the object of the resulting instance.
    void SwitchControls();
    void UpdateDigitalSteering();

    void LeftInput(const TouchPointerEvent& e);
    void RightInput(const TouchPointerEvent& e);
    void ShootInput(const TouchPointerEvent& e);
    void AnalogInput(const TouchPointerEvent& e);

    float GetSteeringValue();
    float GetTilt() const;
    bool Shooting() const;
    // The latch (or, for the keyboard, Left Ctrl going down); clears the latch.
    bool HasShot();
    void ClearShot() { shooting = shot = false; }
    bool TurningLeft() const { return left; }
    bool TurningRight() const { return right; }
    void Disable();
    void Enable();

    static inline engine::Ref<script_touchControls> instance;
    engine::Ref<TouchSurface> leftButton;
    engine::Ref<TouchSurface> rightButton;
    engine::Ref<TouchSurface> shootButton;
    engine::Ref<TouchSurface> analogZone;
    float analogDistance =
        100.0f;                    // pixels for full stick deflection; in the tilt scheme g for full steering
    float digitalMaxDelta = 4.0f;  // steering gained per second in the buttons scheme
    int controlNumber = 1;         // the CONTROL_METHOD value this object serves
    bool left = false;
    bool right = false;
    float steering = 0.0f;
    bool shooting = false;
    bool shot = false;
    engine::Vec3 origin{0.0f};

  private:
    static bool isRelease(TouchPointerKind k);
};
