/*
 * Cycles an index through spawnedObjects; starting at -1, three objects come out as 0, 1, 2, 0.
 */
#include "run/effects/BloodPoolSpawner.h"

#include "engine/Log.h"

engine::GameObject* BloodPoolSpawner::GetNextNode() {
    if (spawnedObjects.empty()) {
        engine::Log::warning("[BloodPoolSpawner] pool \"" + poolID + "\" is empty");
        return nullptr;
    }
    index = (index + 1) % int(spawnedObjects.size());
    return spawnedObjects[std::size_t(index)].get();
}
