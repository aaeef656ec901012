/*
 * Swaps a skinned mesh between two levels, touching the renderer only when the level changes;
 * awake saves the original mesh first so that update can restore it.
 */
#include "run/world/script_meshLOD.h"

void script_meshLOD::awake() {
    meshRenderer = getComponentInChildren<SkinnedMeshRenderer>(true);
    cacheTransform = &transform();
    if (meshRenderer) originalMesh = meshRenderer->sharedMesh();
}

void script_meshLOD::update() {
    if (!cameraMove || !meshRenderer) return;
    const float dz = transform().position().z - cameraMove->transform().position().z;
    if (level == 0) {
        if (dz > 0.0f && dz < distance) {
            meshRenderer->setSharedMesh(mesh);
            meshRenderer->quality = SkinQuality::Bone1;
            level = 1;
        }
    } else if (dz > distance) {
        // An object that has been passed (dz at or below 0) doesn't get here and keeps the
        // replacement.
        meshRenderer->setSharedMesh(originalMesh);
        meshRenderer->quality = SkinQuality::Bone2;
        level = 0;
    }
}
