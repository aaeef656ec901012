/*
 * Draws mission goals in two ways: as bars filled by the mission screen's animator, and as an
 * older line that fills itself in a coroutine. A bar keeps `previous`, the count still to go at
 * the last save, and can show any point between it and the goal's present count. The animator
 * state picks its bar on entry, drives SetAnimationProgress each frame, plays the skip button's
 * exit if the goal is achieved, then fires the trigger that moves the animator on. Populate has to
 * bind a goal before either view has progress to show.
 */
#include "progression/missions/MissionDisplay.h"

#include <algorithm>
#include <cmath>

#include "core/Hollowfield.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/Managers.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/missions/script_microgoals.h"
#include "ui/UIAudioManager.h"
#include "ui/UIHelpers.h"

using hf::progression::missions;

namespace {
void setActive(const engine::Ref<engine::GameObject>& g, bool on) {
    if (g) g->setActive(on);
}

// The fraction done of a target when v are still to go; a goal without a target is done.
float fractionDone(int target, float v) {
    return target > 0 ? (float(target) - v) / float(target) : 1.0f;
}

bool soundOff() {
    return PlayerProfile::GetLocalInt(PlayerProfile::LocalId::SOUND_ENABLED) == 1;
}
}  // namespace

std::string MicroGoalToGoText(int remaining) {
    return StringExtensions::FormatInterger(std::int32_t(remaining)) + " " +
           StringExtensions::Localize("TXT_TOGO");
}

// ---- MicroGoalBar

void MicroGoalBar::Populate(script_microgoals* g) {
    goal = g;
    // RefreshState runs first because it loads `previous`, which the next line reads. A goal
    // finished since the last save still has `previous` above 0, so its tick waits for the fill to
    // run.
    RefreshState();
    SetCompleteState(goal && goal->GetAchieved() && previous == 0);
}

void MicroGoalBar::RefreshState() {
    if (!goal) return;
    previous = goal->GetPreviousRemaining();
    if (type) type->SetToggleState(int(goal->category));
    if (decriptionText) decriptionText->setText(goal->GetDisplayName());
    SetAnimationProgress(0.0f);
    if (skipCost)
        if (script_microgoalManager* m = missions())
            skipCost->setText(StringExtensions::FormatCurrency(m->GetSkipCost()));
}

void MicroGoalBar::SetAnimationProgress(float t) {
    if (!goal) return;
    t = std::clamp(t, 0.0f, 1.0f);
    // Interpolates the count to go: from 8 down to 3, t = 0.5 gives 5.5. The label truncates that
    // to 5, while a target of 10 puts the fill at 0.45.
    const float v = float(previous) + float(goal->GetRemaining() - previous) * t;
    SetProgressText(int(v));
    if (progressBar) progressBar->SetValue(fractionDone(goal->target, v));
}

void MicroGoalBar::SetProgressText(int n) {
    if (!valueToGoText) return;
    // Zero hides the label even before the tick appears; ReadMissionScreen reports that gap as
    // "done, not yet ticked".
    valueToGoText->gameObject().setActive(n != 0);
    valueToGoText->setText(MicroGoalToGoText(n));
}

bool MicroGoalBar::SkipAnimPlaying() const {
    return skipGroup && skipGroup->isPlaying();
}

void MicroGoalBar::PlaySkipExitAnim() {
    if (skipGroup) skipGroup->play(kSkipExitClip);
}

void MicroGoalBar::SetCompleteState(bool complete) {
    if (!complete) {
        // Undoes the exit clip so that the bar can serve another goal: a clip still running could
        // pose the button again after its scale is restored.
        if (SkipAnimPlaying()) skipGroup->stop();
        if (skipButton) skipButton->transform().setLocalScale({1.0f, 1.0f, 1.0f});
    }
    setActive(skipButton, !complete);
    setActive(completeTick, complete);
}

void MicroGoalBar::DisableAnim() {
    if (goal) previous = goal->GetRemaining();
}

void MicroGoalBar::SkipGoal() {
    script_microgoalManager* m = missions();
    // The manager decides whether the skip goes through; on refusal nothing below runs, so there
    // is no save, event or sound.
    if (!m || !goal || !m->SkipGoal(goal)) return;
    UIHelpers::UpdateTokenCounter();
    m->SaveActiveGoals();
    RefreshState();
    if (!m->GoalsAchieved()) PlaySkipExitAnim();
    goalSkipped.invoke();
    if (UIAudioManager* audio = UIAudioManager::Instance())
        audio->PlayAudio(UIAudioManager::AudioType::PURCHASE);
}

// ---- MicroGoalAnimBehaviour

bool MicroGoalAnimBehaviour::filled() const {
    // A missing bar or goal counts as filled, so a state with nothing to show passes on instead of
    // holding up the animator.
    return !bar || !bar->goal || bar->previous == bar->goal->GetRemaining();
}

void MicroGoalAnimBehaviour::onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    bar.reset();
    if (auto* menu = animator.gameObject().getComponent<MissionSetMenu>())
        if (barIndex >= 0 && std::size_t(barIndex) < menu->bars.size())
            bar = menu->bars[std::size_t(barIndex)];
    animationTime = 0.0f;
    if (filled())
        EndAnimation(animator);
    else
        StartAnimation(animator);
}

void MicroGoalAnimBehaviour::onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                           int) {
    // EndAnimation makes this true through DisableAnim, so the trigger isn't fired again while the
    // animator is still in this state.
    if (filled()) return;
    // The exact comparison works because ProcessAnimation caps the time at 1.0f. From then on an
    // achieved goal waits here for the skip button's exit clip to finish.
    if (animationTime != 1.0f)
        ProcessAnimation(animator);
    else if (bar->goal->GetAchieved() && !bar->SkipAnimPlaying())
        EndAnimation(animator);
}

void MicroGoalAnimBehaviour::ProcessAnimation(engine::Animator& animator) {
    // One second fills the bar whatever the distance: at 0.02 s a frame that's about 50 frames,
    // for 2 to go or for 2,000.
    animationTime = std::min(1.0f, animationTime + engine::Time::deltaTime());
    bar->SetAnimationProgress(animationTime);
    if (animationTime < 1.0f) return;
    if (bar->goal->GetAchieved())
        PlaySkipButtonExitAnim();
    else
        EndAnimation(animator);
}

void MicroGoalAnimBehaviour::StartAnimation(engine::Animator& animator) {
    setActive(bar->highlightState, true);
    if (soundOff()) return;
    if (auto* source = animator.gameObject().getComponent<engine::AudioSource>()) {
        source->ignoreListenerVolume = true;
        source->setClip(progressClip);
        source->play();
    }
}

void MicroGoalAnimBehaviour::PlaySkipButtonExitAnim() {
    bar->PlaySkipExitAnim();
    setActive(bar->highlightState, false);
    if (completeClip)
        if (UIAudioManager* audio = UIAudioManager::Instance()) audio->PlayAudio(completeClip);
}

void MicroGoalAnimBehaviour::EndAnimation(engine::Animator& animator) {
    // Fired before the null check so the animator moves on even without a bar.
    animator.setTrigger(kCompleteTrigger);
    if (!bar) return;
    setActive(bar->highlightState, false);
    if (auto* source = animator.gameObject().getComponent<engine::AudioSource>()) source->stop();
    bar->DisableAnim();
}

// ---- script_microgoalDisplay

void script_microgoalDisplay::start() {
    if (Hollowfield* root = Hollowfield::Instance()) {
        strings = root->strings;
        mgm = root->microgoalManager;
    }
}

engine::SpriteText* script_microgoalDisplay::counterText() const {
    if (!counterGroup || counterGroup->transform().childCount() == 0) return nullptr;
    return counterGroup->transform().child(0)->gameObject().getComponent<engine::SpriteText>();
}

void script_microgoalDisplay::ToggleRenderers(engine::GameObject* node, bool enabled) {
    if (!node) return;
    for (auto* r : node->getComponentsInChildren<engine::Renderer>(true)) r->setEnabled(enabled);
    for (auto* t : node->getComponentsInChildren<engine::SpriteText>(true)) t->Hide(!enabled);
    for (auto* c : node->getComponentsInChildren<engine::SpriteControl>(true)) c->Hide(!enabled);
}

void script_microgoalDisplay::Populate(script_microgoals* g) {
    goal = g;
    if (!goal) return;
    if (type) type->SetToggleState(int(goal->category));
    const std::string name = goal->GetDisplayName();
    if (descriptionBefore) descriptionBefore->setText(name);
    if (descriptionAfter) descriptionAfter->setText(name);
    // With displayPrevious set, the line starts at the last-save state so Animate can fill from
    // there, even for a goal achieved since.
    if (displayPrevious) {
        if (goal->GetPreviouslyAchieved())
            SetCompleted();
        else
            SetPrevious();
    } else if (goal->GetAchieved()) {
        SetCompleted();
    } else {
        SetCurrent();
    }
}

void script_microgoalDisplay::SetCompleted() {
    if (progress) {
        progress->SetValue(goal ? goal->GetPercentage() : 1.0f);
        progress->gameObject().setActive(false);
    }
    if (descriptionBefore) descriptionBefore->Hide(true);
    if (descriptionAfter) descriptionAfter->Hide(false);
    setActive(counterGroup, false);
    setActive(skipButton, false);
    if (completedImg) completedImg->Hide(false);
    if (completedTxt) completedTxt->Hide(false);
}

void script_microgoalDisplay::SetPrevious() {
    if (progress) {
        progress->gameObject().setActive(true);
        // Caps the start at the present fill, so a previous 0.6 with a present 0.4 shows 0.4.
        // Animate uses the same minimum, which keeps its first frame in line with this one.
        progress->SetValue(goal ? std::min(goal->GetPreviousPercentage(), goal->GetPercentage()) : 0.0f);
        progress->Hide(false);
    }
    if (descriptionBefore) descriptionBefore->Hide(false);
    if (completedImg) completedImg->Hide(true);
    if (completedTxt) completedTxt->Hide(true);
    if (descriptionAfter) descriptionAfter->Hide(true);
    if (counterGroup) {
        counterGroup->setActive(true);
        ToggleRenderers(counterGroup.get(), true);
        if (engine::SpriteText* t = counterText(); t && goal)
            t->setText(MicroGoalToGoText(goal->GetPreviousRemaining()));
    }
    if (skipButton && skipButton->transform().childCount() > 2) {
        skipButton->setActive(true);
        if (auto* cost = skipButton->transform().child(2)->gameObject().getComponent<engine::SpriteText>())
            cost->setText(std::to_string(mgm ? mgm->GetSkipCost() : 0));
    }
}

// Shows the present count with nothing left to animate. The skip button stays as it was, unlike in
// SetPrevious and SetCompleted.
void script_microgoalDisplay::SetCurrent() {
    if (progress) {
        progress->gameObject().setActive(true);
        progress->Hide(false);
        progress->SetValue(goal ? goal->GetPercentage() : 0.0f);
    }
    if (completedImg) completedImg->Hide(true);
    if (completedTxt) completedTxt->Hide(true);
    if (descriptionAfter) descriptionAfter->Hide(true);
    if (descriptionBefore) descriptionBefore->Hide(false);
    if (counterGroup && counterGroup->transform().childCount() > 0) {
        counterGroup->setActive(true);
        if (engine::SpriteText* t = counterText(); t && goal)
            t->setText(MicroGoalToGoText(goal->GetRemaining()));
    }
}

float script_microgoalDisplay::Animate() {
    if (!goal) return 0.0f;
    if (goal->GetPreviouslyAchieved()) return animDelay;
    const float a = goal->GetPercentage();
    const float s = std::min(a, goal->GetPreviousPercentage());
    if (a > s && UIAudioProgressBar)
        if (auto* source = UIAudioProgressBar->getComponent<engine::AudioSource>()) source->play();
    startRoutine(AnimationUpdate(s, a), "AnimationUpdate");
    // Must match AnimationUpdate's timing: a pause on each side plus the fill. From 0.3 to 0.8
    // that is 2 * 0.15 + 0.5 / 0.5 = 1.3 s.
    return 2.0f * animDelay + (a - s) / animSpeed;
}

engine::Routine script_microgoalDisplay::AnimationUpdate(float start, float end) {
    ToggleRenderers(highlight.get(), true);
    co_await engine::seconds(animDelay);
    if (engine::SpriteText* counter = counterText(); counter && goal) {
        const int startRemaining = goal->GetPreviousRemaining();
        const int endRemaining = goal->GetRemaining();
        float t = end > start ? 0.0f : 1.0f;  // nothing to fill: straight to the end
        while (true) {
            // Dividing by the distance keeps the slider at animSpeed: over 0.5, a 0.02 s step adds
            // 0.02 to t, so the fill takes 50 steps. The test above avoids a division by zero.
            if (end > start)
                t = std::min(t + engine::Time::fixedDeltaTime() * animSpeed / (end - start), 1.0f);
            if (progress) progress->SetValue(start + t * (end - start));
            // The difference is negative when the count falls, so ceil rounds towards zero and the
            // number lags: from 10 to 4, t = 0.25 gives 10 - 1 = 9, and 4 appears only at t = 1.
            counter->setText(
                MicroGoalToGoText(startRemaining + int(std::ceil(t * float(endRemaining - startRemaining)))));
            if (t >= 1.0f) break;
            co_await engine::fixedStep();
        }
    }
    co_await engine::seconds(animDelay);
    if (UIAudioProgressBar)
        if (auto* source = UIAudioProgressBar->getComponent<engine::AudioSource>()) {
            engine::Log::info("stopping audiogoalprogress");
            source->stop();
        }
    ToggleRenderers(highlight.get(), false);
}

// Gives the completed look without consulting the goal. The bar is hidden rather than deactivated;
// SetPrevious and SetCurrent unhide it.
void script_microgoalDisplay::Skip() {
    setActive(counterGroup, false);
    if (descriptionBefore) descriptionBefore->Hide(true);
    if (descriptionAfter) descriptionAfter->Hide(false);
    if (progress) progress->Hide(true);
    setActive(skipButton, false);
    if (completedImg) completedImg->Hide(false);
    if (completedTxt) completedTxt->Hide(false);
}
