/*
 * Turns pointer events into the values of toggles, radio buttons and sliders. A tap, press or drag
 * ends in a setter that stores the new value before raising its event, and setting the current
 * value again raises nothing. The two button kinds change their value before passing the event to
 * UIButton::OnPointer, so a method run from there sees the new value.
 */
#include "engine/ui/SpriteToggle.h"

#include <cstdio>

namespace engine {

std::string_view SpriteToggle::StateName() const {
    // The index starts at 0 while the public state list may be empty or may shrink later, so it is
    // checked on every read.
    if (current_ < 0 || current_ >= int(states.size())) return {};
    return states[std::size_t(current_)];
}

int SpriteToggle::StateIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i] == name) return int(i);
    return -1;
}

void SpriteToggle::SetToggleState(int index) {
    if (index < 0 || index >= int(states.size())) return;
    const bool changed = index != current_;
    current_ = index;
    if (changed) valueChanged.invoke(*this);
}

bool SpriteToggle::SetToggleState(std::string_view name) {
    const int i = StateIndexOf(name);
    if (i < 0) return false;
    SetToggleState(i);
    return true;
}

void SpriteToggle::ToggleState() {
    if (states.empty()) return;
    // With three states, index 2 goes to (2 + 1) % 3 = 0. With one state the index stays 0 and no
    // event is raised.
    SetToggleState((current_ + 1) % int(states.size()));
}

void SpriteToggle::OnPointer(POINTER_INFO& ptr) {
    if (ptr.evt == POINTER_INFO::INPUT_EVENT::TAP) ToggleState();
    UIButton::OnPointer(ptr);
}

void SpriteRadio::SetValue(bool on) {
    // Also keeps radios that are already off from raising an event when a neighbour is turned on.
    if (on == value_) return;
    value_ = on;
    // Only turning on reaches the siblings, so the nested SetValue(false) calls go no deeper. The
    // others raise their events before this one does.
    if (on)
        if (Transform* parent = transform().parent())
            for (Transform* sibling : parent->children())
                for (SpriteRadio* other : sibling->gameObject().getComponents<SpriteRadio>())
                    if (other != this && other->group == group) other->SetValue(false);
    valueChanged.invoke(*this);
}

void SpriteRadio::OnPointer(POINTER_INFO& ptr) {
    if (ptr.evt == POINTER_INFO::INPUT_EVENT::TAP) SetValue(true);
    UIButton::OnPointer(ptr);
}

void SpriteSlider::SetValue(float v) {
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    if (v == value_) return;
    value_ = v;
    changeDelegate.invoke(v);
}

std::string SpriteSlider::stateText() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", double(value_));
    return buf;
}

void SpriteSlider::OnPointer(POINTER_INFO& ptr) {
    using E = POINTER_INFO::INPUT_EVENT;
    // The width check also protects the division below.
    if (!hasScreenRect() || screenRect().width <= 0.0f) return;
    // A press at x = 150 on a rectangle starting at 100 and 200 wide gives 0.25. Drags past either
    // edge are clamped by SetValue.
    if (ptr.evt == E::PRESS || ptr.evt == E::DRAG || ptr.evt == E::TAP)
        SetValue((ptr.devicePos.x - screenRect().x) / screenRect().width);
}

}  // namespace engine
