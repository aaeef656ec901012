/*
 * Makes an object from a template name in two steps: the engine instantiates it, then
 * SetObjectToParent attaches it and resets the chosen parts of its local transform. The short
 * overload uses one flag for all three resets, and the DLC variant only settles the source name
 * before taking the same path.
 */
#include "core/loading/PrefabInstantiationHelpers.h"

#include <string>

#include "core/app/Hooks.h"
#include "engine/Engine.h"

void PrefabInstantiationHelpers::SetObjectToParent(engine::GameObject& child, engine::Transform* parent,
                                                   bool removePos, bool removeScale, bool removeRotation,
                                                   bool multiplyScale) {
    engine::Transform& t = child.transform();
    // Must be read before setParent, which rewrites the local scale to hold the world one. An
    // unparented child of scale 2 put under a parent of scale 4 would become 0.5; restoring 2
    // gives it a world scale of 8.
    const engine::Vec3 kept = multiplyScale ? t.localScale() : engine::Vec3(1.0f);
    if (parent) t.setParent(parent, true);
    if (removePos) t.setLocalPosition(engine::Vec3(0.0f));
    // multiplyScale wins over removeScale: with both set, the child's own scale is written back,
    // not 1.
    if (removeScale || multiplyScale) t.setLocalScale(kept);
    if (removeRotation) t.setLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

engine::GameObject* PrefabInstantiationHelpers::CreatePrefabFromName(std::string_view name,
                                                                     engine::Transform* parent,
                                                                     bool removeTransforms) {
    return CreatePrefabFromName(name, parent, removeTransforms, removeTransforms, removeTransforms, false);
}

engine::GameObject* PrefabInstantiationHelpers::CreatePrefabFromName(std::string_view name,
                                                                     engine::Transform* parent,
                                                                     bool removePos, bool removeScale,
                                                                     bool removeRotation,
                                                                     bool multiplyScale) {
    engine::GameObject* made = engine::Engine::current().instantiate(name);
    if (made) SetObjectToParent(*made, parent, removePos, removeScale, removeRotation, multiplyScale);
    return made;
}

engine::GameObject* PrefabInstantiationHelpers::CreatePrefabFromResourcesOrDLC(
    std::string_view path, std::string_view name, engine::Transform* parent, bool removePos, bool removeScale,
    bool removeRotation, bool multiplyScale) {
    engine::Engine& e = engine::Engine::current();
    std::string source = std::string(path) + std::string(name);
    if (!e.hasTemplate(source)) {
        // The fallback is asked for the bare name, without the path, and an empty answer means it
        // has none.
        source = hf::core::hooks::weaponContentImage(name);
        if (source.empty()) return nullptr;
    }
    return CreatePrefabFromName(source, parent, removePos, removeScale, removeRotation, multiplyScale);
}
