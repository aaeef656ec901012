#pragma once
// The in-run popup shown when the player takes a weapon from a friend's social-offer grave: the
// weapon's image, the friend's name and picture. Its clip's end takes it off the screen.
#include <string>

#include "ui/hud/InGamePopupManager.h"

namespace engine {
class Renderer;
class TextMesh;
}  // namespace engine

class GravePopup : public InGamePopup {
    HF_BEHAVIOUR(GravePopup, InGamePopup)

    // Fills the popup for the weapon of that id and the social offer's current friend.
    void SetupData(const std::string& weaponName);
    void LaunchPopup() override;

    engine::Ref<engine::TextMesh> nameLabel;
    // The weapon image the image loader is to show: its template and toggle state.
    std::string itemImagePrefabName, itemImageState;
    engine::Ref<engine::Renderer> imgFriend;
};
