#pragma once
// The daily challenge's popups as the popup manager's template holds them.
#include "ui/popups/script_popupManager.h"

namespace hf::progression {
// Builds the popup of that kind under the manager's object; null for a kind that is not the
// daily challenge's.
script_popup* buildDailyChallengePopup(engine::GameObject& root, script_popupManager::POPUPS kind);
}  // namespace hf::progression
