#pragma once
// The UI's templates: "UIAudioManager" (the UI sound source and one clip list per sound type) and
// the persistent "PopupManager" with one popup per kind. Error popups go through the popup
// manager once these are registered.
#include <string>

namespace engine {
class Engine;
}

namespace hf::ui {
void registerContent(engine::Engine& e);
// What the error-popup hook does: in a debug build, the generic popup with the error text; false
// when nothing was shown (a release build, or no generic popup to launch).
bool ShowErrorPopup(const std::string& error);
}  // namespace hf::ui
