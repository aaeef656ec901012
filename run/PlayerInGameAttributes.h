#pragma once
// Tuning values and scene references of the player, read by the run controller, the intro
// and the death sequence. Defaults are the values the scene normally sets.
#include <vector>

#include "engine/Audio.h"
#include "engine/Object.h"

namespace engine {
class Animation;
class Camera;
}  // namespace engine
class script_HUDMenu;

class PlayerInGameAttributes : public engine::Behaviour {
    HF_BEHAVIOUR(PlayerInGameAttributes, engine::Behaviour)

    // The first one to wake.
    static PlayerInGameAttributes* Instance() { return s_instance.get(); }

    void awake() override;
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    float turnSpeed = 1.8f;       // lateral speed at full steering, units/s
    float startSpeed = 17.0f;     // forward speed at distance 0, units/s
    float acceleration = 0.001f;  // speed gained per unit of distance
    float maxSpeed = 26.0f;       // units/s
    float boostSpeed = 340.0f;    // forward speed during a head start, units/s
    float screamVolume = 0.3f;
    float glanceVolume = 0.3f;
    float dripFadeDuration = 2.0f;   // s
    float startFadeDuration = 3.0f;  // s
    float endFadeDuration = 6.0f;    // s
    bool glanceOn = true;            // side-swipe triggers cause stumbles
    bool deathOn = true;             // a head-on zombie kills

    bool isPlayerDead = false;
    bool fadeIn = false;
    float dripFadeTimer = 0.0f;

    engine::AudioClipRef deathSound;
    engine::AudioClipRef jumpSound;
    std::vector<engine::AudioClipRef> glanceSounds;
    engine::Ref<engine::AudioSource> zombieEatingAudio;
    engine::Ref<engine::AudioSource> deathStopAudioBreathing;
    engine::Ref<engine::AudioSource> deathStopAudioGrass;
    engine::Ref<engine::GameObject> UIAudio;
    engine::Ref<engine::GameObject> drippingBlood;
    engine::Ref<engine::GameObject> fadeOut;
    engine::Ref<engine::GameObject> fadeIntro;
    engine::Ref<engine::GameObject> zombieLights;
    engine::Ref<engine::Animation> deathStopAnimCam;
    engine::Ref<engine::GameObject> lensDirtLow;
    engine::Ref<engine::GameObject> lensDirtHigh;
    engine::Ref<engine::GameObject> lensDirt;
    engine::Ref<engine::GameObject> deathZombieLeft;
    engine::Ref<engine::GameObject> deathZombieRight;
    engine::Ref<engine::GameObject> vignette;
    engine::Ref<engine::GameObject> weaponObject;
    engine::Ref<engine::Camera> gameCamera;
    engine::Ref<script_HUDMenu> HUDMenu;

  private:
    static inline engine::Ref<PlayerInGameAttributes> s_instance;
};
