#include "run/world/script_enemyAction.h"

#include "engine/Animation.h"

void script_enemyAction::Init() {
    firstZombie = false;
    onPlayField = false;
    is_alive = true;
}

void script_enemyAction::Reset(const engine::Vec3& localPos) {
    transform().setLocalPosition(localPos);
    gameObject().setActive(true);
    onPlayField = true;
    causeDeath = true;
    causeGlance = true;
    is_alive = true;
    isLooking = !is_barrel;
    isMaulingPlayer = false;
}

void script_enemyAction::SetMaulingPlayer() {
    if (zombie)
        if (auto* anim = zombie->getComponent<engine::Animation>()) anim->crossFade("playerDeath");
    isLooking = false;
    isMaulingPlayer = true;
}
