#pragma once
// The run scene's perks screens: the sprite panel "PerksMenu" under the UI kit's root and the
// canvas screen "PerksCanvas" above it, with the perks each mode offers.
#include <vector>

#include "core/Hollowfield.h"
#include "progression/perks/script_perkManager.h"

namespace engine {
class GameObject;
}
class script_HUDMenu;

namespace hf::progression {

// The perks the screens offer in a mode, in display order.
std::vector<script_perkManager::PERK> PerksOfMode(Hollowfield::GAME_MODE mode);

// Builds both screens; the panel joins the panel manager on uiRoot.
void buildPerksScreens(engine::GameObject& uiRoot, script_HUDMenu* hud);

}  // namespace hf::progression
