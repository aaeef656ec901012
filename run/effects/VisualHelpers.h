#pragma once
// Small visual behaviours that scene objects and templates carry; the scene, a template or an
// animation event drives them.
#include <string>

#include "engine/Animation.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Particles.h"

// Yaw becomes a uniform random angle in [0, 360] degrees on first activation.
class RandomStartRotation : public engine::Behaviour {
    HF_BEHAVIOUR(RandomStartRotation, engine::Behaviour)
    void start() override;
};

// Sets the wrap mode of the object's animation whenever enabled.
class SetAnimationLoopState : public engine::Behaviour {
    HF_BEHAVIOUR(SetAnimationLoopState, engine::Behaviour)
    engine::WrapMode m_wrapMode = engine::WrapMode::Default;
    void onEnable() override;
};

// Touch spinning of a shown model: one finger drags it round; a flick keeps spinning and slows
// down after the finger lifts; holding still stops it.
class ModelSpin : public engine::Behaviour {
    HF_BEHAVIOUR(ModelSpin, engine::Behaviour)

    engine::Quat originalRotation{1, 0, 0, 0};
    float rotationRate = 0.2f;  // degrees per pixel moved
    engine::Vec2 lastTouchPos{0.0f};
    int staticTouchCount = 0;
    float rotationSpeedX = 0.0f;  // degrees per frame
    float rotationSpeedY = 0.0f;
    float rotationDampening = 0.95f;  // speed factor per frame
    bool touchSpinActive = false;

    void start() override { originalRotation = transform().rotation(); }
    void update() override;
};

// Gives the object its own copy of its renderer's material (same colour).
class InstanceMaterial : public engine::Behaviour {
    HF_BEHAVIOUR(InstanceMaterial, engine::Behaviour)
    engine::Color _color;
    void awake() override;
};

// While a collider is inside its trigger, Space replays the effect.
class effectPlayVolume : public engine::Behaviour {
    HF_BEHAVIOUR(effectPlayVolume, engine::Behaviour)
    engine::Ref<engine::ParticleSystem> effectToPlay;
    bool armed = false;
    void onTriggerEnter(engine::Collider&) override { armed = true; }
    void onTriggerExit(engine::Collider&) override { armed = false; }
    void update() override;
};

// While a collider is inside its trigger, Space creates an instance of the effect template.
class effectSpawnVolume : public engine::Behaviour {
    HF_BEHAVIOUR(effectSpawnVolume, engine::Behaviour)
    std::string effectToSpawn;         // template path
    engine::Vec3 spawnPosition{0.0f};  // offset from the object's position
    engine::Vec3 spawnRotation{0.0f};  // Euler degrees
    bool armed = false;
    void onTriggerEnter(engine::Collider&) override { armed = true; }
    void onTriggerExit(engine::Collider&) override { armed = false; }
    void update() override;
};

// Turns about y towards the target every lookAtTimer seconds.
class script_lookAt : public engine::Behaviour {
    HF_BEHAVIOUR(script_lookAt, engine::Behaviour)
    engine::Ref<engine::GameObject> lookAtTarget;
    float angleFactor = 1.0f;
    float lookAtTimer = 0.5f;  // seconds between turns
    float lastLookat = 0.0f;
    void update() override;
};

// Puts `colour` (usually driven by an animation) on the renderer's own material and on the
// sprite text, whichever the object has.
class ColourAnimator : public engine::Behaviour {
    HF_BEHAVIOUR(ColourAnimator, engine::Behaviour)
    engine::Color colour{1, 1, 1, 1};
    void start() override { apply(); }
    void update() override { apply(); }

  private:
    void apply();
};

// Destroys its object once its animation has stopped playing.
class script_playAndDestroy : public engine::Behaviour {
    HF_BEHAVIOUR(script_playAndDestroy, engine::Behaviour)
    void update() override;
};

// Scrolls one texture of one of its materials after every frame.
class script_smokePlume : public engine::Behaviour {
    HF_BEHAVIOUR(script_smokePlume, engine::Behaviour)
    int materialIndex = 0;
    engine::Vec2 uvAnimationRate{1.0f, 0.0f};  // offset per second
    std::string textureName = "_MainTex";
    engine::Vec2 uvOffset{0.0f};
    void lateUpdate() override;
};

// Plays its children's animations one after another, activating each child in turn.
class script_cascadeAnimator : public engine::Behaviour {
    HF_BEHAVIOUR(script_cascadeAnimator, engine::Behaviour)
    int childNum = -1;
    int numChildren = 0;
    engine::Ref<engine::Animation> currentAnim;
    void start() override;
    void update() override;
};
