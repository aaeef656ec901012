#pragma once
// The front end "UI": its panels under "GUICamera/Menus" (the panel manager and the switcher),
// and the boot scene's decision object. Installed into the core scenes at start-up.
#include <string_view>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace hf::ui {
// The path of the panels' parent.
inline constexpr std::string_view kMenusPath = "GUICamera/Menus";
// The template of one credits line.
inline constexpr std::string_view kCreditsLineTemplate = "UI/CreditsLine";

void buildFrontEnd(engine::GameObject& gui);
// Makes the boot scene's decision object; true.
bool addBootFlow();
void registerFrontEndContent(engine::Engine& e);
}  // namespace hf::ui
