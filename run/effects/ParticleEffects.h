#pragma once
// Particle helpers: groups replayed from a point, a player that places a group's instance, a
// renderer offset reset, and a proxy that plays or stops every system under an object.
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Particles.h"

class ParticleGroup : public engine::Behaviour {
    HF_BEHAVIOUR(ParticleGroup, engine::Behaviour)
    HF_METHODS(HF_METHOD(Reset), HF_METHOD(Stop))

    std::vector<engine::Ref<engine::ParticleSystem>> particles;
    bool looping = false;          // the group loops rather than plays once
    bool resetAfterPause = false;  // stop the group when the game is paused

    // Starts the effect over: a one-off group from nothing, a looping group plays on.
    void Reset();
    void Stop();

    void awake() override;
    void onDestroy() override;

  private:
    engine::EventToken pauseToken_ = 0;
};

class ParticlePlayer : public engine::Behaviour {
    HF_BEHAVIOUR(ParticlePlayer, engine::Behaviour)
    HF_METHODS(HF_METHOD(PlayParticleEffect), HF_METHOD(Stop))

    std::string particlePrefab;                 // template holding a ParticleGroup
    engine::Ref<engine::GameObject> playPoint;  // where the effect plays
    engine::Ref<engine::GameObject> parent;     // what the effect is attached to while playing
    engine::Ref<ParticleGroup> particlesGroup;  // the created instance

    void start() override;
    // Takes over the placement of playPoint, goes under parent and starts over.
    void PlayParticleEffect();
    void Stop();
};

class ParticleResetor : public engine::Behaviour {
    HF_BEHAVIOUR(ParticleResetor, engine::Behaviour)

    engine::Ref<engine::Renderer> renderer;

    void awake() override;
    void onEnable() override;
    // The shared material's "OffsetZ" = distance, while active and with a renderer.
    void ResetParticles(float distance);
    bool HasReset() const { return true; }
};

class ParticleSystemProxy : public engine::Behaviour {
    HF_BEHAVIOUR(ParticleSystemProxy, engine::Behaviour)
    HF_METHODS(HF_METHOD(CacheSystems), HF_METHOD(PlayAllSystems), HF_METHOD(StopAllSystems))

    // Every system under the object, inactive ones included; empty until cached.
    std::optional<std::vector<engine::Ref<engine::ParticleSystem>>> m_cachedSystems;

    void CacheSystems();
    // Each cached system on its own (not through its children); nothing before the cache.
    void PlayAllSystems();
    void StopAllSystems();
};
