#pragma once
// Animation-state behaviours that switch a screen's or a popup's input on entering and on
// leaving their state.
#include "engine/Animator.h"

// The menu input register on the animated object gets the state's input setting.
class InputControlBehaviour : public engine::StateMachineBehaviour {
  public:
    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

    bool OnEnterEnabled = true;
    bool OnExitEnabled = true;
};

// The colliders of the popup's buttons (direct children of its button group) follow the setting.
class InputControlBehaviourPopup : public engine::StateMachineBehaviour {
  public:
    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

    bool OnEnterEnabled = true;
    bool OnExitEnabled = true;
};
