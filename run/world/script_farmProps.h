#pragma once
// Up to three large farm props (truck, tractor, windmill) placed at listed run distances on fast
// devices; the spawner asks it before dropping a zombie near one of them.
#include <vector>

#include "engine/Object.h"

class script_moveAction;

class script_farmProps : public engine::Behaviour {
    HF_BEHAVIOUR(script_farmProps, engine::Behaviour)

    void start() override;
    void update() override;

    // Whether a zombie may be spawned at world z `zDist`.
    bool CanSpawnHere(float zDist) const;
    void LoadFarmProps(bool highDetail);
    void CheckPropSpawnDistances();
    void SpawnProp();

    bool canSpawnProps = false;
    bool recentlySpawned = false;
    float cooldown = 0;
    engine::Ref<engine::GameObject> cameraMove;
    engine::Ref<script_moveAction> moveActionScript;
    std::vector<int> UniquePropSpawnDistances;
    std::vector<engine::Ref<engine::GameObject>> propPool = std::vector<engine::Ref<engine::GameObject>>(3);
    int propCount = 0;
    float bufferDistance = 8;
    float horizontalSpawnRange = 10;
    float depthSpawnRange = 20;
    engine::Ref<engine::GameObject> parentForSyncables;
    bool debugTurnOffProps = false;
};
