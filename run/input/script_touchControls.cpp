/*
 * Turns touch, tilt or keyboard input into a steering value and a shooting state, by the scheme in
 * controlNumber. Pointer events reach the four handlers through the hooks set in start(); they set
 * flags, steering or the drag origin, which the getters hand to readers. The buttons scheme also
 * needs update() to ramp steering from the held flags, while tilt and keyboard are read when
 * asked. The static instance follows the stored CONTROL_METHOD, checked for one object by
 * CheckAvailability() and for all siblings by SwitchControls().
 */
#include "run/input/script_touchControls.h"

#include <algorithm>
#include <cmath>

#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "run/RunUtil.h"

namespace {
int storedMethod() {
    return PlayerProfile::GetLocalInt(PlayerProfile::LocalId::CONTROL_METHOD);
}
}  // namespace

bool script_touchControls::isRelease(TouchPointerKind k) {
    return k == TouchPointerKind::RELEASE || k == TouchPointerKind::TAP || k == TouchPointerKind::RELEASE_OFF;
}

void script_touchControls::start() {
    AddToRestartList();
    auto hook = [this](const engine::Ref<TouchSurface>& button,
                       void (script_touchControls::*handler)(const TouchPointerEvent&)) {
        if (button)
            button->OnPointer.add([this, handler](const TouchPointerEvent& e) { (this->*handler)(e); },
                                  lifeToken());
    };
    hook(leftButton, &script_touchControls::LeftInput);
    hook(rightButton, &script_touchControls::RightInput);
    hook(shootButton, &script_touchControls::ShootInput);
    hook(analogZone, &script_touchControls::AnalogInput);
}

void script_touchControls::Init() {
    if (!PlayerProfile::HasLocalKey(PlayerProfile::LocalId::CONTROL_METHOD))
        PlayerProfile::SetLocalInt(PlayerProfile::LocalId::CONTROL_METHOD, 1);
    CheckAvailability();
    shooting = shot = left = right = false;
    steering = 0.0f;
    origin = engine::Vec3(0.0f);
}

void script_touchControls::CheckAvailability() {
    if (controlNumber == storedMethod()) {
        if (!gameObject().activeSelf() || !instance) instance = this;
        engine::Log::info("Setting control instance for method " + std::to_string(controlNumber));
    } else {
        hf::run::setActiveRecursively(gameObject(), false);
        engine::Log::info("Disabling control instance for method " + std::to_string(controlNumber));
    }
}

void script_touchControls::SwitchControls() {
    // Read before the loop, since CheckAvailability() may switch this object off.
    // CheckAvailability() does not switch one on, so the last line does it, and only if this
    // object was active beforehand.
    const bool wasActive = gameObject().activeSelf();
    std::vector<script_touchControls*> siblings;
    if (engine::Transform* parent = transform().parent()) {
        for (engine::Transform* child : parent->children())
            if (auto* c = child->gameObject().getComponent<script_touchControls>()) siblings.push_back(c);
    } else {
        siblings.push_back(this);
    }
    for (script_touchControls* c : siblings) c->CheckAvailability();
    if (wasActive && instance) hf::run::setActiveRecursively(instance->gameObject(), true);
}

void script_touchControls::update() {
    if (controlNumber == 1) UpdateDigitalSteering();
}

void script_touchControls::UpdateDigitalSteering() {
    // The ramp does not depend on the frame rate: at 4 per second a held button takes 0.25 s from
    // centre to full steering. With both buttons or neither held, steering runs back at the same
    // rate, and the limits at 0 keep it from swinging over to the other side.
    const float step = digitalMaxDelta * engine::Time::deltaTime();
    if (left && !right)
        steering = std::max(-1.0f, steering - step);
    else if (right && !left)
        steering = std::min(1.0f, steering + step);
    else if (steering < 0.0f)
        steering = std::min(0.0f, steering + step);
    else
        steering = std::max(0.0f, steering - step);
}

void script_touchControls::LeftInput(const TouchPointerEvent& e) {
    if (e.evt == TouchPointerKind::PRESS)
        left = true;
    else if (isRelease(e.evt))
        left = false;
}

void script_touchControls::RightInput(const TouchPointerEvent& e) {
    if (e.evt == TouchPointerKind::PRESS)
        right = true;
    else if (isRelease(e.evt))
        right = false;
}

void script_touchControls::ShootInput(const TouchPointerEvent& e) {
    // shooting holds until the release, while HasShot() uses up shot on its first read, so one
    // press counts once there however long it is held.
    if (e.evt == TouchPointerKind::PRESS)
        shooting = shot = true;
    else if (isRelease(e.evt))
        shooting = shot = false;
}

void script_touchControls::AnalogInput(const TouchPointerEvent& e) {
    if (e.evt == TouchPointerKind::PRESS) {
        origin = engine::Vec3(e.origPos, 0.0f);
    } else if (isRelease(e.evt)) {
        steering = 0.0f;
    } else if (e.evt == TouchPointerKind::DRAG) {
        const float x = e.devicePos.x;
        // Steering is the drag from origin as a share of analogDistance. Past either end origin is
        // pulled along, so turning back responds at once: pressed at x 300 with a range of 100, a
        // drag to 450 moves origin to 350 and gives 1, and going back to 440 gives 0.9.
        const float s = (x - origin.x) / analogDistance;
        if (s > 1.0f) {
            origin.x = x - analogDistance;
            steering = 1.0f;
        } else if (s < -1.0f) {
            origin.x = x + analogDistance;
            steering = -1.0f;
        } else {
            steering = s;
        }
    }
}

float script_touchControls::GetSteeringValue() {
    switch (controlNumber) {
        case 0: {
            const float y = engine::Input::acceleration().y;
            // The sign of y is turned for other orientations so that a positive a steers left in
            // both cases. With analogDistance 0.5, an a of 0.25 gives -0.5 and an a of -1 gives
            // the limit of 1. The result is also stored, because GetTilt() reads steering.
            const float a =
                engine::Screen::orientation() == engine::ScreenOrientation::LandscapeLeft ? y : -y;
            steering = a > 0.0f ? -std::min(1.0f, a / analogDistance) : std::min(1.0f, -a / analogDistance);
            return steering;
        }
        case 1:
        case 2:
        case 3:
            return steering;
        case 4:
            return engine::Input::getAxis("Horizontal");
        default:
            return 0.0f;
    }
}

// A stick range in pixels is no sine; the arcsine is taken of it limited to 1.
float script_touchControls::GetTilt() const {
    return steering * 57.29578f * std::asin(std::clamp(analogDistance, -1.0f, 1.0f));
}

bool script_touchControls::Shooting() const {
    return shooting || (controlNumber == 4 && engine::Input::getKey(engine::KeyCode::LeftControl));
}

bool script_touchControls::HasShot() {
    const bool was = shot || (controlNumber == 4 && engine::Input::getKeyDown(engine::KeyCode::LeftControl));
    shot = false;
    return was;
}

void script_touchControls::Disable() {
    hf::run::setActiveRecursively(gameObject(), false);
    shooting = shot = left = right = false;
    steering = 0.0f;
}

void script_touchControls::Enable() {
    hf::run::setActiveRecursively(gameObject(), true);
}
