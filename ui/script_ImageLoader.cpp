/*
 * Keeps one picture under this object in step with imagePrefabName. Nothing announces a new name:
 * the state setters and UpdatePrefabImage compare the copy's object name with the wanted one and
 * rebuild on a mismatch.
 */
#include "ui/script_ImageLoader.h"

#include "core/loading/PrefabInstantiationHelpers.h"
#include "engine/Log.h"
#include "engine/ui/SpriteToggle.h"

bool script_ImageLoader::IsValid() const {
    const engine::SpriteToggle* t = toggleState.get();
    // For the name "rifle" the copy must be called "rifle(Clone)"; renaming the copy elsewhere
    // would make the next call rebuild it.
    return t && t->gameObject().name() == imagePrefabName + "(Clone)";
}

void script_ImageLoader::LoadImagePrefab() {
    if (engine::GameObject* old = picture_.get()) engine::destroy(old);
    // Cleared before the early returns, so an empty name or a failed creation leaves no reference
    // to the old picture.
    picture_.reset();
    toggleState.reset();
    if (imagePrefabName.empty()) return;
    engine::GameObject* made = PrefabInstantiationHelpers::CreatePrefabFromResourcesOrDLC(
        "weapon_menu/Weapons/", imagePrefabName, &transform(), maintainParentsTranslation,
        maintainParentsScale, maintainParentsRotation, multiplyParentScale);
    if (!made) return;
    picture_ = made;
    toggleState = made->getComponent<engine::SpriteToggle>();
}

void script_ImageLoader::UpdatePrefabImage() {
    if (!IsValid()) LoadImagePrefab();
}

void script_ImageLoader::SetToggleState(std::string_view id) {
    if (!IsValid()) LoadImagePrefab();
    engine::SpriteToggle* t = toggleState.get();
    if (!t) {
        engine::Log::info("ImageLoader no toggle state exists for ID: " + std::string(id));
        return;
    }
    if (!t->HasState(id)) engine::Log::error("Could not find the toggle state for " + std::string(id));
    t->SetToggleState(id);
}

void script_ImageLoader::SetToggleState(int index) {
    if (!IsValid()) LoadImagePrefab();
    if (engine::SpriteToggle* t = toggleState.get()) t->SetToggleState(index);
}
