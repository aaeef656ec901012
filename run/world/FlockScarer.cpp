/*
 * Scares the flock each frame the player is less than scareDistance behind in z, or past it.
 */
#include "run/world/FlockScarer.h"

void FlockScarer::awake() {
    if (!player) player = engine::GameObject::find("_PLAYER/Camera_Move");
}

void FlockScarer::update() {
    if (!flockController || !player) return;
    if (scareDistance > transform().position().z - player->transform().position().z)
        flockController->ScareAll();
}
