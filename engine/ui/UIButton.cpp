/*
 * Turns pointer events into button states and runs the button's action. OnPointer sets the state,
 * which by default starts that state's first transition, and then calls the virtual Activate if
 * the event matches whenToInvoke. The panel and link buttons override Activate, running the base
 * method call first and their own action after it.
 */
#include "engine/ui/UIButton.h"

#include "engine/AppInfo.h"
#include "engine/Log.h"
#include "engine/ui/SpritePanelManager.h"

namespace engine {

void UIButton::SetControlState(CONTROL_STATE s, bool playTransition) {
    // There is no check for an unchanged state: setting the same one again starts its transition
    // again.
    state_ = s;
    if (playTransition) StartStateTransition(s);
}

void UIButton::StartStateTransition(CONTROL_STATE s) {
    const auto i = std::size_t(s);
    // Counts each request, even when the state has nothing to play.
    ++transitionsStarted[i];
    if (transitions[i].empty() || transitions[i].front().empty()) return;
    // On an inactive object the transition is not played; its end values are set at once.
    if (!gameObject().activeInHierarchy()) {
        transitions[i].front().applyEnd(gameObject());
        return;
    }
    startRoutine(transition::play(Ref<GameObject>(gameObject()), transitions[i].front(), nullptr),
                 "transition");
}

void UIButton::setControlIsEnabled(bool on) {
    // Read before the base call changes the flag. A call that changes nothing must not reset the
    // state or replay a transition.
    const bool was = controlIsEnabled();
    SpriteControl::setControlIsEnabled(on);
    if (on == was) return;
    SetControlState(on ? CONTROL_STATE::NORMAL : CONTROL_STATE::DISABLED);
}

std::string UIButton::stateText() const {
    return engine::name(state_);
}

void UIButton::OnPointer(POINTER_INFO& ptr) {
    using E = POINTER_INFO::INPUT_EVENT;
    switch (ptr.evt) {
        case E::PRESS:
        case E::MOVE_ON:
            SetControlState(CONTROL_STATE::ACTIVE);
            // MOVE_ON shares this case, so the event is checked again; otherwise sliding back onto
            // the button would run the action a second time.
            if (ptr.evt == E::PRESS && whenToInvoke == WHEN::PRESS) Activate();
            break;
        case E::MOVE_OFF:
        case E::RELEASE_OFF:
            SetControlState(CONTROL_STATE::NORMAL);
            break;
        case E::RELEASE:
            SetControlState(CONTROL_STATE::NORMAL);
            // A finger that passed the drag threshold and lifts inside arrives here and not as
            // TAP, so it does not run a button set to WHEN::TAP.
            if (whenToInvoke == WHEN::RELEASE) Activate();
            break;
        case E::TAP:
            // A synthetic tap leaves a highlighted button highlighted.
            if (ptr.fingerId >= 0 || state_ == CONTROL_STATE::ACTIVE) SetControlState(CONTROL_STATE::NORMAL);
            // An undragged touch ends in TAP and not RELEASE, so a button set to WHEN::RELEASE has
            // to act here as well.
            if (whenToInvoke != WHEN::PRESS) Activate();
            break;
        default:
            break;
    }
}

void UIButton::Activate() {
    // A button without a method name is valid and stays quiet; only a named method without a
    // target logs a warning.
    if (methodToInvoke.empty()) return;
    Behaviour* target = scriptWithMethodToInvoke.get();
    if (!target) {
        Log::warning("UIButton " + gameObject().name() + ": no script for method " + methodToInvoke);
        return;
    }
    if (delay > 0.0f)
        target->invoke(methodToInvoke, delay);
    else
        target->callMethod(methodToInvoke);
}

void UIPanelButton::Activate() {
    UIButton::Activate();
    if (panel.empty()) return;
    SpritePanelManager* manager = getComponentInParent<SpritePanelManager>();
    if (!manager) {
        Log::warning("UIPanelButton " + gameObject().name() + ": no panel manager above it");
        return;
    }
    // The other panels are dismissed before the new one is brought in.
    if (takeFocusFromOtherPanels) manager->DismissOthers(panel);
    manager->BringIn(panel, forward, withTransition);
}

void UILinkButton::Activate() {
    UIButton::Activate();
    if (!url.empty()) AppInfo::current().openURL(url);
}

}  // namespace engine
