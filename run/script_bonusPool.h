#pragma once
// The pickup pool. This first form hands out the starting weapon; the drop schedule, crates
// and graves join with the pickups issue.
#include "run/script_restartable.h"

class script_weaponAction;

class script_bonusPool : public script_restartable {
    HF_BEHAVIOUR(script_bonusPool, script_restartable)

    void start() override { AddToRestartList(); }
    void Init() override {}

    // Weapon 1 with 12 rounds, or weapon 5 with 4 when the starting-weapon perk is boosted.
    void PickUpStartingWeapon();

    engine::Ref<script_weaponAction> weaponAction;
    int startingWeapons = 0;
};
