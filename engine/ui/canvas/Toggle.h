#pragma once
// A canvas UI toggle: on or off, with a value-changed list; a click flips it.
#include "engine/Event.h"
#include "engine/ui/canvas/Selectable.h"

namespace engine::canvas {

class Toggle : public Selectable {
    HF_BEHAVIOUR(Toggle, Selectable)

    bool isOn() const { return on_; }
    // Raises onValueChanged when the value changes.
    void setIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { on_ = on; }
    Event<bool> onValueChanged;

    std::string_view kind() const override { return "canvas toggle"; }
    std::string stateText() const override { return on_ ? "on" : "off"; }

  private:
    bool on_ = false;
};

// Clicks it like a finger (the checks of click(Button&)) and flips it.
bool click(Toggle& toggle);

}  // namespace engine::canvas
