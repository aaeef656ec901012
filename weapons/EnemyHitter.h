#pragma once
// One hit of a weapon, a bayonet or a barrel: the damage with a random death clip, a cheap blood
// sprite on slow devices, and the kill reported to the run statistics under the owner's kind.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "run/script_trackables.h"

class script_enemyAction;

class EnemyHitter {
  public:
    // Slow-device blood first (zombies only), then the damage; a kill is counted. An enemy that
    // is already dead is left alone: no blood, no damage, no kill.
    void AttackZombie(script_enemyAction& enemy);
    // A uniformly random death clip; "" when none is set.
    const std::string& GetDeathAnimName() const;
    // A free sprite of the pool, from a random start, placed half a unit towards the player.
    void DisplayBlood(script_enemyAction& enemy);
    // Counts one kill of this hitter's kind, taken in by the statistics' next frame step.
    void OnZombieKill();

    engine::GameObject* BloodShotPool() const { return bloodShotPool.get(); }
    void BloodShotPool(engine::GameObject* pool) { bloodShotPool = pool; }

    std::vector<std::string> deathAnimNames;
    float damgeValue = 1.0f;
    float bloodShotScale = 10.0f;
    script_trackables::KillType trackableType = script_trackables::KillType::WEAPON;
    engine::Ref<engine::GameObject> bloodShotPool;  // children carry script_bloodShot
};
