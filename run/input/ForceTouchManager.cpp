/*
 * Decides whether pressure steering is available and enabled, and keeps the tuning for its force
 * curve. A source handed to UseSource is picked up by awake, which caches its support flag for
 * later queries. The setters keep each minimum at or below its maximum and rebuild the curve. The
 * menu items read the manager through Instance and hide themselves when it is absent or reports no
 * support.
 */
#include "run/input/ForceTouchManager.h"

#include <algorithm>

#include "core/profile/PlayerProfile.h"
#include "engine/StaticRegistry.h"
#include "platform/PressureTouch.h"
#include "run/input/ControllerInputManager.h"
#include "run/input/TouchControls2.h"

namespace {
std::shared_ptr<hf::platform::PressureTouchSource> s_source;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

HF_STATIC_RESET(forceTouchSource) {
    s_source.reset();
}

// Call this before the manager awakes: awake copies the pointer into source_, so a later change
// does not reach that instance.
void ForceTouchManager::UseSource(std::shared_ptr<hf::platform::PressureTouchSource> source) {
    s_source = std::move(source);
}

void ForceTouchManager::awake() {
    source_ = s_source ? s_source : std::make_shared<hf::platform::NoPressureTouchSource>();
    m_haveCheckedForForceTouchSupport = true;
    m_deviceHasForceTouchSupport = source_->supported();
    // Without support the curve stays default-constructed until a threshold or speed setter runs.
    if (m_deviceHasForceTouchSupport) RecalculateForceCurve();
}

bool ForceTouchManager::DeviceHasForceTouchSupport() {
    m_haveCheckedForForceTouchSupport = true;
    return m_deviceHasForceTouchSupport;
}

// The stored value is inverted: 1 means switched off, while 0 or any other value leaves pressure
// steering on.
bool ForceTouchManager::ForceTouchEnabled() {
    m_haveCheckedForForceTouchSupport = true;
    return m_deviceHasForceTouchSupport &&
           PlayerProfile::GetLocalInt(PlayerProfile::LocalId::FORCE_TOUCH_ENABLED) != 1;
}

std::vector<ForceTouch> ForceTouchManager::GetTouches() const {
    std::vector<ForceTouch> out;
    // source_ is null until awake has run, so an early caller gets an empty list.
    if (!source_) return out;
    for (const hf::platform::PressureSample& s : source_->touches())
        out.push_back({s.position, s.force, s.maxForce});
    return out;
}

void ForceTouchManager::RegisterForForceTouches() {
    if (source_) source_->registerForTouches();
}

void ForceTouchManager::ForceClearAllTouches() {
    if (source_) source_->clearAllTouches();
}

void ForceTouchManager::ForceTouchesDeltaThreshold(float v) {
    // This value is not part of the curve, so no rebuild is needed.
    m_forceTouchesDeltaThreshold = clamp01(v);
}

void ForceTouchManager::ForceTouchThresholdMin(float v) {
    // The limit is the current maximum. With the default maximum of 0.7, asking for 0.8 stores
    // 0.7, so to raise both ends, set the maximum first.
    m_forceTouchThresholdMin = std::min(clamp01(v), m_forceTouchThresholdMax);
    RecalculateForceCurve();
}

void ForceTouchManager::ForceTouchThresholdMax(float v) {
    m_forceTouchThresholdMax = std::max(clamp01(v), m_forceTouchThresholdMin);
    RecalculateForceCurve();
}

void ForceTouchManager::ForceTouchSpeedMin(float v) {
    m_forceTouchSpeedMin = std::min(clamp01(v), m_forceTouchSpeedMax);
    RecalculateForceCurve();
}

void ForceTouchManager::ForceTouchSpeedMax(float v) {
    m_forceTouchSpeedMax = std::max(clamp01(v), m_forceTouchSpeedMin);
    RecalculateForceCurve();
}

void ForceTouchManager::RecalculateForceCurve() {
    // With the default values the keys are (0.15, 0.15) and (0.7, 1.0). Rebuilding replaces any
    // curve given to ForceCurve.
    m_forceCurve = engine::AnimationCurve({{m_forceTouchThresholdMin, m_forceTouchSpeedMin, 0.0f, 0.0f},
                                           {m_forceTouchThresholdMax, m_forceTouchSpeedMax, 0.0f, 0.0f}});
}

// ---------------------------------------------------------------- menu items

void ForceTouchMenuItem::start() {
    gameObject().setActive(ShouldShow());
}

bool ForceTouchMenuItem::ShouldShow() {
    ForceTouchManager* m = ForceTouchManager::Instance();
    return m && m->DeviceHasForceTouchSupport();
}

bool ForceTouchToggle::ShouldShow() {
    // Support is tested first, so devices without it never reach the controller query, which can
    // create the controller component.
    return ForceTouchMenuItem::ShouldShow() && !ControllerInputManager::IsControllerConnected() &&
           PlayerProfile::GetLocalInt(PlayerProfile::LocalId::CONTROL_METHOD) ==
               int(TouchControls2::CONTROL_MODE::TOUCH);
}

bool ForceTouchToggle::ForceTouchEnabled() {
    ForceTouchManager* m = ForceTouchManager::Instance();
    return m && m->ForceTouchEnabled();
}

void ForceTouchToggle::Init() {
    SetToggleState(ShouldShow() && ForceTouchEnabled());
    // Sets the active state both ways, so a toggle hidden earlier comes back once its conditions
    // hold again.
    gameObject().setActive(ShouldShow());
}

void ForceTouchToggle::SetToggleState(bool On) {
    ForceTouchSelectionState = On ? "ON" : "OFF";
}

void ForceTouchToggle::OnToggle() {
    const bool v = ForceTouchEnabled();
    SetToggleState(!v);
    // v is the state before the press: if it was on, 1 is stored to turn it off, otherwise 0.
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::FORCE_TOUCH_ENABLED, v ? 1 : 0);
}
