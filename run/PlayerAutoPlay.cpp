#include "run/PlayerAutoPlay.h"

#include <cmath>

#include "run/PlayerInGameAttributes.h"
#include "run/input/TouchControls2.h"
#include "run/script_moveAction.h"
#include "run/world/script_enemyAction.h"
#include "weapons/script_weaponAction.h"

float PlayerAutoPlay::GetAIDirection() {
    PlayerInGameAttributes* attr = owner_.attr.get();
    if (!attr || !attr->weaponObject) return 0.0f;
    auto* holder = attr->weaponObject->getComponent<script_weaponAction>();
    if (!holder || !holder->zombiePool) return 0.0f;

    const engine::Vec3 player = owner_.transform().position();
    engine::Vec3 targetOffset{0.0f};
    script_enemyAction* target =
        FindTarget(*holder->zombiePool, player, prevTarget.get(), changeThreshhold, targetOffset);
    if (!target) return 0.0f;

    TouchControls2* controls = TouchControls2::GetInstance();
    if (targetOffset.z < 6.0f && targetOffset.x * targetOffset.x < 0.25f) {
        if (controls) controls->SetShoot(true);
        AIShooting = true;
    } else if (AIShooting) {
        if (controls) controls->SetShoot(false);
        AIShooting = false;
    }
    prevTarget = target;
    return targetOffset.x > 0.0f ? -1.0f : 1.0f;
}

script_enemyAction* PlayerAutoPlay::FindTarget(const engine::GameObject& pool, const engine::Vec3& player,
                                               const script_enemyAction* previous, float changeThreshold,
                                               engine::Vec3& offset) {
    script_enemyAction* target = nullptr;
    float bestScore = 30.0f;  // only targets scoring below this count
    for (engine::Transform* child : pool.transform().children()) {
        auto* enemy = child->gameObject().getComponent<script_enemyAction>();
        if (!enemy || !enemy->is_alive) continue;
        const engine::Vec3 d = child->position() - player;
        if (d.z < 0.0f || d.x * d.x > 25.0f) continue;
        float score = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (enemy == previous) score -= changeThreshold;
        if (score < bestScore) {
            bestScore = score;
            target = enemy;
            offset = d;
        }
    }
    return target;
}
