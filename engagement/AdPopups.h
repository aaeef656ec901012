#pragma once
// The small pieces of UI around rewarded videos: the wait overlay with its spinner and cancel
// button, the popup shown when no video is available, and the results-screen animation state
// that plays the multiplier video.
#include "engine/Animator.h"
#include "engine/Event.h"
#include "ui/popups/script_popupManager.h"

class Darkenator : public script_popup {
    HF_BEHAVIOUR(Darkenator, script_popup)
    HF_METHODS(HF_METHOD(Cancel), HF_METHOD(RemoveDarkenator))

    float rotation = 0.0f;
    engine::Ref<engine::GameObject> spinnerObject;
    engine::Ref<engine::GameObject> cancelButton;

    void Init() override;
    void SetAllowCancel(bool allowCancel);
    void RemoveDarkenator();
    // The cancel button: the video wait is cancelled.
    void Cancel() override;

    void start() override;
    void update() override;
};

class NoVideoPopup : public script_popup {
    HF_BEHAVIOUR(NoVideoPopup, script_popup)
    HF_METHODS(HF_METHOD(FreeDealOnClick), HF_METHOD(Dismiss))

    // The offer wall when online, else the connection message.
    void FreeDealOnClick();
};

class WaitingForVideoAnimBehavior : public engine::StateMachineBehaviour {
  public:
    engine::Animator* animator = nullptr;

    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                       int layer) override;
    void onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnVideoWatched();
    void OnVideoClosed();

  private:
    engine::EventToken watched_ = 0;
    bool listening_ = false;
};

namespace hf::engagement {
// The ad popups of the popup manager's template; null for other kinds.
script_popup* buildAdPopup(engine::GameObject& root, script_popupManager::POPUPS kind);
}  // namespace hf::engagement
