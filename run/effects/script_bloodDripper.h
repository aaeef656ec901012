#pragma once
// The stand-alone lens drip on an overlay object with a renderer and an animation.
#include <vector>

#include "engine/Particles.h"
#include "engine/Texture.h"
#include "run/script_restartable.h"

class script_bloodDripper : public script_restartable {
    HF_BEHAVIOUR(script_bloodDripper, script_restartable)
    HF_METHODS(HF_METHOD(StartBloodDripping))

    float dripFadeDuration = 2.0f;  // seconds
    std::vector<engine::TextureRef> bloodFrames;
    bool dripFadeOn = false;
    float dripFadeTimer = 0.0f;
    engine::Ref<engine::ParticleSystem> screenBlood1;  // optional

    void awake() override;
    void start() override { AddToRestartList(); }
    void update() override;
    void Init() override;
    void StartBloodDripping();

  private:
    void hide();
};
