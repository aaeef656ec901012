#pragma once
// The run world on the scene object "worldEverything". This first form owns the floating
// origin (every synced object moves back by 100 whenever the camera rig reaches z 100), the
// run's fog colour, and a plain placer that walks the zombie pool's nodes ahead of the
// player at seeded random gaps and sideways offsets. Zones, tiles and the timed spawner join with the world
// issue.
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "run/script_restartable.h"

class script_moveAction;

class script_worldEverything : public script_restartable {
    HF_BEHAVIOUR(script_worldEverything, script_restartable)

    void start() override;
    void update() override;
    void Init() override;
    void ResetEnv();

    engine::Ref<engine::GameObject> cameraMove;                 // the player's camera rig
    std::vector<engine::Ref<engine::GameObject>> camSyncables;  // shifted with the origin
    int camResetCount = 0;                                      // shifts done in this run
    engine::Color currentFog{1, 1, 1, 1};
    engine::Color startFog{0.55f, 0.6f, 0.62f, 1.0f};

    // ---- the placer
    engine::Ref<engine::GameObject> zombiePool;  // its children are the pool nodes
    float firstSpawnDistance = 60.0f;            // run distance of the first zombie
    float spawnAhead = 60.0f;                    // units ahead of the player that nodes are placed
    float laneHalfWidth = 5.0f;                  // nodes are placed up to this far either side of the player
    float startGap = 22.0f;                      // gap between zombies at distance 0, units
    float minGap = 6.0f;
    float gapShrinkPerUnit = 0.004f;
    float nextSpawnDistance = 0.0f;
    int placed = 0;

  private:
    void placeAhead();
    engine::Ref<script_moveAction> move_;
};
