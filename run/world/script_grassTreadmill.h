#pragma once
// Camera-following grass planes (the low-detail grass): the planes in use are laid out ahead of
// the camera at every restart, and each frame the next plane in order that has fallen behind the
// camera is put 64 units further on, at a slightly random sideways offset. Slow devices and the
// pitch-black mode use fewer planes; the planes left over are switched off.
#include <vector>

#include "engine/Math.h"
#include "run/script_restartable.h"

class script_grassTreadmill : public script_restartable {
    HF_BEHAVIOUR(script_grassTreadmill, script_restartable)

    void start() override;
    void update() override;
    void Init() override;

    // Where a plane at pos goes next: 64 ahead, around the camera's x.
    engine::Vec3 computePosition(const engine::Vec3& pos) const;
    void DisableUnusedGrassPlanes();

    engine::Ref<engine::GameObject> cameraObj;  // the camera rig, set by the world
    int grassStartLoop = 0, grassEndLoop = 64;
    std::vector<engine::Ref<engine::GameObject>> grassPlanes;
    engine::Ref<engine::Transform> cameraTransform;
    int curPlane = 0;
    int maxPlanes = 0;
    int grassDist = 20;  // spacing of the planes, units
};
