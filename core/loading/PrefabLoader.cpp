/*
 * Waking and GetNode share SetPrefabToParent, which instantiates the template, records it in
 * localInstance and places it under this object by the four flags.
 */
#include "core/loading/PrefabLoader.h"

#include "core/loading/PrefabInstantiationHelpers.h"
#include "engine/Engine.h"

void PrefabLoader::awake() {
    if (!localInstance) SetPrefabToParent();
}

engine::GameObject* PrefabLoader::SetPrefabToParent() {
    engine::GameObject* made = engine::Engine::current().instantiate(node);
    // Calling this method directly replaces the recorded instance; only the callers check for an
    // existing one.
    localInstance = made;
    if (made)
        PrefabInstantiationHelpers::SetObjectToParent(*made, &transform(), maintainParentsTranslation,
                                                      maintainParentsScale, maintainParentsRotation,
                                                      multiplyParentScale);
    return made;
}

engine::GameObject* PrefabLoader::GetNode() {
    if (!localInstance) return SetPrefabToParent();
    return localInstance.get();
}
