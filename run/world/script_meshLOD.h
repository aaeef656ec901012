#pragma once
// A two-level mesh swap by distance ahead of the player's rig: the replacement mesh with
// one-bone skinning while the object is near ahead, its own mesh with two-bone skinning when
// it is farther ahead than the swap distance.
#include <string>

#include "engine/Enum.h"
#include "engine/Rendering.h"

HF_ENUM(SkinQuality, int, Auto = 0, Bone1 = 1, Bone2 = 2, Bone4 = 4)

// A renderer of a skinned model: its mesh and the bones that weigh each vertex.
class SkinnedMeshRenderer : public engine::Renderer {
    HF_COMPONENT(SkinnedMeshRenderer, engine::Renderer)

    const std::string& sharedMesh() const { return meshName; }
    void setSharedMesh(std::string mesh) { meshName = std::move(mesh); }

    SkinQuality quality = SkinQuality::Auto;
};

class script_meshLOD : public engine::Behaviour {
    HF_BEHAVIOUR(script_meshLOD, engine::Behaviour)

    void awake() override;
    void start() override { level = 0; }
    void update() override;

    float distance = 0.0f;  // swap distance ahead of the rig
    std::string mesh;       // the replacement
    engine::Ref<engine::GameObject> cameraMove;
    int level = 0;  // 0 own mesh, 1 replacement
    engine::Ref<SkinnedMeshRenderer> meshRenderer;
    engine::Ref<engine::Transform> cacheTransform;
    std::string originalMesh;
};
