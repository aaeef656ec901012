#pragma once
// The goal views: a goal bar of the mission screen and the pause menu (to-go count, fill, skip
// button and complete tick), the animation-state behaviour that fills one bar from the state of
// the last save to the current one, and the older goal line the pause menu can fill.
#include <string>

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "ui/BaseMenu.h"

class script_microgoals;
class script_microgoalManager;
class StringTable;
namespace engine {
class SpriteSlider;
class SpriteText;
class SpriteToggle;
class UIButton;
}  // namespace engine

// "1,234 " followed by the translation of "TXT_TOGO".
std::string MicroGoalToGoText(int remaining);

class MicroGoalBar : public BaseMenu {
    HF_BEHAVIOUR(MicroGoalBar, BaseMenu)
    // SkipGoal is the skip button's action; OnSkipExitAnimEnd the end of the skip exit clip.
    HF_METHODS(HF_METHOD(SkipGoal), HF_METHOD(OnSkipExitAnimEnd))

    static constexpr const char* kSkipExitClip = "anim_skip_exit";

    // Binds the goal; a goal complete at the last save shows its tick, one completed since then
    // keeps its skip button until its fill has run.
    void Populate(script_microgoals* goal);
    void RefreshState();
    // Shows the state at t (0..1) between the last save and now.
    void SetAnimationProgress(float t);
    void SetProgressText(int n);
    void SetCompleteState(bool complete);
    // The bar counts as filled.
    void DisableAnim();
    // Pays for the goal through the mission manager; nothing more when it refuses.
    void SkipGoal();
    // The exit clip's last pose: the skip button gone, the complete mark shown.
    void OnSkipExitAnimEnd() { SetCompleteState(true); }
    bool SkipAnimPlaying() const;
    void PlaySkipExitAnim();

    script_microgoals* Goal() const { return goal; }
    int Previous() const { return previous; }

    engine::Ref<engine::SpriteText> decriptionText;
    engine::Ref<engine::SpriteText> valueToGoText;
    engine::Ref<engine::SpriteSlider> progressBar;
    engine::Ref<engine::SpriteToggle> type;  // state = the goal's category
    engine::Ref<engine::GameObject> highlightState;
    engine::Ref<engine::Animation> skipGroup;
    engine::Ref<engine::SpriteText> skipCost;
    engine::Ref<engine::GameObject> skipButton;
    engine::Ref<engine::GameObject> completeTick;
    script_microgoals* goal = nullptr;  // a goal of the mission manager's list
    int previous = 0;
    engine::Event<> goalSkipped;
};

// On a state of the mission screen's animator: fills bar barIndex in one second of frame time.
class MicroGoalAnimBehaviour : public engine::StateMachineBehaviour {
  public:
    static constexpr const char* kCompleteTrigger = "goal_animation_complete";

    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                       int layer) override;

    void ProcessAnimation(engine::Animator& animator);
    void StartAnimation(engine::Animator& animator);
    void PlaySkipButtonExitAnim();
    void EndAnimation(engine::Animator& animator);

    int barIndex = 0;
    engine::AudioClipRef completeClip;
    engine::AudioClipRef progressClip;
    engine::Ref<MicroGoalBar> bar;
    float animationTime = 0.0f;

  private:
    bool filled() const;
};

// The older goal line: before/after names, fill, to-go counter, skip button and done image.
class script_microgoalDisplay : public engine::Behaviour {
    HF_BEHAVIOUR(script_microgoalDisplay, engine::Behaviour)

    static constexpr float animSpeed = 0.5f;   // slider fraction per second
    static constexpr float animDelay = 0.15f;  // seconds

    void start() override;

    void Populate(script_microgoals* goal);
    void SetCompleted();
    void SetPrevious();
    void SetCurrent();
    // Starts the fill and answers how long it lasts, in seconds.
    float Animate();
    engine::Routine AnimationUpdate(float start, float end);
    void Skip();
    static void ToggleRenderers(engine::GameObject* node, bool enabled);

    engine::Ref<engine::SpriteToggle> type;
    engine::Ref<engine::SpriteText> descriptionBefore;
    engine::Ref<engine::SpriteText> descriptionAfter;
    engine::Ref<engine::SpriteSlider> progress;
    engine::Ref<engine::UIButton> completedImg;
    engine::Ref<engine::SpriteText> completedTxt;
    engine::Ref<engine::GameObject> counterGroup;  // first child: the to-go text
    engine::Ref<engine::GameObject> highlight;
    engine::Ref<engine::GameObject> skipButton;  // third child: the skip cost
    bool displayPrevious = false;
    engine::Ref<engine::GameObject> UIAudioProgressBar;
    script_microgoals* goal = nullptr;
    engine::Ref<StringTable> strings;
    engine::Ref<script_microgoalManager> mgm;

  private:
    engine::SpriteText* counterText() const;
};
