#pragma once
// The UI's templates: "UIAudioManager" (the UI sound source and one clip list per sound type) and
// the persistent "PopupManager" with one popup per kind.
namespace engine {
class Engine;
}

namespace hf::ui {
void registerContent(engine::Engine& e);
}  // namespace hf::ui
