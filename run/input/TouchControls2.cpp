/*
 * Turns touches, device tilt, the keyboard axis or values written in by a controller into one
 * steering number and a fire state. SwitchControls picks the scheme and works out the pixel
 * layout; InputHandler then sorts touches by that layout into side flags, fire or a stick
 * position, and update ramps the steering from the flags in touch and controller modes. Tilt and
 * keyboard steering are sampled when GetSteeringValue is called, so in those modes GetTilt, which
 * uses the stored number, is as fresh as the last such call.
 */
#include "run/input/TouchControls2.h"

#include <algorithm>
#include <cmath>

#include "core/profile/PlayerProfile.h"
#include "core/util/Number.h"
#include "engagement/AnalyticsHelper.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Screen.h"
#include "run/RunUtil.h"
#include "run/input/ControllerInputManager.h"
#include "run/input/ForceTouchManager.h"

namespace {
// Used when the platform reports no screen density, so the layout never divides by 0.
constexpr float kFallbackDpi = 160.0f;

std::string text(float v) {
    return hf::formatRoundTrip(v);
}
}  // namespace

void TouchControls2::start() {
    AddToRestartList();
    if (touchSurface)
        touchSurface->OnPointer.add([this](const TouchPointerEvent& e) { InputHandler(e); }, lifeToken());
    // SwitchControls reads this key straight afterwards and casts it to a mode, so a profile
    // without one gets TOUCH first.
    if (!PlayerProfile::HasLocalKey(PlayerProfile::LocalId::CONTROL_METHOD))
        PlayerProfile::SetLocalInt(PlayerProfile::LocalId::CONTROL_METHOD, int(CONTROL_MODE::TOUCH));
    SwitchControls();
}

void TouchControls2::Init() {
    analogOrigin = 0.0f;
    shooting = shot = left = right = false;
    steering = 0.0f;
}

// ---------------------------------------------------------------- layout

void TouchControls2::SwitchControls() {
    // Starting from the stored scheme on every call is what undoes the CONTROLLER override below
    // once no controller is connected.
    mode = CONTROL_MODE(PlayerProfile::GetLocalInt(PlayerProfile::LocalId::CONTROL_METHOD));
    float dpi = engine::Screen::dpi();
    const float w = float(engine::Screen::width());
    const int h = engine::Screen::height();
    engine::Log::info("Changing control scheme with screen width " + text(w) + " and dpi " + text(dpi));
    // Written as a negated comparison so that a NaN density is caught as well as zero and negative
    // ones.
    if (!(dpi > 0.0f)) {
        engine::Log::warning("Screen density " + text(dpi) + " unusable; laying out at " +
                             text(kFallbackDpi) + " dpi");
        dpi = kFallbackDpi;
    }
    // Screen diagonal in inches: 1600 x 1200 pixels at 200 dpi is 2000 pixels, or 10 inches.
    const float inches = std::sqrt(w * w + float(h * h)) / dpi;

    CONTROL_MODE layout = mode;
    if (ControllerInputManager::IsControllerConnected()) {
        // Mode and layout part ways here: steering follows the controller, yet the touch zones are
        // still laid out because InputHandler sends touches to TouchInput in this mode too.
        mode = CONTROL_MODE::CONTROLLER;
        layout = CONTROL_MODE::TOUCH;
    }
    switch (layout) {
        case CONTROL_MODE::TILT:
            // With the default constants a 10 inch screen gives 0.2 + 0.02 * 10 = 0.4 g for full
            // steering.
            tiltRange = tiltRangeConstant + tiltRangeVariable * inches;
            engine::Log::info("Control scheme TILT with a range of " + text(tiltRange));
            break;
        case CONTROL_MODE::TOUCH: {
            // With the defaults, 10 inches at 200 dpi gives 200 * (0.6 + 0.06 * 10) = 240 pixels,
            // so on a 1600 pixel wide screen LEFT is below 240 and RIGHT above 1360.
            const float zone = dpi * (digitalSizeConstant + digitalSizeVariable * inches);
            leftSection = zone;
            rightSection = w - zone;
            engine::Log::info("Control scheme TOUCH with " + text(zone) + " pixel touch sections on a " +
                              text(inches) + " inch screen");
            break;
        }
        case CONTROL_MODE::STICK_LEFT:
        case CONTROL_MODE::STICK_RIGHT: {
            const bool stickLeft = layout == CONTROL_MODE::STICK_LEFT;
            // Equal bounds leave no centre zone beyond the dividing x itself. The stick side gets
            // 60% of the width in both schemes: left of 0.6 w, or right of 0.4 w.
            leftSection = rightSection = (stickLeft ? 0.6f : 0.4f) * w;
            analogSize = analogDistance * dpi;
            engine::Log::info(std::string(stickLeft ? "Control scheme STICK_LEFT with "
                                                    : "Control scheme STICK_RIGHT with ") +
                              text(analogSize) + " pixel joystick range");
            break;
        }
        default:
            engine::Log::info("Invalid control mode");
            break;
    }
}

TouchControls2::CONTROL_SECTION TouchControls2::GetSection(float x) const {
    if (x < leftSection) return CONTROL_SECTION::LEFT;
    if (x > rightSection) return CONTROL_SECTION::RIGHT;
    return CONTROL_SECTION::CENTRE;
}

// ---------------------------------------------------------------- touches

bool TouchControls2::isRelease(TouchPointerKind k) {
    // All three ways a touch can end count, so a finger lifted outside the area still lets go of
    // what it held.
    return k == TouchPointerKind::RELEASE || k == TouchPointerKind::TAP || k == TouchPointerKind::RELEASE_OFF;
}

void TouchControls2::InputHandler(const TouchPointerEvent& e) {
    switch (mode) {
        case CONTROL_MODE::TILT:
            TiltInput(e);
            break;
        case CONTROL_MODE::STICK_LEFT:
            StickInputLeft(e);
            break;
        case CONTROL_MODE::STICK_RIGHT:
            StickInputRight(e);
            break;
        default:
            // Relies on the enum order: TOUCH, KEYBOARD and CONTROLLER arrive here, while a stored
            // value below TILT is ignored.
            if (int(mode) >= int(CONTROL_MODE::TOUCH)) TouchInput(e);
            break;
    }
}

void TouchControls2::TiltInput(const TouchPointerEvent& e) {
    if (e.evt == TouchPointerKind::PRESS)
        SetShoot(true);
    else if (isRelease(e.evt))
        SetShoot(false);
}

void TouchControls2::TouchInput(const TouchPointerEvent& e) {
    const bool press = e.evt == TouchPointerKind::PRESS;
    // Drags are dropped, so sliding into another zone does not change what the finger controls.
    if (!press && !isRelease(e.evt)) return;
    // Using the starting point makes a release clear the same flag its press set, wherever the
    // finger has moved since.
    switch (GetSection(e.origPos.x)) {
        case CONTROL_SECTION::LEFT:
            left = press;
            break;
        case CONTROL_SECTION::RIGHT:
            right = press;
            break;
        default:
            SetShoot(press);
            break;
    }
}

void TouchControls2::StickInputLeft(const TouchPointerEvent& e) {
    stickInput(e, CONTROL_SECTION::LEFT);
}

void TouchControls2::StickInputRight(const TouchPointerEvent& e) {
    stickInput(e, CONTROL_SECTION::RIGHT);
}

// A press on the stick side just places the stick's centre; steering keeps its value until the
// first drag. A release is judged by where the touch began, so lifting the stick finger centres
// the steering without touching fire.
void TouchControls2::stickInput(const TouchPointerEvent& e, CONTROL_SECTION stickSide) {
    const CONTROL_SECTION fireSide =
        stickSide == CONTROL_SECTION::LEFT ? CONTROL_SECTION::RIGHT : CONTROL_SECTION::LEFT;
    const CONTROL_SECTION section = GetSection(e.origPos.x);
    if (e.evt == TouchPointerKind::PRESS) {
        if (section == fireSide)
            SetShoot(true);
        else if (section == stickSide)
            analogOrigin = e.origPos.x;
    } else if (isRelease(e.evt)) {
        if (section == stickSide)
            steering = 0.0f;
        else
            SetShoot(false);
    } else if (e.evt == TouchPointerKind::DRAG && section == stickSide) {
        stickStep(e.devicePos.x);
    }
}

// The origin follows the finger past full deflection, so a reversal takes effect at once.
void TouchControls2::stickStep(float x) {
    // With a centre at 200 and a size of 70 pixels, x = 235 steers 0.5. At x = 290 steering is 1
    // and the centre moves to 220, so coming back to 255 already gives 0.5. SwitchControls must
    // have set analogSize for a stick layout first.
    const float s = (x - analogOrigin) / analogSize;
    if (s > 1.0f) {
        analogOrigin = x - analogSize;
        steering = 1.0f;
    } else if (s < -1.0f) {
        analogOrigin = x + analogSize;
        steering = -1.0f;
    } else {
        steering = s;
    }
}

// ---------------------------------------------------------------- per frame

void TouchControls2::update() {
    // The remaining modes need no ramp: stick drags set the steering directly, and tilt and
    // keyboard are sampled in GetSteeringValue.
    if (mode == CONTROL_MODE::CONTROLLER) {
        UpdateControllerSteering();
        UpdateDigitalSteering();
    } else if (mode == CONTROL_MODE::TOUCH) {
        ForceTouchManager* pressure = ForceTouchManager::Instance();
        if (pressure && pressure->ForceTouchEnabled())
            UpdateForceTouchSteering();
        else
            UpdateDigitalSteering();
    }
}

// Moves by one step at most and stops exactly on the target: at 4 per second a 0.02 s frame allows
// 0.08, so 0.05 goes to 0 and not past it.
void TouchControls2::rampTowards(float target) {
    const float step = digitalAcceleration * engine::Time::deltaTime();
    if (steering > target)
        steering = std::max(target, steering - step);
    else
        steering = std::min(target, steering + step);
}

// Holding both sides counts as holding neither and returns to centre. At the default 4 per second,
// centre to full lock takes 0.25 s and full left to full right 0.5 s.
void TouchControls2::UpdateDigitalSteering() {
    const float step = digitalAcceleration * engine::Time::deltaTime();
    if (left && !right) {
        if (steering > -1.0f) steering = std::max(-1.0f, steering - step);
    } else if (right && !left) {
        if (steering < 1.0f) steering = std::min(1.0f, steering + step);
    } else if (steering < 0.0f) {
        steering = std::min(0.0f, steering + step);
    } else {
        steering = std::max(0.0f, steering - step);
    }
}

void TouchControls2::UpdateControllerSteering() {
    if (!usedStickToSteer) UpdateDigitalSteering();
}

// Pressure sets how far to steer and the ramp how fast, so a light press settles at partial
// steering. The force is unsigned by side, hence the minus for left.
void TouchControls2::UpdateForceTouchSteering() {
    if (left && !right)
        rampTowards(-GetTouchForce(CONTROL_SECTION::LEFT));
    else if (right && !left)
        rampTowards(GetTouchForce(CONTROL_SECTION::RIGHT));
    else
        rampTowards(0.0f);
}

float TouchControls2::GetTouchForce(CONTROL_SECTION section) const {
    ForceTouchManager* pressure = ForceTouchManager::Instance();
    if (!pressure) return 0.0f;
    const float w = float(engine::Screen::width());
    for (const ForceTouch& t : pressure->GetTouches()) {
        // These positions are fractions of the screen width, while the section bounds are in
        // pixels.
        if (GetSection(t.position.x * w) != section) continue;
        // A device that reports no maximum gives no usable pressure.
        const float p = t.maxForce > 0.0f ? t.force / t.maxForce : 0.0f;
        return pressure->ForceCurve().evaluate(p);
    }
    return 0.0f;
}

// ---------------------------------------------------------------- readers

float TouchControls2::GetSteeringValue() {
    // Catches stored values past the last real scheme. The touch, stick and controller modes match
    // no branch here and return the value already built up.
    if (int(mode) > int(CONTROL_MODE::CONTROLLER)) {
        steering = 0.0f;
    } else if (mode == CONTROL_MODE::TILT) {
        const float a = engine::Input::acceleration().x;
        // Both signs are scaled and limited alike: with a range of 0.4, a reading of 0.2 gives 0.5
        // and -0.6 gives -1.
        steering = a > 0.0f ? std::min(1.0f, a / tiltRange) : -std::min(1.0f, -a / tiltRange);
    } else if (mode == CONTROL_MODE::KEYBOARD) {
        steering = engine::Input::getAxis("Horizontal");
    }
    if (!engine::math::approximately(steering, 0.0f))
        if (AnalyticsHelper* a = AnalyticsHelper::GetInstance()) a->Steered();
    return steering;
}

// A large screen gives a tilt range above 1 g, which is no sine: the arcsine is taken of it
// limited to -1..1.
float TouchControls2::GetTilt() {
    // The factor turns radians into degrees. A range of 0.5 is 30 degrees at full steering, so
    // steering of -0.5 gives -15.
    return steering * 57.29578f * std::asin(std::clamp(tiltRange, -1.0f, 1.0f));
}

bool TouchControls2::keyboardFireHeld() {
    using engine::Input;
    using K = engine::KeyCode;
    return Input::getKey(K::LeftControl) || Input::getKey(K::RightControl) || Input::getKey(K::Space) ||
           Input::getKey(K::Keypad0) || Input::getKey(K::KeypadEnter) || Input::getMouseButton(0);
}

bool TouchControls2::keyboardFireDown() {
    using engine::Input;
    using K = engine::KeyCode;
    return Input::getKeyDown(K::LeftControl) || Input::getKeyDown(K::RightControl) ||
           Input::getKeyDown(K::Space) || Input::getKeyDown(K::Keypad0) ||
           Input::getKeyDown(K::KeypadEnter) || Input::getMouseButtonDown(0);
}

bool TouchControls2::Shooting() const {
    return shooting || (mode == CONTROL_MODE::KEYBOARD && keyboardFireHeld());
}

bool TouchControls2::HasShot() {
    // Key-down is true just in the frame of the press and is not stored in the latch, so keyboard
    // fire is noticed by callers that ask every frame.
    const bool was = shot || (mode == CONTROL_MODE::KEYBOARD && keyboardFireDown());
    shot = false;
    return was;
}

void TouchControls2::Enable() {
    hf::run::setActiveRecursively(gameObject(), true);
}

void TouchControls2::Disable() {
    hf::run::setActiveRecursively(gameObject(), false);
    // A touch surface that is deactivated forgets its fingers without sending releases, so a held
    // side or fire button has to be dropped by hand.
    shooting = shot = left = right = false;
    steering = 0.0f;
}
