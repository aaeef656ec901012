#pragma once
// A text box typed into with the device's on-screen keyboard, with a blinking cursor. The label's
// text at start is the hint shown while the box is empty.
#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class OnScreenKeyboard;
class SpriteText;
}  // namespace engine

class EditableTextBoxManager : public engine::Behaviour {
    HF_BEHAVIOUR(EditableTextBoxManager, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnTextBoxClicked), HF_METHOD(Deactive))

    using TextChanged = std::function<void(const std::string&)>;

    engine::Ref<engine::SpriteText> textNode;
    TextChanged TextChangedDelegate;
    std::shared_ptr<engine::OnScreenKeyboard> keyboard;
    bool textEditingActive = false;
    bool activeThisFrame = false;
    std::string defaultText;
    std::string currentText;
    float curserTimer = 0.0f;
    engine::Vec3 basePosition{0.0f};
    engine::Vec3 offsettedPostion{0.0f};

    // Opens the keyboard on the current text (bound to the box's tap).
    void OnTextBoxClicked();
    void Deactive();
    // Drops the hint and the cursor from the text, applies backspace characters, reports a change.
    void UpdateText(const std::string& newText);

    void start() override;
    void update() override;

  private:
    void updateCursor();
};
