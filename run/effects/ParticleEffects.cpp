/*
 * Plays, stops and places particle effects. ParticlePlayer creates a ParticleGroup from a template
 * in start, keeps it stopped, and on each play moves it into place and calls its Reset; a group
 * can also stop itself when the game pauses. ParticleResetor writes a material offset, and
 * ParticleSystemProxy works from a list that CacheSystems has to fill first.
 */
#include "run/effects/ParticleEffects.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "run/PlayStateManager.h"

// ---------------------------------------------------------------- ParticleGroup

void ParticleGroup::awake() {
    // Read once here, so setting the flag later has no effect; without it the token stays 0 and
    // onDestroy has nothing to remove.
    if (!resetAfterPause) return;
    pauseToken_ = PlayStateManager::OnGamePaused().add([this] { Stop(); }, lifeToken());
}

void ParticleGroup::onDestroy() {
    if (pauseToken_) PlayStateManager::OnGamePaused().remove(pauseToken_);
    pauseToken_ = 0;
}

void ParticleGroup::Reset() {
    if (looping) {
        for (auto& p : particles)
            if (p) p->play();
        return;
    }
    for (auto& p : particles)
        if (p) p->stop();
    // The systems are started while the group is inactive, and switching it on last also brings
    // back a group that Stop had hidden.
    gameObject().setActive(false);
    for (auto& p : particles) {
        if (!p) continue;
        p->gameObject().setActive(true);
        p->play();
    }
    gameObject().setActive(true);
}

void ParticleGroup::Stop() {
    if (!looping) {
        gameObject().setActive(false);
        return;
    }
    // A looping group stays active, which is why its Reset needs only play.
    for (auto& p : particles)
        if (p) p->stop();
}

// ---------------------------------------------------------------- ParticlePlayer

void ParticlePlayer::start() {
    auto& e = engine::Engine::current();
    if (particlePrefab.empty() || !e.hasTemplate(particlePrefab)) {
        engine::Log::warning("[ParticlePlayer] no particle template \"" + particlePrefab + "\" on " + name());
        return;
    }
    const engine::Vec3 at = playPoint ? playPoint->transform().position() : transform().position();
    engine::GameObject* instance = e.instantiate(particlePrefab, at, engine::Quat(1, 0, 0, 0), &transform());
    particlesGroup = instance ? instance->getComponentInChildren<ParticleGroup>(true) : nullptr;
    if (particlesGroup) particlesGroup->Stop();
}

void ParticlePlayer::PlayParticleEffect() {
    if (!particlesGroup) return;
    engine::Transform& t = particlesGroup->transform();
    // Saved before the moves: the zeroed pose under playPoint takes over its placement, changing
    // parents can alter the local scale, and the saved value is put back at the end.
    const engine::Vec3 scale = t.localScale();
    if (playPoint) t.setParent(&playPoint->transform(), true);
    t.setLocalPosition(engine::Vec3(0.0f));
    t.setLocalScale(engine::Vec3(1.0f));
    t.setLocalRotation(engine::Quat(1, 0, 0, 0));
    t.setParent(parent ? &parent->transform() : nullptr, true);
    t.setLocalScale(scale);
    particlesGroup->Reset();
}

void ParticlePlayer::Stop() {
    if (particlesGroup) particlesGroup->Stop();
}

// ---------------------------------------------------------------- ParticleResetor

void ParticleResetor::awake() {
    renderer = getComponent<engine::Renderer>();
}

void ParticleResetor::onEnable() {
    renderer = getComponent<engine::Renderer>();
    if (renderer && renderer->sharedMaterial()) renderer->sharedMaterial()->setFloat("OffsetZ", 0.0f);
}

void ParticleResetor::ResetParticles(float distance) {
    if (!gameObject().activeInHierarchy() || !renderer || !renderer->sharedMaterial()) return;
    renderer->sharedMaterial()->setFloat("OffsetZ", distance);
}

// ---------------------------------------------------------------- ParticleSystemProxy

void ParticleSystemProxy::CacheSystems() {
    // Built apart and then moved in, so a second call replaces the list instead of adding to it;
    // systems added later need another call.
    std::vector<engine::Ref<engine::ParticleSystem>> systems;
    for (engine::ParticleSystem* p : gameObject().getComponentsInChildren<engine::ParticleSystem>(true))
        systems.emplace_back(p);
    m_cachedSystems = std::move(systems);
}

void ParticleSystemProxy::PlayAllSystems() {
    if (!m_cachedSystems) return;
    for (auto& p : *m_cachedSystems)
        if (p) p->play(false);
}

void ParticleSystemProxy::StopAllSystems() {
    if (!m_cachedSystems) return;
    for (auto& p : *m_cachedSystems)
        if (p) p->stop(false, true);
}
