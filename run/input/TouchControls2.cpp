#include "run/input/TouchControls2.h"

#include <cmath>

#include "engagement/AnalyticsHelper.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "run/RunUtil.h"

void TouchControls2::Init() {
    shooting = shot = left = right = false;
    steering = 0.0f;
}

void TouchControls2::update() {
    if (mode == CONTROL_MODE::TOUCH || mode == CONTROL_MODE::CONTROLLER) UpdateDigitalSteering();
}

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

float TouchControls2::GetSteeringValue() {
    if (int(mode) > int(CONTROL_MODE::CONTROLLER)) steering = 0.0f;
    if (!engine::math::approximately(steering, 0.0f))
        if (AnalyticsHelper* a = AnalyticsHelper::GetInstance()) a->Steered();
    return steering;
}

float TouchControls2::GetTilt() {
    return steering * 57.29578f * std::asin(tiltRange);
}

bool TouchControls2::HasShot() {
    const bool was = shot;
    shot = false;
    return was;
}

void TouchControls2::Enable() {
    hf::run::setActiveRecursively(gameObject(), true);
}

void TouchControls2::Disable() {
    hf::run::setActiveRecursively(gameObject(), false);
    shooting = shot = left = right = false;
    steering = 0.0f;
}
