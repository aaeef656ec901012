#include "weapons/BloodShotManager.h"

#include <cmath>

#include "core/Hollowfield.h"
#include "engine/Animation.h"
#include "engine/Particles.h"
#include "engine/Random.h"
#include "run/effects/BloodPoolSpawner.h"

void BloodShotManager::SpawnBlood(engine::Transform& target, engine::Transform& source,
                                  const std::string& poolId, bool halfShot, bool thrownBack) {
    if (!Hollowfield::deviceFast) return;
    requests.push_back({&target, &source, poolId, halfShot, thrownBack});
    const std::string id = halfShot ? std::string("HalfShot") : poolId;
    BloodPoolSpawner* pool = nullptr;
    for (auto& p : pools)
        if (p && p->poolID == id) {
            pool = p.get();
            break;
        }
    if (!pool && !pools.empty()) pool = pools.front().get();
    engine::GameObject* effect = pool ? pool->GetNextNode() : nullptr;
    if (!effect) return;
    const engine::Vec3 t = target.position(), s = source.position();
    // Placed towards the source, facing along the shot (away from the source).
    engine::Vec3 dir(s.x - t.x, 0.0f, s.z - t.z);
    const float len = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    dir = len > 0.0f ? dir / len : engine::Vec3(0, 0, -1);
    const engine::Vec3 at(t.x + dir.x * 0.5f + engine::Random::range(-0.1f, 0.1f), 0.0f,
                          t.z + dir.z * 0.5f + engine::Random::range(-0.1f, 0.1f));
    effect->transform().setPosition(at);
    effect->transform().setRotation(engine::math::lookRotation(-dir));
    effect->setActive(true);
    if (auto* ps = effect->getComponentInChildren<engine::ParticleSystem>()) ps->play();
    if (auto* anim = effect->getComponent<engine::Animation>()) anim->play();
}
