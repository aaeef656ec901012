#pragma once
// Loads an item picture (weapon, dog, pack) by template name into a menu item's picture slot and
// switches the picture's state.
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace engine {
class SpriteToggle;
}

class script_ImageLoader : public engine::Behaviour {
    HF_BEHAVIOUR(script_ImageLoader, engine::Behaviour)

    std::string imagePrefabName;
    bool maintainParentsTranslation = true;
    bool maintainParentsScale = true;
    bool maintainParentsRotation = true;
    bool multiplyParentScale = false;
    engine::Ref<engine::SpriteToggle> toggleState;

    // Stores the name only; the next call below loads the new picture.
    void imageType(std::string name) { imagePrefabName = std::move(name); }
    void SetToggleState(std::string_view id);
    void SetToggleState(int index);
    void UpdatePrefabImage();
    engine::SpriteToggle* GetToggleState() const { return toggleState.get(); }
    // The toggle exists and sits on a copy of the named template.
    bool IsValid() const;
    void LoadImagePrefab();

    void awake() override { UpdatePrefabImage(); }

  private:
    engine::Ref<engine::GameObject> picture_;
};
