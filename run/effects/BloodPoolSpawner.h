#pragma once
// A round-robin pool of blood decals handed out to the blood-shot effects; the pooled objects
// are the copies the pool filler made.
#include <string>

#include "run/world/script_objectPoolSpawner.h"

class BloodPoolSpawner : public script_objectPoolSpawner {
    HF_BEHAVIOUR(BloodPoolSpawner, script_objectPoolSpawner)

    std::string poolID;
    int index = -1;

    // The next pooled object: element 0 first, then round robin. Null for an empty pool (the
    // index stays where it was).
    engine::GameObject* GetNextNode();
};
