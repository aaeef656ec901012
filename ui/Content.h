#pragma once
// The UI's templates.
namespace engine {
class Engine;
}

namespace hf::ui {
// The "UIAudioManager" template: the UI sound source and one clip list per sound type.
void registerContent(engine::Engine& e);
}  // namespace hf::ui
