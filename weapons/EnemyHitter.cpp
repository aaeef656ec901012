/*
 * Carries one hit of a weapon through to its consequences. AttackZombie shows the blood, deals the
 * damage and, only when DamageEnemy returns true, passes the kill on to the run statistics.
 */
#include "weapons/EnemyHitter.h"

#include "core/Hollowfield.h"
#include "engine/Random.h"
#include "run/world/script_enemyAction.h"
#include "weapons/BloodShotManager.h"

void EnemyHitter::AttackZombie(script_enemyAction& enemy) {
    if (!enemy.is_alive) return;
    if (!Hollowfield::deviceFast) DisplayBlood(enemy);
    if (enemy.DamageEnemy(damgeValue, GetDeathAnimName(), "shot01")) OnZombieKill();
}

const std::string& EnemyHitter::GetDeathAnimName() const {
    // Static because a reference to it is returned and must outlive the call.
    static const std::string none;
    if (deathAnimNames.empty()) return none;
    // The result is used as an index unchecked, so the upper bound has to be exclusive: three
    // names give 0, 1 or 2.
    return deathAnimNames[std::size_t(engine::Random::range(0, int(deathAnimNames.size())))];
}

void EnemyHitter::DisplayBlood(script_enemyAction& enemy) {
    engine::GameObject* pool = bloodShotPool.get();
    if (!pool || enemy.is_barrel) return;
    script_bloodShot* shot = script_bloodShot::TakeFree(*pool);
    if (!shot) return;
    const engine::Vec3 p = enemy.transform().position();
    shot->transform().setPosition({p.x, p.y, p.z - 0.5f});
    shot->impactScale = bloodShotScale;
    shot->onPlayfield = true;
}

void EnemyHitter::OnZombieKill() {
    script_trackables* stats = script_trackables::GetInstance();
    if (!stats) return;
    // Queued per kind, so kills of several kinds in one frame keep their own kinds.
    stats->AddKill(trackableType);
}
