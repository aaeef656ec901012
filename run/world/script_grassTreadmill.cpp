/*
 * Recycles a fixed ring of grass planes so that they keep covering the ground ahead of the camera.
 * The start method picks how many child planes to use and their spacing, Init lays them out around
 * the camera's x, and update moves them on in index order through curPlane. cameraObj has to be
 * set before start, which takes cameraTransform from it; without that update does nothing.
 */
#include "run/world/script_grassTreadmill.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "engine/Random.h"
#include "engine/Rendering.h"

namespace {
void switchOff(engine::GameObject& g) {
    if (auto* r = g.getComponent<engine::Renderer>()) r->setEnabled(false);
    g.setActive(false);
}
}  // namespace

void script_grassTreadmill::start() {
    AddToRestartList();
    if (cameraObj) cameraTransform = &cameraObj->transform();
    const int children = int(transform().childCount());
    const Hollowfield* root = Hollowfield::Instance();
    const bool fast = Hollowfield::isDeviceFast();
    maxPlanes = children;
    if (!fast) maxPlanes = 8;
    // Pitch-black replaces the slow-device limit of 8, so a slow device then uses up to 16.
    if (root && root->GetMode() == Hollowfield::GAME_MODE::PITCHBLACK) maxPlanes = fast ? 32 : 16;
    maxPlanes = std::min(maxPlanes, children);  // never more planes than there are
    // Integer division: 8 planes over 64 units give a spacing of 8, 16 give 4 and 32 give 2.
    grassDist = maxPlanes > 0 ? (grassEndLoop - grassStartLoop) / maxPlanes : 0;
    grassPlanes.clear();
    for (int i = 0; i < maxPlanes; ++i)
        grassPlanes.emplace_back(&transform().child(std::size_t(i))->gameObject());
    DisableUnusedGrassPlanes();
}

void script_grassTreadmill::DisableUnusedGrassPlanes() {
    for (std::size_t i = std::size_t(std::max(maxPlanes, 0)); i < transform().childCount(); ++i) {
        engine::GameObject& plane = transform().child(i)->gameObject();
        for (engine::Transform* c : plane.transform().children()) switchOff(c->gameObject());
        switchOff(plane);
    }
}

void script_grassTreadmill::Init() {
    const float x = cameraTransform ? cameraTransform->position().x : 0.0f;
    for (std::size_t i = 0; i < grassPlanes.size(); ++i)
        if (grassPlanes[i])
            grassPlanes[i]->transform().setLocalPosition({x, 0.0f, float(grassDist) * float(i)});
    curPlane = 0;
}

engine::Vec3 script_grassTreadmill::computePosition(const engine::Vec3& pos) const {
    const float x = cameraTransform ? cameraTransform->position().x : 0.0f;
    return {x + engine::Random::range(-1.35f, 1.35f), 0.0f, pos.z + 64.0f};
}

void script_grassTreadmill::update() {
    if (grassPlanes.empty() || !cameraTransform) return;
    if (curPlane >= int(grassPlanes.size())) curPlane = 0;
    engine::GameObject* plane = grassPlanes[std::size_t(curPlane)].get();
    if (!plane) return;
    const engine::Vec3 p = plane->transform().position();
    // Only curPlane is tested and at most one plane moves per frame, so the planes must stay in
    // order of z with curPlane the rearmost.
    if (p.z < cameraTransform->position().z) {
        plane->transform().setPosition(computePosition(p));
        curPlane = (curPlane + 1) % maxPlanes;
    }
}
