#pragma once
// The lid of a weapon crate pickup: opens ("open") when the player's rig touches it and closes
// ("idle") when the pickup is reset.
#include "engine/Object.h"

class script_crate : public engine::Behaviour {
    HF_BEHAVIOUR(script_crate, engine::Behaviour)

    void onTriggerEnter(engine::Collider& other) override;
    void Reset();
};
