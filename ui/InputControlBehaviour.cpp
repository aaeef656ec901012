/*
 * Switches button input on or off when an animator enters or leaves a state, as the flags
 * OnEnterEnabled and OnExitEnabled say. One behaviour acts through the MenuInputRegister on the
 * animator's object, the other on the colliders of a popup's buttons.
 */
#include "ui/InputControlBehaviour.h"

#include "engine/Physics.h"
#include "engine/ui/UIButton.h"
#include "ui/MenuInputRegister.h"
#include "ui/popups/script_popupManager.h"

namespace {
void setMenuInput(engine::Animator& animator, bool on) {
    if (auto* input = animator.gameObject().getComponent<MenuInputRegister>()) input->SetButtonsEnabled(on);
}

void setPopupColliders(engine::Animator& animator, bool on) {
    auto* popup = animator.gameObject().getComponent<script_popup>();
    engine::GameObject* group = popup ? popup->buttonGroup.get() : nullptr;
    // A missing popup component or button group both end here, and nothing changes.
    if (!group) return;
    for (engine::Transform* child : group->transform().children()) {
        engine::GameObject& g = child->gameObject();
        auto* collider = g.getComponent<engine::Collider>();
        // Only direct children with both a button and a collider are switched; deeper buttons and
        // plain decoration keep their state.
        if (g.getComponent<engine::UIButton>() && collider) collider->setEnabled(on);
    }
}
}  // namespace

void InputControlBehaviour::onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    setMenuInput(animator, OnEnterEnabled);
}

void InputControlBehaviour::onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    setMenuInput(animator, OnExitEnabled);
}

void InputControlBehaviourPopup::onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                              int) {
    setPopupColliders(animator, OnEnterEnabled);
}

void InputControlBehaviourPopup::onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                             int) {
    setPopupColliders(animator, OnExitEnabled);
}
