/*
 * Keeps a small ring of terrain tiles around a moving object. Init creates the tiles, lateUpdate
 * turns the travelled distance into a tile index, and a change of index moves the three tiles
 * around it into place. Rows add their own copy of the terrain data so their textures can be
 * swapped, and the manager passes its chase object down to the rows.
 */
#include "run/world/TerrainTreadmill.h"

#include "core/Hollowfield.h"
#include "engine/Engine.h"
#include "engine/Rendering.h"
#include "run/script_moveAction.h"

void TerrainTreadmill::Init() {
    // A repeated Init keeps the existing tiles instead of adding a second set.
    if (!terrianItems.empty()) return;
    engine::Engine& e = engine::Engine::current();
    if (TerrianPrefab.empty() || !e.hasTemplate(TerrianPrefab)) return;
    for (int i = 0; i < tileCount; ++i) {
        engine::GameObject* tile = e.instantiate(TerrianPrefab, &transform());
        if (!tile) continue;
        tile->transform().setLocalPosition(engine::Vec3(0.0f));
        terrianItems.emplace_back(tile);
    }
}

void TerrainTreadmill::lateUpdate() {
    const int c = GetPrimaryIndex();
    if (c != previousIndex) RecenterTiles(c);
}

int TerrainTreadmill::GetPrimaryIndex() const {
    if (!chaseObject || distanceCount == 0.0f) return 0;
    const engine::Vec3 p = chaseObject->transform().position();
    // Travel along z comes from the running distance count, not from the object's z position.
    const float D = chaseObject->distanceCount;
    const float a = (p.x * direction.x + p.y * direction.y + D * direction.z) / distanceCount;
    // With direction (0, 0, 1), a tile length of 50 and D = 130, a is 2.6 and the index is 3.
    return engine::math::roundToInt(a);
}

engine::GameObject* TerrainTreadmill::GetTileByIndex(int index) const {
    const int n = int(terrianItems.size());
    if (n == 0) return nullptr;
    // The second modulo keeps negative indices in range: -1 with 3 tiles gives -1, then 2.
    const int k = ((index % n) + n) % n;
    return terrianItems[std::size_t(k)].get();
}

void TerrainTreadmill::RecenterTiles(int centerIndex) {
    // Needs at least three tiles, or two indices share one. Index 3 with length 50 puts tiles at
    // 100, 150 and 200.
    for (int k = centerIndex - 1; k <= centerIndex + 1; ++k)
        if (engine::GameObject* tile = GetTileByIndex(k))
            tile->transform().setLocalPosition(direction * (distanceCount * float(k)));
    previousIndex = centerIndex;
}

// ---------------------------------------------------------------- rows

void TerrainRow::Init() {
    TerrainTreadmill::Init();
    // All tiles of the row share this copy, so a texture swap shows on each of them and leaves
    // terrainData alone.
    instancedTerrain = terrainData ? terrainData->copy() : nullptr;
    for (auto& tile : terrianItems) {
        if (!tile) continue;
        for (engine::Terrain* t : tile->getComponentsInChildren<engine::Terrain>(true)) {
            t->terrainData = instancedTerrain;
            t->collectDetailPatches = false;
        }
    }
}

const std::vector<engine::TextureRef>& TerrainRow::GetTextures(TerrainTypes type) const {
    for (const auto& d : textureDefintions)
        if (d.type == type) return d.textures;
    return defaultDefintion;
}

void TerrainRow::SwitchTerainTextures(TerrainTypes type) {
    if (!instancedTerrain) return;
    std::vector<engine::DetailPrototype> prototypes = instancedTerrain->detailPrototypes;
    const auto& textures = GetTextures(type);
    // Stops at the shorter list; prototypes without a matching texture keep theirs.
    for (std::size_t i = 0; i < textures.size() && i < prototypes.size(); ++i)
        prototypes[i].prototypeTexture = textures[i];
    instancedTerrain->detailPrototypes = std::move(prototypes);
}

void TerrianManager::Init() {
    TerrainTreadmill::Init();
    // Has to follow the base Init, which creates the tiles.
    for (auto& tile : terrianItems)
        if (tile)
            if (auto* row = tile->getComponent<TerrainRow>()) row->chaseObject = chaseObject;
}

void TerrainLowDevice::start() {
    engine::Terrain* t = terrain ? terrain.get() : getComponent<engine::Terrain>();
    if (!t || !t->terrainData) return;
    // Zero on slow devices stops the grass from waving.
    const float w = Hollowfield::isDeviceFast() ? 0.6f : 0.0f;
    t->terrainData->wavingGrassSpeed = w;
    t->terrainData->wavingGrassAmount = w;
    t->terrainData->wavingGrassStrength = w;
}
