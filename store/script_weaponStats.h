#pragma once
// The three stat bars of a weapon tile: capacity, range and rate of fire, each a group of up to
// five bars whose toggles light below the stat's value.
#include "engine/Object.h"

class script_unlockManager;

class script_weaponStats : public engine::Behaviour {
    HF_BEHAVIOUR(script_weaponStats, engine::Behaviour)

    void Init(const script_unlockManager* unlockMan, int weaponID);

    engine::Ref<engine::Transform> capacityGroup;
    engine::Ref<engine::Transform> rangeGroup;
    engine::Ref<engine::Transform> rateGroup;
};
