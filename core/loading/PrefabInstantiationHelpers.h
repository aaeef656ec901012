#pragma once
// Creating objects from the engine's templates and attaching them under a parent.
#include <string_view>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class PrefabInstantiationHelpers {
  public:
    // Attaches the child under the parent, keeping its place in the world, then resets the local
    // position, scale and rotation as asked. With multiplyScale the child keeps its own local
    // scale under the parent. A null parent leaves the child unattached; the resets still apply.
    static void SetObjectToParent(engine::GameObject& child, engine::Transform* parent, bool removePos,
                                  bool removeScale, bool removeRotation, bool multiplyScale);

    // A new instance of the template, attached; null (logged) when there is no such template.
    static engine::GameObject* CreatePrefabFromName(std::string_view name, engine::Transform* parent,
                                                    bool removeTransforms);
    static engine::GameObject* CreatePrefabFromName(std::string_view name, engine::Transform* parent,
                                                    bool removePos, bool removeScale, bool removeRotation,
                                                    bool multiplyScale);
    // The template path + name, else an image of that name from the weapon content source; null
    // when neither has it.
    static engine::GameObject* CreatePrefabFromResourcesOrDLC(std::string_view path, std::string_view name,
                                                              engine::Transform* parent, bool removePos,
                                                              bool removeScale, bool removeRotation,
                                                              bool multiplyScale);
};
