/*
 * Shows the lens drip on this object and fades it out again. StartBloodDripping builds the effect
 * and arms the timer, and update passes that timer to LensDrip::fade on each unpaused frame until
 * it reports the end. Then hide returns the object to its idle state.
 */
#include "run/effects/script_bloodDripper.h"

#include "core/Hollowfield.h"
#include "engine/Engine.h"
#include "run/effects/LensDrip.h"
#include "run/script_gameGUI.h"

using hf::run::effects::LensDrip;

void script_bloodDripper::hide() {
    dripFadeOn = false;
    dripFadeTimer = 0.0f;
    LensDrip::show(&gameObject(), false);
}

void script_bloodDripper::awake() {
    hide();
}

void script_bloodDripper::Init() {
    hide();
    if (Hollowfield::isDeviceFast() && screenBlood1) screenBlood1->clear();
}

void script_bloodDripper::StartBloodDripping() {
    LensDrip{&gameObject(), screenBlood1.get(), &bloodFrames, Hollowfield::isDeviceFast()}.start();
    dripFadeOn = true;
    // Starting during a running fade begins the whole fade again.
    dripFadeTimer = 0.0f;
}

void script_bloodDripper::update() {
    if (!dripFadeOn || script_gameGUI::gamePaused) return;
    if (!LensDrip::fade(&gameObject(), dripFadeTimer, dripFadeDuration, engine::Time::deltaTime())) return;
    hide();
    if (screenBlood1) {
        screenBlood1->clear();
        screenBlood1->stop();
    }
}
