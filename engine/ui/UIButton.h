#pragma once
// The sprite UI kit's button: a control state with transitions per state, the input delegates,
// and a tap behaviour: a method called by name on a target behaviour. UIPanelButton changes the
// panel instead, UILinkButton opens an address.
#include <array>
#include <string>
#include <vector>

#include "engine/ui/SpriteControl.h"
#include "engine/ui/Transition.h"

namespace engine {

class UIButton : public SpriteControl {
    HF_BEHAVIOUR(UIButton, SpriteControl)

    HF_NESTED_ENUM(CONTROL_STATE, int, NORMAL, OVER, ACTIVE, DISABLED)

    CONTROL_STATE controlState() const { return state_; }
    CONTROL_STATE state() const { return state_; }
    // Puts the button into a state; with playTransition its state's first transition starts.
    void SetControlState(CONTROL_STATE s, bool playTransition = true);
    // Starts the first transition of a state without changing the state.
    void StartStateTransition(CONTROL_STATE s);
    // Transitions per state; the first of each is the one state changes play.
    std::array<std::vector<SpriteTransition>, 4> transitions;
    // Transitions started so far, per state (for tests and UI trees).
    std::array<int, 4> transitionsStarted{};

    // Which pointer event runs the tap behaviour.
    HF_NESTED_ENUM(WHEN, int, TAP, PRESS, RELEASE)
    WHEN whenToInvoke = WHEN::TAP;
    // The method called by name (after the delegates) and the behaviour that has it.
    Ref<Behaviour> scriptWithMethodToInvoke;
    std::string methodToInvoke;
    // Seconds of game time before the method runs (0: at once).
    float delay = 0.0f;

    void setControlIsEnabled(bool on) override;
    std::string_view kind() const override { return "button"; }
    std::string stateText() const override;

    // Runs the tap behaviour now (method, panel change or link).
    virtual void Activate();

  protected:
    void OnPointer(POINTER_INFO& ptr) override;

  private:
    CONTROL_STATE state_ = CONTROL_STATE::NORMAL;
};

// Changes the panel of the nearest panel manager above it (or the named manager's).
class UIPanelButton : public UIButton {
    HF_BEHAVIOUR(UIPanelButton, UIButton)

    std::string panel;  // the panel's object name
    // Bringing the panel in also dismisses every other showing panel, not only the current one.
    bool takeFocusFromOtherPanels = true;
    bool withTransition = true;
    bool forward = true;

    std::string_view kind() const override { return "panel button"; }
    void Activate() override;
};

// Opens its address with the device browser (recorded by AppInfo).
class UILinkButton : public UIButton {
    HF_BEHAVIOUR(UILinkButton, UIButton)

    std::string url;

    std::string_view kind() const override { return "link button"; }
    void Activate() override;
};

}  // namespace engine
