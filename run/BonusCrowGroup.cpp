/*
 * Each update keeps the current target while it is far enough ahead; otherwise it picks a new one
 * and moves flockPoint there, or to a spot ahead of the player when none qualifies.
 */
#include "run/BonusCrowGroup.h"

#include "run/script_bonusAction.h"
#include "run/script_moveAction.h"

void BonusCrowGroup::SetLanding(bool landing) {
    if (landingGroup) landingGroup->setActive(landing);
}

void BonusCrowGroup::chooseTarget(float playerZ) {
    currentChaseObject.reset();
    float best = maxDistance;
    for (const auto& t : chaseObjects) {
        if (!t) continue;
        const float ahead = t->position().z - playerZ;
        // best starts at maxDistance and shrinks with each accepted pickup, so one comparison
        // serves both as range limit and as nearest test.
        if (ahead < scareDistance || ahead < minDistance || ahead > best) continue;
        const auto* pickup = t->gameObject().getComponent<script_bonusAction>();
        if (pickup && !pickup->crowsEnabled) continue;
        currentChaseObject = t;  // the nearest wins, the later one on equal distances
        best = ahead;
    }
}

void BonusCrowGroup::update() {
    const script_moveAction* move = script_moveAction::Instance();
    if (!move) return;
    const engine::Vec3 player = move->transform().position();
    // With the defaults a target 18 ahead is kept, as the limit is 15, though a new one must be at
    // least 20 ahead.
    if (currentChaseObject && currentChaseObject->position().z - player.z >= scareDistance) return;

    chooseTarget(player.z);
    if (!flockPoint) return;
    engine::Transform& point = flockPoint->transform();
    const engine::Vec3 p = point.position();
    if (currentChaseObject) {
        const engine::Vec3 target = currentChaseObject->position();
        point.setPosition({target.x, p.y, target.z});
    } else if (p.z - player.z < farDistanceMin) {
        point.setPosition({player.x, p.y, player.z + farDistanceMax});
    }
}
