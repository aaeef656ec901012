#pragma once
// Pressure touch: whether the device measures pressure, whether the player has pressure steering
// on, the pressure touches down now, and the curve that turns a normalised pressure into a
// steering target. The settings and pause-menu toggle shows only where it applies.
#include <memory>
#include <string>
#include <vector>

#include "core/util/Singleton.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace hf::platform {
class PressureTouchSource;
}

struct ForceTouch {
    engine::Vec2 position{0.0f};  // fractions 0..1 of the screen width and height
    float force = 0.0f;
    float maxForce = 0.0f;
};

class ForceTouchManager : public Tavlin::Core::Singleton<ForceTouchManager> {
    HF_BEHAVIOUR(ForceTouchManager, Tavlin::Core::Singleton<ForceTouchManager>)

    // The device's pressure source, read when the manager first becomes active. Without one
    // (this platform) there is no pressure support.
    static void UseSource(std::shared_ptr<hf::platform::PressureTouchSource> source);

    void awake() override;

    bool DeviceHasForceTouchSupport();
    // Support, and the stored FORCE_TOUCH_ENABLED is not 1.
    bool ForceTouchEnabled();
    std::vector<ForceTouch> GetTouches() const;
    void RegisterForForceTouches();
    void ForceClearAllTouches();

    float ForceTouchesDeltaThreshold() const { return m_forceTouchesDeltaThreshold; }
    void ForceTouchesDeltaThreshold(float v);
    float ForceTouchThresholdMin() const { return m_forceTouchThresholdMin; }
    void ForceTouchThresholdMin(float v);
    float ForceTouchThresholdMax() const { return m_forceTouchThresholdMax; }
    void ForceTouchThresholdMax(float v);
    float ForceTouchSpeedMin() const { return m_forceTouchSpeedMin; }
    void ForceTouchSpeedMin(float v);
    float ForceTouchSpeedMax() const { return m_forceTouchSpeedMax; }
    void ForceTouchSpeedMax(float v);
    const engine::AnimationCurve& ForceCurve() const { return m_forceCurve; }
    void ForceCurve(engine::AnimationCurve curve) { m_forceCurve = std::move(curve); }
    // Two zero-slope keys: (threshold min, speed min) and (threshold max, speed max).
    void RecalculateForceCurve();

    bool haveCheckedForForceTouchSupport() const { return m_haveCheckedForForceTouchSupport; }

  private:
    float m_forceTouchesDeltaThreshold = 0.5f;
    float m_forceTouchThresholdMin = 0.15f;
    float m_forceTouchThresholdMax = 0.7f;
    float m_forceTouchSpeedMin = 0.15f;
    float m_forceTouchSpeedMax = 1.0f;
    engine::AnimationCurve m_forceCurve;
    bool m_haveCheckedForForceTouchSupport = false;
    bool m_deviceHasForceTouchSupport = false;
    std::shared_ptr<hf::platform::PressureTouchSource> source_;
};

// A settings control shown only on devices with pressure support.
class ForceTouchMenuItem : public engine::Behaviour {
    HF_BEHAVIOUR(ForceTouchMenuItem, engine::Behaviour)

    void start() override;
    virtual bool ShouldShow();
};

// The pressure-steering switch of the settings and pause menus.
class ForceTouchToggle : public ForceTouchMenuItem {
    HF_BEHAVIOUR(ForceTouchToggle, ForceTouchMenuItem)

    // Support, no game controller, and the stored scheme is TOUCH.
    bool ShouldShow() override;
    bool ForceTouchEnabled();
    // Called by the menus when they open and after the steering scheme changed.
    void Init();
    void SetToggleState(bool On);
    // The button's press: flips the stored switch and the shown state.
    void OnToggle();

    std::string ForceTouchSelectionState = "OFF";  // the state shown: "ON" or "OFF"
    engine::Ref<engine::GameObject> forceTouchButton;
};
