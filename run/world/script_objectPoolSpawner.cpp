/*
 * Builds a weighted pool of template copies under this object: start sums the weights, gives each
 * type its rounded-down share of poolCount and fills the rest through GetRandomObject. A copy that
 * can't be made ends the filling early and leaves the pool short.
 */
#include "run/world/script_objectPoolSpawner.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"

void script_objectPoolSpawner::start() {
    ObjectCount = 0;
    for (const auto& o : objectList) ObjectCount += o.count;
    InstantiateProportionalObjects(ObjectCount);
}

const std::string* script_objectPoolSpawner::GetRandomObject() const {
    int a = engine::Random::range(0, ObjectCount);
    // Walks the weights, taking each off the draw: with weights 3 and 1, a draw of 3 is not under
    // 3, becomes 0 and picks the second entry.
    for (const auto& o : objectList) {
        if (o.count > a) return &o.ObjectType;
        a -= o.count;
    }
    engine::Log::info("Random zombie choice failed, trying plan B");
    return objectList.empty() ? nullptr : &objectList.front().ObjectType;
}

void script_objectPoolSpawner::AddObject(engine::GameObject& newObject) {
    newObject.transform().setParent(&transform(), false);
    newObject.transform().setLocalPosition({0.0f, -300.0f, 0.0f});
    newObject.transform().setLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    newObject.setActive(spawnActive);
    spawnedObjects.emplace_back(&newObject);
}

bool script_objectPoolSpawner::instantiate(const std::string& path) {
    engine::GameObject* copy = engine::Engine::current().instantiate(path);
    if (!copy) return false;
    AddObject(*copy);
    return true;
}

void script_objectPoolSpawner::InstantiateProportionalObjects(int objectCount) {
    int made = 0;
    if (objectCount > 0) {
        const float q = float(poolCount) / float(objectCount);
        for (const auto& o : objectList) {
            // Rounded down: a pool of 10 with weights 2 and 1 gets 6 and 3 copies, and the last
            // one is drawn at random.
            const int share = int(q * float(o.count));
            for (int i = 0; i < share && made < poolCount; ++i, ++made)
                if (!instantiate(o.ObjectType)) return;
            if (made >= poolCount) break;
        }
    }
    while (made < poolCount) {
        const std::string* path = GetRandomObject();
        if (!path || !instantiate(*path)) return;  // nothing to copy: the error is logged
        ++made;
    }
}
