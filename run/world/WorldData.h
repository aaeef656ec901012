#pragma once
// The run world's tables, read from the resources when the run scene is built: what each
// environment kind spawns and how it looks ("world/environment_kinds"), each game mode's zone
// sequence, spawn-rate table and pool sizes ("world/world_modes"), and the zombie packs
// ("world/zombie_packs"). Rows are checked as they are read: a bad row or value is logged and
// dropped or repaired, so the world always gets a usable table.
#include <array>
#include <string>
#include <vector>

#include "core/GameMode.h"
#include "core/data/DataLoader.h"
#include "engine/Math.h"

namespace hf::run::world {

inline constexpr int kEnvironmentKinds = 8;
// The farthest zone start, loop or resume distance a table may give: spans between them stay
// far inside int, and float run distances stay exact to a few hundredths up there.
inline constexpr int kMaxRunDistance = 1000000;
// The most a zombie pack's weights may add up to, per list.
inline constexpr int kMaxZombieWeight = 100000;
// The kind names, by kind index.
inline constexpr std::array<const char*, kEnvironmentKinds> kKindNames{
    "corn", "corn2grass", "grass", "grass2corn", "grass2spruce1", "grass2spruce2", "spruce", "spruce2grass"};
// The kind index of a name, or -1.
int kindIndex(std::string_view name);

class EnvironmentKindRow : public DataSet {
  public:
    void Init() override;

    std::string name;
    int kind = -1;  // index, -1 for an unknown name
    bool hasZombies = false, hasStaticZombies = false, hasStumps = false, hasTrees = false,
         hasStaticTree = false, hasLightTree = false;
    engine::Color fog{1, 1, 1, 1};
    float bgBlend = 1.0f;
    std::string grassSound, grassTexture, torchGrassTexture;
};

class EnvironmentKindTable : public DataLoader<EnvironmentKindRow, EnvironmentKindTable> {
  public:
    using Data = EnvironmentKindRow;
    std::string GetFilePath() override { return "world/environment_kinds"; }
    // The row of each kind index; a kind without a row keeps a plain grass-like default.
    const std::array<EnvironmentKindRow, kEnvironmentKinds>& Kinds() const { return kinds_; }

  protected:
    void SetUpData() override;

  private:
    std::array<EnvironmentKindRow, kEnvironmentKinds> kinds_{};
};

struct WorldPoolSizes {
    int zombies = 24, stumps = 8, lightTrees = 8, trees = 10, staticTrees = 12, dandelions = 12, moths = 12;
};

class WorldModeRow : public DataSet {
  public:
    void Init() override;

    hf::core::GAME_MODE mode = hf::core::GAME_MODE::CLASSIC;
    struct Zone {
        int kind = 2;
        int distance = 0;
    };
    std::vector<Zone> zones;          // ascending, the first at 0
    std::vector<engine::Vec2> rates;  // x run distance, y spawns per second; ascending x
    int distanceLoop = 3000;
    int secondStart = 0;
    int stumpNumber = 0, lightTreeNumber = 0, treeNumber = 0;
    float spawnSeparation = 1.5f;
    WorldPoolSizes pools;
};

class WorldModeTable : public DataLoader<WorldModeRow, WorldModeTable> {
  public:
    using Data = WorldModeRow;
    std::string GetFilePath() override { return "world/world_modes"; }
    // The row of the mode, else the first row, else a built-in one-zone grass world.
    WorldModeRow& ForMode(hf::core::GAME_MODE mode);

  private:
    WorldModeRow fallback_;
};

class ZombiePackRow : public DataSet {
  public:
    void Init() override;

    struct Entry {
        std::string model;  // under "ZombieModels/"
        int count = 0;
    };
    std::string name;
    std::vector<Entry> dynamicZombies, staticZombies;
    int poolCount = 0, sideCount = 0;
    engine::Vec3 sideMin{0.0f}, sideMax{0.0f};
    std::string deathLeft, deathRight;  // under "ZombieModels/"
};

class ZombiePackTable : public DataLoader<ZombiePackRow, ZombiePackTable> {
  public:
    using Data = ZombiePackRow;
    std::string GetFilePath() override { return "world/zombie_packs"; }
};

}  // namespace hf::run::world
