#pragma once
// Base of the weapon family. Weapons are reset by the weapon holder, not by the registry, so
// they do not register themselves.
#include "run/script_restartable.h"

class Weapon : public script_restartable {
    HF_BEHAVIOUR(Weapon, script_restartable)

    void Init() override {}
    // The weapon's stumble animation for that side.
    virtual void PlayStumbleAnim(bool left) {
        ++stumbleAnims;
        lastStumbleLeft = left;
    }

    int stumbleAnims = 0;
    bool lastStumbleLeft = false;
};
