#pragma once
// State-toggle and radio buttons of the sprite UI kit. A toggle has named states ("On", "Off",
// "ONHIGHLIGHT", ...), set by name or index; a tap moves it to the next state. A radio button is
// on or off; turning one on turns off the others of its group under the same parent.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/ui/UIButton.h"

namespace engine {

class SpriteToggle : public UIButton {
    HF_BEHAVIOUR(SpriteToggle, UIButton)

    std::vector<std::string> states;

    int StateNum() const { return current_; }
    int stateIndex() const { return current_; }
    // The current state's name; empty when the toggle has no states.
    std::string_view StateName() const;
    std::string_view stateName() const { return StateName(); }
    int StateCount() const { return int(states.size()); }
    // The index of a named state, -1 when none.
    int StateIndexOf(std::string_view name) const;
    bool HasState(std::string_view name) const { return StateIndexOf(name) >= 0; }
    // Out-of-range indices and unknown names change nothing (the name form answers false).
    void SetToggleState(int index);
    bool SetToggleState(std::string_view name);
    // The next state, wrapping.
    void ToggleState();

    // Raised after the state changed.
    Event<SpriteToggle&> valueChanged;
    EventToken AddValueChangedDelegate(std::function<void(SpriteToggle&)> fn) {
        return valueChanged.add(std::move(fn));
    }

    std::string_view kind() const override { return "toggle"; }
    std::string stateText() const override { return std::string(StateName()); }

  protected:
    void OnPointer(POINTER_INFO& ptr) override;

  private:
    int current_ = 0;
};

class SpriteRadio : public UIButton {
    HF_BEHAVIOUR(SpriteRadio, UIButton)

    int group = 0;
    bool Value() const { return value_; }
    // Turning it on turns off the other radios of the group under the same parent.
    void SetValue(bool on);

    Event<SpriteRadio&> valueChanged;

    std::string_view kind() const override { return "radio"; }
    std::string stateText() const override { return value_ ? "on" : "off"; }

  protected:
    void OnPointer(POINTER_INFO& ptr) override;

  private:
    bool value_ = false;
};

// A horizontal slider over its screen rectangle: value 0..1 from where it is pressed or dragged.
class SpriteSlider : public SpriteControl {
    HF_BEHAVIOUR(SpriteSlider, SpriteControl)

    float Value() const { return value_; }
    // Clamped to 0..1; the delegates run when it changed.
    void SetValue(float v);
    Event<float> changeDelegate;

    bool takesDrags() const override { return true; }
    std::string_view kind() const override { return "slider"; }
    std::string stateText() const override;

  protected:
    void OnPointer(POINTER_INFO& ptr) override;

  private:
    float value_ = 0.0f;
};

}  // namespace engine
