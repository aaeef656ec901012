#pragma once
// Fills a pool root, before the run, with copies of templates mixed by weight: whole shares
// first, in list order, then weighted random draws for what is left.
#include <string>
#include <vector>

#include "engine/Object.h"

class script_objectPoolSpawner : public engine::Behaviour {
    HF_BEHAVIOUR(script_objectPoolSpawner, engine::Behaviour)

    struct ObjectInstance {
        std::string ObjectType;  // template path
        int count = 0;           // weight
    };

    void start() override;

    // A template drawn by weight; the first one (logged) when the draw fails, none when empty.
    const std::string* GetRandomObject() const;
    // Parks the copy under the pool root at (0, -300, 0) and keeps it.
    void AddObject(engine::GameObject& newObject);
    void InstantiateProportionalObjects(int objectCount);
    const std::vector<engine::Ref<engine::GameObject>>& SpawnedObjects() const { return spawnedObjects; }

    std::vector<ObjectInstance> objectList;
    int poolCount = 0;
    bool spawnActive = true;
    int ObjectCount = 0;
    std::vector<engine::Ref<engine::GameObject>> spawnedObjects;

  private:
    bool instantiate(const std::string& path);
};
