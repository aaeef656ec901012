/*
 * Shows blood at a hit in two ways. On fast devices SpawnBlood takes a pooled effect, places it by
 * the target and calls Play on its script_bloodShotParticle, which raises it and starts a
 * countdown that update ends with Stop. The script_bloodShot splats are driven by flags instead: a
 * caller gets one from TakeFree and sets its position and onPlayfield, then update places it,
 * starts the flip-book and finally returns it to the pool.
 */
#include "weapons/BloodShotManager.h"

#include <cmath>

#include "core/Hollowfield.h"
#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/Particles.h"
#include "engine/Random.h"
#include "run/effects/BloodPoolSpawner.h"
#include "run/effects/ParticleEffects.h"
#include "run/effects/script_flipbookTexture.h"
#include "run/script_moveAction.h"

void BloodShotManager::awake() {
    s_instance = this;
    requests.reserve();
    if (bloodPools.empty())
        for (BloodPoolSpawner* p : gameObject().getComponents<BloodPoolSpawner>()) bloodPools.emplace_back(p);
}

BloodPoolSpawner* BloodShotManager::GetPool(std::string_view bloodType) const {
    BloodPoolSpawner* first = nullptr;
    for (const auto& ref : bloodPools) {
        BloodPoolSpawner* p = ref.get();
        if (!p) continue;
        if (p->poolID == bloodType) return p;
        if (!first) first = p;
    }
    return first;
}

void BloodShotManager::SpawnBlood(engine::Transform& target, engine::Transform& from,
                                  const std::string& poolId, bool halfShot, bool thrownBack) {
    if (!Hollowfield::deviceFast) return;
    // The request is recorded before a pool is looked up, so requests holds it even when no effect
    // can be shown.
    Request& r = requests.push();  // a reused slot: its pool id text keeps its storage
    r.target = &target;
    r.source = &from;
    r.poolId.assign(poolId);
    r.halfShot = halfShot;
    r.thrownBack = thrownBack;
    BloodPoolSpawner* pool = halfShot ? GetPool(HALF_SHOT) : GetPool(poolId);
    if (!pool) return;
    engine::GameObject* effect = pool->GetNextNode();
    if (!effect) return;
    const engine::Vec3 t = target.position(), s = from.position();
    engine::Vec3 d(s.x - t.x, 0.0f, s.z - t.z);
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    // With the target at the origin and from at (3, 1, 4), len is 5, d is (0.6, 0, 0.8) and the
    // effect lands at (0.3, 0, 0.4). When both share x and z there is no direction, so -z is used
    // rather than dividing by zero.
    d = len > 0.0f ? d / len : engine::Vec3(0.0f, 0.0f, -1.0f);
    engine::Transform& tr = effect->transform();
    tr.setPosition({t.x + 0.5f * d.x, 0.0f, t.z + 0.5f * d.z});
    tr.setRotation(engine::math::lookRotation(d));
    // A random point inside the unit circle.
    float ux = 0.0f, uy = 0.0f;
    // Points in the corners of the square are drawn again, which keeps the spread even over the
    // circle.
    do {
        ux = engine::Random::range(-1.0f, 1.0f);
        uy = engine::Random::range(-1.0f, 1.0f);
    } while (ux * ux + uy * uy > 1.0f);
    tr.translate({ux * randomXYOffset, uy * randomXYOffset, 0.0f}, engine::Space::Self);
    if (auto* particle = effect->getComponent<script_bloodShotParticle>()) {
        // Play chooses the height from these flags, so they are set first.
        particle->halfShot = halfShot;
        particle->thrownBack = thrownBack;
        particle->Play();
        return;
    }
    // A bare pooled effect: shown and played as it is.
    effect->setActive(true);
    // The system found is the one to play: no walk over its children (which would allocate).
    if (auto* ps = effect->getComponentInChildren<engine::ParticleSystem>()) ps->play(false);
    if (auto* anim = effect->getComponent<engine::Animation>()) anim->play();
}

// ---------------------------------------------------------------- particle blood

void script_bloodShotParticle::awake() {
    if (!splatProxy) splatProxy = getComponentInChildren<ParticleSystemProxy>(true);
    if (splatProxy) splatProxy->CacheSystems();
}

void script_bloodShotParticle::Play() {
    // A pooled effect is first played while still inactive, before its own awake.
    if (!splatProxy) awake();
    if (splatProxy) splatProxy->PlayAllSystems();
    gameObject().setActive(true);
    // Later choices win: thrownBack over halfShot, and dogOffsetY below over both. With the
    // default ranges a full shot gets 1.4 to 1.9 and a half shot 1.4 to 1.5.
    float h = engine::Random::range(lowYRange, highYRange);
    if (halfShot) h = engine::Random::range(lowYRange, halfHighYRange);
    if (thrownBack) h = throwBackHeight;
    const float r = engine::Random::range(-0.1f, 0.1f);
    // translate adds to the present position, so the effect must be back at ground level before
    // each Play, as SpawnBlood ensures.
    transform().translate({0.0f, dogOffsetY != 0.0f ? dogOffsetY : h, r}, engine::Space::Self);
    currentTime = lifeTime;
}

void script_bloodShotParticle::update() {
    currentTime -= engine::Time::deltaTime();
    if (currentTime <= 0.0f) Stop();
}

void script_bloodShotParticle::Stop() {
    if (splatProxy) splatProxy->StopAllSystems();
    gameObject().setActive(false);
}

// ---------------------------------------------------------------- sprite blood

script_bloodShot* script_bloodShot::TakeFree(engine::GameObject& pool) {
    const auto& children = pool.transform().children();
    const int n = int(children.size());
    if (n == 0) return nullptr;
    const int start = engine::Random::range(0, n);
    for (int k = 0; k < n; ++k) {
        // With n = 4 and start = 2 the children are tried in the order 2, 3, 0, 1. The splat is
        // not marked as taken here, so it can be handed out again until the caller sets
        // onPlayfield.
        auto* shot = children[std::size_t((start + k) % n)]->gameObject().getComponent<script_bloodShot>();
        if (shot && !shot->onPlayfield) return shot;
    }
    return nullptr;
}

void script_bloodShot::awake() {
    cacheTransform = &transform();
    flipbookScript = getComponent<script_flipbookTexture>();
}

void script_bloodShot::Init() {
    impactScale = 10.0f;
    dogOffsetY = 0.0f;
    onPlayfield = halfShot = thrownBack = needsPlacement = false;
    // needsReset lets a later update run returnToPool once the flip-book is off, and that is where
    // needsPlacement is set for the next use.
    needsReset = flipOnce = true;
    startY = engine::Random::range(lowYRange, highYRange);
}

void script_bloodShot::place() {
    engine::Transform& t = transform();
    engine::Vec3 p = t.localPosition();
    const float s = engine::Random::range(-1.0f, 1.0f);
    const float j = engine::Random::range(-0.1f, 0.1f);
    if (s <= 0.0f) {
        t.setLocalScale({impactScale, impactScale, impactScale});
    } else {
        t.setLocalScale({-impactScale, impactScale, impactScale});
        p.x += 0.1f;
    }
    if (halfShot) {
        startY = engine::Random::range(lowYRange, halfHighYRange);
        // Cleared once used, since returnToPool leaves halfShot alone.
        halfShot = false;
    }
    if (thrownBack) startY = throwBackHeight;
    if (dogOffsetY != 0.0f) startY = dogOffsetY;
    t.setLocalPosition({p.x, startY, p.z + j});
    needsPlacement = false;
}

void script_bloodShot::returnToPool() {
    transform().setPosition({-1000.0f, 2.0f, -1000.0f});
    startY = engine::Random::range(lowYRange, highYRange) + dogOffsetY;
    if (flipbookScript) flipbookScript->flipOn = false;
    // With needsReset off, a parked splat leaves update early instead of being parked again each
    // frame.
    onPlayfield = thrownBack = needsReset = false;
    dogOffsetY = 0.0f;
    needsPlacement = flipOnce = true;
    highYRange = 1.9f;
    lowYRange = 1.4f;
    halfHighYRange = 1.6f;
}

void script_bloodShot::update() {
    if (onPlayfield) {
        needsReset = true;
        if (flipOnce) {
            if (flipbookScript) flipbookScript->flipOn = true;
            flipOnce = false;
        }
        if (needsPlacement) place();
        if (thrownBack) {
            const script_moveAction* move = cameraToTrack ? cameraToTrack->getComponent<script_moveAction>()
                                                          : script_moveAction::Instance();
            // Moves the splat along its own z by a share of the player's speed: forwardSpeed 10, a
            // 0.02 s frame and throwBackRate 2 give 0.1 units. A rate of 0 turns the movement off
            // instead of dividing by it.
            if (move && throwBackRate != 0.0f)
                transform().translate(
                    {0.0f, 0.0f, move->forwardSpeed * engine::Time::deltaTime() / throwBackRate},
                    engine::Space::Self);
        }
    }
    if (!needsReset) return;
    // The first frame in play turns flipOn on above, so a fresh splat is not taken for a finished
    // one. Without a flip-book it goes back to the pool in the same update.
    const bool flipEnded = !flipbookScript || !flipbookScript->flipOn;
    const bool passed =
        cameraToTrack && cameraToTrack->transform().position().z > transform().position().z + 3.0f;
    if (flipEnded || passed) returnToPool();
}
