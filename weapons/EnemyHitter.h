#pragma once
// The hit component of a weapon or a barrel: applies its damage to a zombie actor and reports
// the kills it makes to the run statistics under its own kill kind.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "run/script_trackables.h"

class script_enemyAction;

class EnemyHitter {
  public:
    // Blood shot on slow devices (zombies only), then the damage; a kill is counted.
    void AttackZombie(script_enemyAction& victim);
    // Counts one kill of this component's kind.
    void OnZombieKill();

    engine::Ref<engine::GameObject> bloodShotPool;  // its inactive children are the free blood shots
    script_trackables::KillType trackableType = script_trackables::KillType::WEAPON;
    std::vector<std::string> deathAnimNames;
    float damgeValue = 1.0f;
};
