/*
 * Reacts only to an object named exactly "Camera_Move"; without an Animation on the crate, both
 * methods do nothing.
 */
#include "run/world/script_crate.h"

#include "engine/Animation.h"
#include "engine/Physics.h"

void script_crate::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().name() != "Camera_Move") return;
    if (auto* anim = getComponent<engine::Animation>()) anim->play("open");
}

void script_crate::Reset() {
    if (auto* anim = getComponent<engine::Animation>()) anim->play("idle");
}
