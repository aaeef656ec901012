#pragma once
// The weapon holder on the weapon holder object: which weapon the player holds and with how
// much ammunition. Firing, targeting and loading join with the weapons subsystem.
#include <vector>

#include "run/script_restartable.h"

class Weapon;
class script_bonusPool;

class script_weaponAction : public script_restartable {
    HF_BEHAVIOUR(script_weaponAction, script_restartable)

    void start() override { AddToRestartList(); }
    // Empty hands, and the pickup pool's weapon bag for the new run.
    void Init() override;

    // Holds the weapon of that table row with that ammunition, and counts down that weapon's
    // recently-unlocked marker.
    void SwapWeapons(int weapon, float ammo);
    // Destroys the object of every weapon in the list.
    void UnloadWeapons();

    static inline bool InfiniteAmmo = false;  // developer switch

    engine::Ref<engine::GameObject> zombiePool;  // its children are the pooled zombies
    engine::Ref<script_bonusPool> bonusPool;     // fills its weapon bag at every run start
    std::vector<engine::Ref<Weapon>> weapons;    // the loaded weapons of the run
    float activeAmmo = 0.0f;
    int activeWeapon = 0;  // weapon table row held; 0 when none
    int unloads = 0;
};
