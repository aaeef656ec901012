#pragma once
// The mode-select and hardcore loadout screens as the front end holds them, their templates (a
// mode tile, a loadout item) and the mode information popup.
#include "ui/popups/script_popupManager.h"

class script_menuTransition;
namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace hf::progression {
// One tile per game mode, in the order classic, massacre, hardcore, pitch black.
void buildModeSelectScreen(engine::GameObject& panel, script_menuTransition& switcher);
// The carousel, three slots, play and back.
void buildHardcoreScreen(engine::GameObject& panel, script_menuTransition& switcher);
// The board rows (name, score, rank), their backgrounds, the board title, the status line and
// the buttons.
void buildLeaderboardsScreen(engine::GameObject& panel, script_menuTransition& switcher);
// The template of one leaderboards row.
inline constexpr const char* kLeaderboardsRowTemplate = "UI/LeaderboardsRow";
script_popup& buildModeInfoPopup(engine::GameObject& root);
void registerModeSelectContent(engine::Engine& e);
}  // namespace hf::progression
