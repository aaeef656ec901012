#pragma once
// The run world on the scene object "worldEverything". It turns the distance run into an
// endless, looping sequence of zones (corn, grass, spruce forest and the roads between them),
// places the road pieces and the leap-frogging corn rows ahead of the player, hides the ground
// grass where a road crosses and blends fog and sky from zone to zone (in pitch black the torch
// drives them). Its spawner moves objects from pools filled before the run to a point ahead of
// the camera on a time schedule, and it rides the player's hazard colliders on the nearest
// zombies and trees ahead. It also keeps the floating origin: whenever the camera rig reaches
// z 100 every synced object moves back by 100.
//
// Nothing is created during a run: every tile, road, row and pooled object is a scene object
// that is moved, and the per-run tables (roads, corn patches, shuffled pools, queues) are sized
// in Init.
#include <cstdint>
#include <string>
#include <vector>

#include "core/GameMode.h"
#include "engine/Audio.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Texture.h"
#include "run/RunUtil.h"
#include "run/script_restartable.h"

namespace engine {
class Light;
class Renderer;
}
class script_bonusPool;
class script_farmProps;
class script_moveAction;
class script_perkManager;
class script_pitchBlackModeManager;
class script_propsSpawner;
class script_trackables;

class script_worldEverything : public script_restartable {
    HF_BEHAVIOUR(script_worldEverything, script_restartable)

  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    // A zone of a sequence: the tile template of its kind and its start in run units.
    struct EnvironmentZone {
        GameObjectRef environment;
        int distance = 0;
    };
    // One game mode's zone sequence, spawn-rate table (x run distance, y spawns per second,
    // ascending x) and the zone distance at which it loops.
    struct ModeEnvironmentDefinition {
        hf::core::GAME_MODE mode = hf::core::GAME_MODE::CLASSIC;
        std::vector<EnvironmentZone> environment;
        std::vector<engine::Vec2> spawnRate;
        int distanceLoop = 3000;
        std::vector<GameObjectRef> Env() const;
        std::vector<int> Distances() const;
    };
    // What may spawn while a kind is the current zone.
    struct EnvironmentDefinition {
        bool hasZombies = false, hasStaticZombies = false, hasStumps = false, hasTrees = false,
             hasStaticTree = false, hasLightTree = false;
    };
    struct CornPatch {
        float distance = 0;  // zone distance where a set of rows is due
        bool isNew = false;  // the first patch of a corn zone, which also places the front row
    };
    using SpawnFunc = void (script_worldEverything::*)(const engine::Vec3& pos);

    // A first-in-first-out queue over a buffer sized in Init (it only grows past that size).
    class ObjectQueue {
      public:
        void reserve(std::size_t n);
        void clear() { head_ = size_ = 0; }
        bool empty() const { return size_ == 0; }
        std::size_t size() const { return size_; }
        void push(engine::GameObject* g);
        void pop();
        engine::GameObject* front() const { return at(0); }
        // The i-th element from the oldest; null when it is gone.
        engine::GameObject* at(std::size_t i) const;

      private:
        std::vector<GameObjectRef> items_;
        std::size_t head_ = 0, size_ = 0;
    };

    // The kind indexes.
    static constexpr int kCorn = 0, kCorn2Grass = 1, kGrass = 2, kGrass2Corn = 3, kGrass2Spruce1 = 4,
                         kGrass2Spruce2 = 5, kSpruce = 6, kSpruce2Grass = 7, kKindCount = 8;
    static constexpr int kLowGrassSlot = 13;  // camSyncables element kept for the low-detail grass

    // ---- lifecycle
    script_worldEverything();
    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    // ---- zones
    const ModeEnvironmentDefinition* CurrentEnvironmentDefinition() const;
    // The first definition of that mode, else the first definition (null when there is none).
    const ModeEnvironmentDefinition* GetEnvironmentByMode(hf::core::GAME_MODE mode) const;
    void InitGameMode();
    void Init() override;
    void Restart() override;
    void ResetEnv();
    void CleanTrees();
    void cycleCornLeft(int offset);
    void cycleCornRight(int offset);
    void GenerateNewMapPhase(int phaseNumber);
    void ReportLeaks();
    // The envList index of a tile template (the last match), or -1.
    int EnvIndex(const engine::GameObject* tile) const;
    // EnvIndex of zone i of envObjects, from the kinds kept at the last refresh while the zone's
    // tile and the kind list are the ones it was kept for.
    int ZoneKind(std::size_t i) const;
    void OnZombiePackChanged(const std::string& zombiePackName);

    // ---- spawner
    void SpawnZombie(const engine::Vec3& pos);
    void SpawnStump(const engine::Vec3& pos);
    void SpawnLightTree(const engine::Vec3& pos);
    void SpawnTree(const engine::Vec3& pos);
    void SpawnSideZombie(const engine::Vec3& pos, engine::GameObject* pickedParent);
    void SpawnDandelion(const engine::Vec3& pos);
    std::vector<GameObjectRef> GenerateSet(engine::GameObject* pool) const;
    std::vector<GameObjectRef> GenerateBarrelSet(engine::GameObject* pool, bool remove_barrels) const;
    // Whether a pickup may be dropped at run distance z.
    bool CanSpawnHere(float z) const;
    std::vector<engine::GameObject*> GetListOfObjectsForDogCollision(const engine::Vec3& dog_position,
                                                                     float radius) const;
    // The same, appended to a buffer the caller keeps (the dog's per-frame query).
    void GetListOfObjectsForDogCollision(const engine::Vec3& dog_position, float radius,
                                         std::vector<engine::GameObject*>& out) const;
    engine::GameObject* CheckCollisionWithZombies(const engine::Vec3& _position, float _radius) const;
    static bool IsWithinRange(const engine::Vec3& your_pos, const engine::Vec3& their_pos, float radius);
    engine::GameObject* GetDeathCollision(const engine::GameObject* zombie) const;
    engine::GameObject* GetUnattachedDeathCollision() const;
    bool AlreadyHasCollider(const engine::GameObject* zombie) const {
        return GetDeathCollision(zombie) != nullptr;
    }
    float GetModifiedSpawnWidth() const { return spawnWidth * SpawnMultiplier; }
    float GetModifiedStaticSpawnWidth() const { return SpawnMultiplier * float(staticZombieSpawnWidth); }
    float GetModifiedSpawnZ() const { return spawnPosZ * SpawnRateMultiplier; }
    // A sideways offset r moved off the previous spawn's offset: past it by the separation when it
    // lies just after it, before it when it lies just before it.
    static float SeparateFromLast(float r, float lastSpawn, float separation);
    // A sideways offset inside the keep-clear lane of that half width moved out of it by u.
    static float ClearLane(float r, float laneHalfWidth, float u);
    // Whether a world z lies strictly inside one of the two grass windows.
    bool InGrassWindow(float z) const;

    // ================================================================ zone fields
    float FogBrightnessScalar = 0.75f;  // pitch-black fog and sky brightness factor
    GameObjectRef RollingFog;
    bool cornFields = true;
    GameObjectRef cameraMove;  // the player's camera rig (carries the run controller)
    GameObjectRef baseGround;  // the low-detail ground
    int camResetCount = 0;     // floating-origin shifts done in this run
    std::vector<GameObjectRef> camSyncables;
    std::vector<GameObjectRef> envList;  // 8 tile templates, by kind
    std::vector<engine::Color> envFogColour;
    std::vector<float> envBGBlend;
    std::vector<engine::AudioClipRef> envGrassSound;
    std::vector<engine::TextureRef> envGrassTexture, envTorchGrassTexture;
    bool dandelions = true;
    engine::MaterialRef skyMat;
    GameObjectRef skytorus;
    engine::MaterialRef crowsMat;
    GameObjectRef towerLight;
    GameObjectRef crowsSoundObj;
    int secondStart = 0;  // zone distance at which a looped sequence resumes
    GameObjectRef trackables;
    std::vector<EnvironmentDefinition> environmentDefinition;  // by kind
    std::vector<ModeEnvironmentDefinition> modeDefintions;
    GameObjectRef grass2cornRoad, corn2grassRoad, spruce2grassRoad;
    std::vector<GameObjectRef> cornBackRows;  // 6: two sets of left, middle, right
    GameObjectRef cornFrontRow;
    engine::Vec3 cornOrigin{0.0f, -50.0f, -300.0f};  // parking position of rows and roads
    std::string dayGrassResource, nightGrassResource, dayGroundResource, nightGroundResource;
    std::vector<GameObjectRef> camGrassEach;
    GameObjectRef camGrass;
    int swapCount = 0;
    bool camGrassSwapPrime = false;
    std::vector<bool> camGrassSwap;
    std::vector<engine::TextureRef> envGrassTexturesLocal;
    int grassStartLoop = 0;
    int grassEndLoop = 64;
    GameObjectRef grassSound;
    bool onRoad = false;
    engine::AudioClipRef roadRunning;
    engine::AudioClipRef oldSound;
    std::vector<GameObjectRef> envObjects;  // the current mode's zone sequence
    std::vector<int> distanceForEnvs;
    int distanceLoop = 3000;
    int nextTile = 0;
    int loopedEnv = 0;
    int c2gRoadSize = 0, g2cRoadSize = 0, s2gRoadSize = 0;
    bool checkC2G = true, checkG2C = true, checkS2G = true;
    int nextC2G = 0, nextG2C = 0, nextS2G = 0;
    int nextCorn = 0;
    int grassStopStart1 = 0, grassStopEnd1 = 0, grassStopStart2 = 0, grassStopEnd2 = 0;
    bool grassCheckG2C = false;
    int grassStopG2C = 99999;
    bool grassCheckC2G = false;
    int grassStopC2G = 99999;
    bool grassCheckS2G = false;
    int grassStopS2G = 99999;
    bool grassCheckEndG2C = false, grassCheckEndC2G = false, grassCheckEndS2G = false;
    std::vector<int> grass2cornRoadZ, corn2grassRoadZ, spruce2grassRoadZ;
    std::vector<CornPatch> cornPatches;
    int cornActive = 0;
    int cornSize = 0;
    GameObjectRef thisTileType, nextTileType;
    float fadeDistance = 0;  // fraction of the current zone run through
    int thisStretch = 0;
    bool thisSpawnZombies = false, thisSpawnStatic = false, thisSpawnStumps = false,
         thisSpawnLightTrees = false, thisSpawnTrees = false, thisSpawnStaticTrees = false;
    engine::Color thisFog{1, 1, 1, 1};
    engine::Color currentFog{1, 1, 1, 1};  // the fog colour in effect
    float thisAlpha = 0;
    engine::AudioClipRef thisSound;
    engine::TextureRef thisGrassTexture;
    int nextStretch = 0;
    bool nextSpawnZombies = false, nextSpawnStatic = false, nextSpawnStumps = false,
         nextSpawnLightTrees = false, nextSpawnTrees = false, nextSpawnStaticTrees = false;
    engine::Color nextFog{1, 1, 1, 1};
    float nextAlpha = 0;
    engine::TextureRef nextGrassTexture;
    bool endLoopCheck = false;
    GameObjectRef pitchBlack_obj;
    GameObjectRef batteryBarObj;
    engine::Ref<script_pitchBlackModeManager> pitchBlackMode_man;
    GameObjectRef nightAmbienceSoundObj;
    engine::Ref<engine::Light> regularPlayerSpotlight;
    engine::TextureRef NightSky, DaySky;
    engine::Color ambientLightColDay{0.45f, 0.45f, 0.45f, 1.0f};
    engine::Color NightTimeFogColour{0.3f, 0.35f, 0.45f, 1.0f};
    engine::Ref<script_moveAction> playerMoveAction;
    engine::Ref<script_trackables> trackerScript;
    engine::Ref<script_perkManager> perkManager;
    std::vector<GameObjectRef> currentMapPhase = std::vector<GameObjectRef>(9);
    std::vector<GameObjectRef> map;
    std::vector<int> distances;
    int phasesGenerated = 0;
    bool ShouldStopSpawningTreesDuringLightning = false;
    engine::Ref<script_farmProps> farmPropsScript;
    engine::Ref<script_propsSpawner> buildings;
    bool HighResGrass = true;

    // ================================================================ spawner fields
    int stumpNumber = 0, lightTreeNumber = 0, treeNumber = 0;
    float dandelionLow = 1.0f, dandelionHigh = 2.0f;
    GameObjectRef zombiePool;
    engine::Vec3 zombieOrigin{0.0f, 0.0f, -50.0f};
    GameObjectRef staticPool;
    engine::Vec3 staticPoolOrigin{0.0f, 0.0f, -50.0f};
    engine::Ref<script_bonusPool> bonusPool;
    GameObjectRef stumpPool, lightTreePool, treePool, staticTreePool;
    engine::Vec3 objectOrigin{0.0f, -20.0f, -50.0f};
    GameObjectRef dandelionPool, mothPool;
    bool isSpawning = true;
    float spawnPosZ = 60.0f;       // units ahead of the camera
    float spawnWidth = 10.0f;      // half width of the spawn band
    float minSpawnWidth = 0.0f;    // half width of the keep-clear lane
    float spawnSeparation = 0.0f;  // least lateral gap to the previous spawn
    int staticZombieSpawnWidth = 5;
    float SpawnMultiplier = 1.0f, SpawnRateMultiplier = 1.0f;
    std::vector<GameObjectRef> deathColliders;
    engine::Vec3 deathCollisionOffset{0.0f, 0.0f, -0.8f};
    engine::Vec3 deathCollisionDefault{0.0f, 0.0f, -200.0f};
    GameObjectRef glanceCollision;
    std::vector<engine::Vec2> distanceXSpawnPerSecY;
    bool includeStaticZombies = true, includeStaticTrees = false;
    bool checkSpawn = false;
    float checkSpawnAtDis = 0;
    bool activeZombies = true, activeStumps = false, activeLightTrees = false, activeTrees = false;
    int nextSpawn = 0;
    float spawnTime = 0;  // s since the last spawn attempt that reached the pools
    int sideCount = 0, dandelionCount = 0, zombieCount = 0, stumpCount = 0, lightTreeCount = 0, treeCount = 0;
    float spawnDensity = 0;  // s between spawns
    float thisDensity = 0, thisSpawnDis = 0, nextDensity = 0, nextSpawnDis = 0, changeDistance = 0;
    float lastSpawn = 0;
    bool stumpOn = false, lightTreeOn = false, treeOn = false;
    std::vector<GameObjectRef> zombieSet, stumpSet, lightTreeSet, treeSet;
    ObjectQueue zombiePipeline, objectPipeline;
    int placed = 0;  // zombies placed since the scene was loaded

    // The zone distance of this frame: the run distance less the loops done.
    float ZoneDistance() const { return distanceCount_; }

  private:
    void worldStep();
    void initSpawner();
    void refreshKinds();
    int zoneCount() const;
    int loopOffset() const;
    void shiftOrigin();
    void stepZoneDistance();
    void placeRoads();
    void placeRoad(std::vector<int>& roads, int& next, bool& check, engine::GameObject* road, bool& pending,
                   int& stop);
    void placeCornRows();
    void stepGrassWindows();
    void stepLowGrass(float cameraZ);
    void switchZone();
    void swapGrassTextures(float cameraZ);
    void stepLook();
    void stepSpawner(float cameraZ);
    void updateSpawnKinds();
    void spawnOne(float cameraZ);
    void stepHazards(float cameraZ);
    void setLookAlpha(float a);
    void setFog(const engine::Color& c);
    void parkChildren(engine::GameObject* pool, const engine::Vec3& local, bool deactivate);
    void logEmptySetOnce(int which, const char* what);
    float runDistance() const;
    bool perkIsActive(int perk) const;
    void attach(engine::GameObject& collider, engine::GameObject& to, const engine::Vec3& local);
    void detach(engine::GameObject& collider, const engine::Vec3& position);

    float distanceCount_ = 0;                              // the zone distance of this frame
    std::vector<int> envKinds_;                            // the kind index of every zone of envObjects
    std::vector<const engine::GameObject*> envKindTiles_;  // the tiles envKinds_ was found for
    std::size_t envKindListSize_ = 0;                      // and the size of envList then
    bool emptyLogged_[4] = {};                             // zombie, stump, light-tree and tree sets
    bool loopWarned_ = false;
    std::uint64_t packToken_ = 0, grassToken_ = 0;
    // What the zone look sets every frame.
    hf::run::ComponentCache<engine::Renderer> towerRenderer_;
    hf::run::ComponentCache<engine::AudioSource> crowsSource_;
};
