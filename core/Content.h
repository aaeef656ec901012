#pragma once
// The core scenes ("boot", "UI", "Loading"), the app root builder and the shipped configuration.
#include <string>
#include <string_view>

class Hollowfield;
namespace engine {
class Engine;
class GameObject;
}  // namespace engine
namespace hf::core {

// Scene names and build indices of the core scenes.
inline constexpr std::string_view kBootScene = "boot";        // 0
inline constexpr std::string_view kFrontEndScene = "UI";      // 1
inline constexpr std::string_view kLoadingScene = "Loading";  // 3
inline constexpr int kLoadingSceneIndex = 3;
// The template of the app root object, made by the boot loader when it is missing.
inline constexpr std::string_view kAppRootTemplate = "Hollowfield";

// The app root object with the long-lived managers it holds: core's own, then each later
// subsystem's (core/app/Hooks.h lists them in order). The boot scene's template, `hollowfield play` and
// the tests all build the root with it.
void buildAppRoot(engine::GameObject& go);
// A new app root from the template (registered here when it is missing); it wakes at once.
Hollowfield& makeAppRoot(engine::Engine& e);

// Scenes and templates of the core services, and the shipped configuration assets.
void registerContent(engine::Engine& e);

// Persistent objects the boot loader makes besides the app root, when missing: later subsystems
// add theirs (object name, template) as they register their content. A new engine starts empty.
void addBootObject(std::string name, std::string templatePath);
}  // namespace hf::core
