/*
 * Declares the spawner with its tables, pool and per-run state. One table is copied to
 * selectedSpawnerInfo at start, and its entries pair by index with propPool; propCount or
 * lastDropDistance then marks the progress, depending on IsReoccuring. canSpawnProps holds back
 * new placements only, not the expiry of placed ones.
 */
#pragma once
// Places set pieces at run distances (once per run each, or one prop moved forward every period)
// and keeps the spawner from dropping zombies or pickups on top of them.
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "run/script_restartable.h"

class script_moveAction;

class script_propsSpawner : public script_restartable {
    HF_BEHAVIOUR(script_propsSpawner, script_restartable)

    struct PropInfo {
        // Run distance of the prop; entries are handled in list order, so keep them ascending.
        int UniquePropSpawnDistances = 0;
        std::string UniquePropName;
        engine::Vec3 spawnBuffers{};
        // Here and in the next two fields -1 stands for the spawner's default value.
        float horizontalSpawnRange = -1;
        float depthSpawnRange = -1;
        float spawnChance = -1;
    };
    struct PropSpawnerInfo {
        std::vector<PropInfo> props;
    };
    // A placed prop and the run distance after which it is dropped: listed at 1000 with a distance
    // of 500, it expires past 1500.
    struct SpawnedItem {
        SpawnedItem(engine::Ref<engine::GameObject> p, float location, float distance, bool recurring)
            : prop(std::move(p)), endLocation(location + distance), isReoccuring(recurring) {}
        engine::Ref<engine::GameObject> prop;
        float endLocation = 0;
        bool isReoccuring = false;
    };

    void start() override;
    void update() override;
    void Init() override;

    virtual bool CheckSpawnChance(const PropInfo& prop);
    virtual void ResetScripts(engine::GameObject& prop, const engine::Vec3& pos);

    // Whether a zombie or pickup may be spawned at world z `zDist`.
    bool CanSpawnHere(float zDist) const;
    // The same test by run distance against the listed prop distances.
    bool CanSpawnHereTotalDistance(float zDist) const;

    // The reference points into this object's own tables.
    const PropSpawnerInfo& GetCurrentSpawnerInfo(bool basedOnMode) const;
    float GetCurrentModeSpawnDistance() const;
    void LoadProps(bool highDetail);
    void Reset();
    void CheckPropSpawnDistances();
    void CheckPropSpawnDistancesReoccuring();
    void SpawnProp();
    void SpawnReoccuringProp(float zPosition);
    void UpdateSpawnedItems();
    float GetPropSpawnChance(const PropInfo& prop) const;
    float GetPropHorizontalRange(const PropInfo& prop) const;
    float GetPropDepthRange(const PropInfo& prop) const;
    const std::vector<engine::Ref<engine::GameObject>>& PropPool() const { return propPool; }

    bool canSpawnProps = false;
    engine::Ref<engine::GameObject> cameraMove;
    engine::Ref<script_moveAction> moveActionScript;
    bool modeBased = false;
    PropSpawnerInfo SpawnerInfoClassic, SpawnerInfoHardcore, SpawnerInfoMassacre, SpawnerInfoPitchBlack;
    bool IsReoccuring = false;
    PropSpawnerInfo selectedSpawnerInfo;
    std::vector<engine::Ref<engine::GameObject>> propPool;
    std::vector<SpawnedItem> spawnList;
    // Index of the next entry to try when props do not recur; equal to the table size when all are
    // done.
    int propCount = 0;
    float DefaultSpawnDistance = 600;
    float HardCoreModeSpawnDistance = 800;
    // Used both as the lead before a prop's distance and as the stretch it is kept after it.
    float DepthSpawnDistance = 500;
    float defaultHorizontalSpawnRange = 10;
    float defaultDepthSpawnRange = 20;
    float defaultSpawnChance = 1;
    engine::Ref<engine::GameObject> parentForSyncables;
    bool highDevicesOnly = true;
    bool debugTurnOffProps = false;
    // Run distance of the last recurring placement, advanced by one whole period each time.
    float lastDropDistance = 0;
};
