#pragma once
// A round-robin pool of blood decals handed out to the blood-shot effects.
//
// The pooled objects are the pool filler's copies; until that filler exists this class keeps
// the list itself under the filler's field name.
#include <string>
#include <vector>

#include "engine/Object.h"

class BloodPoolSpawner : public engine::Behaviour {
    HF_BEHAVIOUR(BloodPoolSpawner, engine::Behaviour)

    std::string poolID;
    int index = -1;
    std::vector<engine::Ref<engine::GameObject>> spawnedObjects;

    // The next pooled object: element 0 first, then round robin. Null for an empty pool (the
    // index stays where it was).
    engine::GameObject* GetNextNode();
};
