#pragma once
// Debug overlay: the last key pressed or the moved axis, the controller type and the input mode,
// cleared one second after each change.
#include "engine/Object.h"

namespace engine {
class TextMesh;
class SpriteText;
namespace canvas {
class Text;
}
}  // namespace engine

class ControllerHelper : public engine::Behaviour {
    HF_BEHAVIOUR(ControllerHelper, engine::Behaviour)
    HF_METHODS(HF_METHOD(ClearText))

    void start() override;
    void update() override;
    void ClearText();

    engine::Ref<engine::TextMesh> textMesh;
    engine::Ref<engine::SpriteText> spriteText;
    engine::Ref<engine::canvas::Text> canvasText;
    engine::Ref<engine::canvas::Text> stateText;
    bool prefixWithCurrentSelectionName = false;

  private:
    void write(const std::string& line);
};
