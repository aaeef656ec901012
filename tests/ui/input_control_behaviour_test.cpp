// The animation-state input gates: a menu's input register and a popup's button colliders follow
// the state's settings on entering and leaving it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Animator.h"
#include "engine/Physics.h"
#include "engine/ui/UIButton.h"
#include "support/EngineFixture.h"
#include "ui/InputControlBehaviour.h"
#include "ui/popups/script_popupManager.h"

namespace hftest {
namespace {

class InputControlBehaviourTest : public EngineFixture {};

TEST_F(InputControlBehaviourTest, APopupsButtonCollidersAreOffInTheGatedStateAndBackAfterIt) {
    engine::GameObject& object = engine::GameObject::create("Popup_Test");
    auto& popup = object.addComponent<script_popup>();
    engine::GameObject& group = engine::createChild(object, "buttons");
    // The gate reaches the buttons through this group, so it has to be set before the animator
    // enters the gated state.
    popup.buttonGroup = &group;
    engine::GameObject& ok = engine::createChild(group, "ButtonOk");
    ok.addComponent<engine::UIButton>();
    auto& okCollider = ok.addComponent<engine::BoxCollider>();
    // A collider without a button is left alone.
    auto& plainCollider = engine::createChild(group, "frame").addComponent<engine::BoxCollider>();

    // The graph runs idle, then anim_popup_in on the trigger, then shown by itself. Starting in
    // idle lets the gated state be entered through a transition, with the colliders still on
    // beforehand.
    auto controller = std::make_shared<engine::AnimatorController>("popup");
    controller->addTrigger("in");
    controller->addState("idle", 1.0f, true);
    controller->addState("anim_popup_in", 0.5f)
        .withBehaviour<InputControlBehaviourPopup>([](InputControlBehaviourPopup& b) {
            // The two settings are opposites: false on entering switches the button colliders off,
            // true on leaving switches them back on.
            b.OnEnterEnabled = false;
            b.OnExitEnabled = true;
        });
    controller->addState("shown", 1.0f, true);
    controller->addTransition("idle", "anim_popup_in").onTrigger("in");
    controller->addTransition("anim_popup_in", "shown").afterExitTime(1.0f);
    auto& animator = object.addComponent<engine::Animator>();
    animator.setController(controller);
    // Lets the animator settle in idle before the trigger is set.
    runFrames(1);
    animator.setTrigger("in");
    runFrames(2);
    // Pins down the state first, so that a wrong collider value points at the gate and not at a
    // transition that has yet to happen.
    ASSERT_TRUE(animator.currentState(0).isName("anim_popup_in"));
    EXPECT_FALSE(okCollider.enabled());
    EXPECT_TRUE(plainCollider.enabled());
    // The gated state lasts 0.5 s, so 0.6 s is enough to leave it and run the exit setting.
    runSeconds(0.6);
    ASSERT_TRUE(animator.currentState(0).isName("shown"));
    EXPECT_TRUE(okCollider.enabled());
}

}  // namespace
}  // namespace hftest
