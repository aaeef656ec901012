#pragma once
// The mission screen's content: the panel "MissionSets" under the run scene's UI kit root, with
// its animator, goal bars and next-unlock panels, and the popups of the mission ladder and the
// unlock registry.
#include "ui/popups/script_popupManager.h"

class MicroGoalBar;
namespace engine {
class GameObject;
}

namespace hf::progression {

// The panel "MissionSets" (inactive until the results flow or the perks screen opens it).
void buildMissionScreen(engine::GameObject& uiRoot);
// One goal bar "bar<slot>": description, to-go text, fill, category, skip button ("ButtonSkip")
// and complete tick; the mission screen and the pause menu use it.
MicroGoalBar& buildGoalBar(engine::GameObject& parent, int slot);
// The popup object for a kind of the mission ladder or the unlock registry; null for other kinds.
script_popup* buildMissionPopup(engine::GameObject& root, script_popupManager::POPUPS kind);

}  // namespace hf::progression
