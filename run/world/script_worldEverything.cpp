#include "run/world/script_worldEverything.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "run/script_moveAction.h"
#include "run/world/script_enemyAction.h"

namespace {
void setFog(const engine::Color& c) {
    engine::RenderSettings::current().fogColor = c;
    engine::ShaderGlobals::current().setColor("_FogColor", c);
}
}  // namespace

void script_worldEverything::start() {
    setFog(currentFog);
    AddToRestartList();
    if (cameraMove) move_ = cameraMove->getComponent<script_moveAction>();
    if (script_moveAction::gameGoing()) Init();
}

void script_worldEverything::Init() {
    camResetCount = 0;
    currentFog = startFog;
    setFog(currentFog);
    ResetEnv();
    nextSpawnDistance = firstSpawnDistance;
    placed = 0;
}

void script_worldEverything::ResetEnv() {
    engine::Log::info("WORLD: ResetEnv");
    for (auto& s : camSyncables) {
        if (!s) continue;
        engine::Vec3 p = s->transform().position();
        s->transform().setPosition({p.x, p.y, 0.0f});
    }
    if (!zombiePool) return;
    for (engine::Transform* node : zombiePool->transform().children()) {
        node->setLocalPosition({0.0f, 0.0f, -50.0f});
        node->gameObject().setActive(false);
    }
}

void script_worldEverything::update() {
    const auto state = script_moveAction::CurrentState();
    if (state != script_moveAction::GameState::INTRO && state != script_moveAction::GameState::GAME) return;
    if (cameraMove && cameraMove->transform().position().z >= 100.0f) {
        ++camResetCount;
        for (auto& s : camSyncables) {
            if (!s) continue;
            engine::Vec3 p = s->transform().position();
            s->transform().setPosition({p.x, p.y, p.z - 100.0f});
        }
    }
    if (state == script_moveAction::GameState::GAME) placeAhead();
}

// Nodes are placed by local z = run distance under the synced pool root, so the floating
// origin carries them back with everything else.
void script_worldEverything::placeAhead() {
    if (!zombiePool || !move_ || !cameraMove) return;
    const float cameraZ = cameraMove->transform().position().z;
    const float distance = move_->distanceCount;
    while (nextSpawnDistance < distance + spawnAhead) {
        script_enemyAction* free = nullptr;
        for (engine::Transform* node : zombiePool->transform().children()) {
            auto* actor = node->gameObject().getComponent<script_enemyAction>();
            if (!actor) continue;
            if (!node->gameObject().activeSelf() || node->position().z < cameraZ - 3.0f) {
                free = actor;
                break;
            }
        }
        if (!free) return;
        // Across the player's path, wherever the player has steered to.
        const float x =
            cameraMove->transform().position().x + engine::Random::range(-laneHalfWidth, laneHalfWidth);
        free->Reset({x, 0.0f, nextSpawnDistance});
        if (placed++ == 0) free->SetFirstZombie();
        const float gap = std::max(minGap, startGap - gapShrinkPerUnit * nextSpawnDistance);
        nextSpawnDistance += engine::Random::range(gap * 0.75f, gap * 1.25f);
    }
}
