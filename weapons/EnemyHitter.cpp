#include "weapons/EnemyHitter.h"

#include "core/Hollowfield.h"
#include "engine/Random.h"
#include "run/world/script_enemyAction.h"

namespace {
engine::GameObject* freeBloodShot(engine::GameObject* pool) {
    if (!pool) return nullptr;
    for (engine::Transform* shot : pool->transform().children())
        if (!shot->gameObject().activeSelf()) return &shot->gameObject();
    return nullptr;
}
}  // namespace

void EnemyHitter::AttackZombie(script_enemyAction& victim) {
    if (!Hollowfield::deviceFast && !victim.is_barrel)
        if (engine::GameObject* shot = freeBloodShot(bloodShotPool.get())) {
            // Half a unit in front of the zombie, on the player's side.
            const engine::Vec3 p = victim.transform().position();
            shot->transform().setPosition({p.x, p.y, p.z - 0.5f});
            shot->setActive(true);
        }
    std::string death;
    if (!deathAnimNames.empty())
        death = deathAnimNames[std::size_t(engine::Random::range(0, int(deathAnimNames.size())))];
    if (victim.DamageEnemy(damgeValue, death, "shot01")) OnZombieKill();
}

void EnemyHitter::OnZombieKill() {
    script_trackables* stats = script_trackables::GetInstance();
    if (!stats) return;
    // Per kind, so kills of several kinds in one frame keep their own kinds.
    stats->AddKill(trackableType);
}
