#pragma once
// The zombie actor of a pool node (a barrel is the same actor with is_barrel set). This first
// form holds what the run controller, the death sequence and the auto-play read; turning,
// alerting, moans and damage join with the zombies issue.
#include "run/script_restartable.h"

class script_enemyAction : public script_restartable {
    HF_BEHAVIOUR(script_enemyAction, script_restartable)

    void start() override { AddToRestartList(); }
    void Init() override;
    // A new appearance at the local position (the spawner's placement).
    void Reset(const engine::Vec3& localPos);

    // Cross-fades the model to "playerDeath" over the dead player.
    void SetMaulingPlayer();
    bool IsMaulingPlayer() const { return isMaulingPlayer; }
    bool IsFirstZombie() const { return firstZombie; }
    void SetFirstZombie() { firstZombie = true; }

    bool onPlayField = false;
    bool isLooking = true;
    bool causeDeath = true;  // contact with the deadly collider can kill the player
    bool causeGlance = true;
    bool is_barrel = false;
    bool is_alive = true;
    bool isMaulingPlayer = false;
    bool firstZombie = false;
    engine::Ref<engine::GameObject> zombie;  // the model; carries the animation
};
