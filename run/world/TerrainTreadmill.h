#pragma once
// Ground treadmills: a row of identical tiles laid along one direction, of which the three
// around the player are kept in place as the run goes on. The position along the run is the run
// controller's distance, which the floating origin never resets.
//   TerrainTreadmill  tiles of one template.
//   TerrainRow        terrain tiles sharing one instanced terrain data set, whose grass detail
//                     textures switch by zone type.
//   TerrianManager    a treadmill whose tiles are TerrainRows.
//   TerrainLowDevice  turns the waving grass off on slow devices.
#include <memory>
#include <string>
#include <vector>

#include "engine/Enum.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Texture.h"

namespace engine {
class Terrain;
class TerrainData;
}  // namespace engine
class script_moveAction;

class TerrainTreadmill : public engine::Behaviour {
    HF_BEHAVIOUR(TerrainTreadmill, engine::Behaviour)

    void start() override { Init(); }
    void lateUpdate() override;

    // Creates the tiles (once).
    virtual void Init();
    virtual void RecenterTiles(int centerIndex);
    // The tile index under the chased run controller, halves to the even neighbour.
    int GetPrimaryIndex() const;
    // The tile of an index, the index taken modulo the tile count (never negative).
    engine::GameObject* GetTileByIndex(int index) const;

    engine::Ref<script_moveAction> chaseObject;
    std::string TerrianPrefab;     // template of a tile
    float distanceCount = 190.0f;  // tile length, units
    engine::Vec3 direction{0.0f, 0.0f, 1.0f};
    int tileCount = 3;
    std::vector<engine::Ref<engine::GameObject>> terrianItems;
    int previousIndex = -1;
};

class TerrainRow : public TerrainTreadmill {
    HF_BEHAVIOUR(TerrainRow, TerrainTreadmill)

    HF_NESTED_ENUM(TerrainTypes, int, DEFAULT = -1, CORN = 0, CORN_TO_GRASS = 1, GRASS = 2,
                   GRASS_TO_SPRUCE_1 = 3, GRASS_TO_SPRUCE_2 = 4, SPRUCE = 5, SPRUCE_TO_GRASS = 6)

    struct TerrainTextureDefinition {
        TerrainTypes type = TerrainTypes::DEFAULT;
        std::vector<engine::TextureRef> textures;  // one per grass detail layer
    };

    void Init() override;
    const std::vector<engine::TextureRef>& GetTextures(TerrainTypes type) const;
    void SwitchTerainTextures(TerrainTypes type);

    std::shared_ptr<engine::TerrainData> terrainData;
    std::vector<engine::TextureRef> defaultDefintion;
    std::vector<TerrainTextureDefinition> textureDefintions;
    std::shared_ptr<engine::TerrainData> instancedTerrain;  // the row's own copy
};

class TerrianManager : public TerrainTreadmill {
    HF_BEHAVIOUR(TerrianManager, TerrainTreadmill)

    void Init() override;
    void RecenterTiles(int centerIndex) override { TerrainTreadmill::RecenterTiles(centerIndex); }
};

class TerrainLowDevice : public engine::Behaviour {
    HF_BEHAVIOUR(TerrainLowDevice, engine::Behaviour)

    void start() override;

    engine::Ref<engine::Terrain> terrain;  // the own terrain when not set
};
