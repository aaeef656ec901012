/*
 * Shows the oldest waiting goal, with its animation and sound, each launch taking one goal off the
 * queue; with none waiting, a launch changes nothing.
 */
#include "progression/missions/MicroGoalPopup.h"

#include "core/profile/PlayerProfile.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/ui/SpriteText.h"
#include "ui/UIHelpers.h"

void MicroGoalPopup::LaunchPopup() {
    if (goals.empty()) return;
    // A copy, since pop_front destroys the queue's own element.
    const script_microgoals goal = goals.front();
    goals.pop_front();
    lastShown = goal.GetDisplayName();
    // Active first: the label is looked up among active objects only.
    gameObject().setActive(true);
    if (engine::Transform* t = UIUtility::FindTransformInChildren(transform(), "txt_desc_challenges"))
        if (auto* text = t->gameObject().getComponent<engine::SpriteText>()) text->setText(lastShown);
    engine::Log::warning(lastShown);
    if (auto* animation = getComponent<engine::Animation>()) animation->play();
    // Label, animation and sound are each optional: a missing one is skipped and the rest still
    // run.
    if (engine::GameObject* sound = engine::GameObject::find("UIAudio/UIAudioGoalCompletePopup"))
        if (auto* source = sound->getComponent<engine::AudioSource>()) source->play();
}
