#pragma once
// The explosive barrel on a zombie pool node, next to its zombie actor. A kill only flags it;
// it explodes in its next after-frame step while the run is going and unpaused, hits every
// harmful actor within its blast radius and sets off the barrels it hit 0.4 s later.
#include "engine/Audio.h"
#include "run/script_restartable.h"
#include "weapons/EnemyHitter.h"

class script_barrel : public script_restartable {
    HF_BEHAVIOUR(script_barrel, script_restartable)
    HF_METHODS(HF_METHOD(SetShouldExplodeNow), HF_METHOD(BlowUpChainBarrel), HF_METHOD(EarRinging))

    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

    // Intact for a new placement: mesh shown, effect off, no explosion pending.
    void Reset();
    void Init() override;
    void SetShouldExplodeNow();
    void BlowUpChainBarrel();
    void LoadExplosionDynamic(bool highDetail);
    void EarRinging();
    // Whether it has gone off since its last placement.
    bool HasExploded() const { return exploded_; }

    EnemyHitter enemyHitter;
    float blastRadius = 5.0f;
    engine::Ref<engine::GameObject> bloodShotPool;
    engine::AudioClipRef impactSound;
    engine::AudioClipRef explosionEarRing;
    engine::Ref<engine::GameObject> zombiePool;
    engine::Ref<engine::GameObject> glanceObject;  // the camera rig's shake animator
    engine::Ref<engine::GameObject> explosionEffect;
    engine::Ref<engine::GameObject> barrel_mesh;
    bool should_explode_now = false;

  private:
    void explode();
    void clearPending();
    bool exploded_ = false;
};
