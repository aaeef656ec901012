/*
 * Connects screens built from sprite and canvas controls to controller and touch input.
 * MenuInputRegister turns its configured rows into the tiers of a BaseMenu and then hands that
 * menu to ControllerInputManager, as a popup or as a menu. Switching its buttons back on goes
 * through the same registration. ScrollPanel and UpdateButtons work on their own: one polls held
 * buttons each frame to move a list and its dots, the other adjusts control looks once at start
 * and then follows the selection.
 */
#include "ui/MenuInputRegister.h"

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/canvas/EventSystem.h"
#include "engine/ui/canvas/Selectable.h"
#include "run/input/ControllerInputManager.h"

void MenuInputRegister::InitialiseInput() {
    BaseMenu* target = menu.get();
    if (!target) return;
    target->ResetBaseMenu();
    // The tier moves on only after a row that gave at least one button, so a hidden row leaves no
    // gap: with rows 0 and 2 active and row 1 hidden, row 2 becomes tier 1.
    int tier = 0;
    for (const RowInputData& row : rowData) {
        bool added = false;
        for (const ButtonData& d : row.buttons) {
            engine::UIButton* b = d.button.get();
            if (!b || !b->gameObject().activeInHierarchy()) continue;
            target->AddBaseMenuButton(b, tier, d.isDefault, d.isBackButton);
            added = true;
        }
        if (added) ++tier;
    }
    if (IsPopup)
        ControllerInputManager::SetPopupDelegate(target, 0.0f);
    else
        ControllerInputManager::SetMenuDelegate(target, 0.0f, true, 0, 0);
}

void MenuInputRegister::SetButtonsEnabled(bool enable) {
    for (const RowInputData& row : rowData)
        for (const ButtonData& d : row.buttons)
            if (engine::UIButton* b = d.button.get())
                if (auto* collider = b->getComponent<engine::Collider>()) collider->setEnabled(enable);
    if (enable) InitialiseInput();
}

void ScrollPanel::update() {
    engine::SpriteScrollList* list = scrollList.get();
    if (!list) return;
    float v = 0.0f;
    for (const ScrollButton& s : scrollListButtons)
        if (s.scrollBtn && s.scrollBtn->state() == engine::UIButton::CONTROL_STATE::ACTIVE) {
            v = s.scrollValue;
            // The first held button in list order decides the speed; later ones are ignored for
            // this frame.
            break;
        }
    // An empty list has nowhere to go (and no count to divide by); a list left alone keeps its
    // own motion.
    if (v != 0.0f && list->Count() > 0) {
        // Dividing by the count turns the speed into entries per second: speed 2 on 10 entries
        // over 0.02 s moves the position by 0.004.
        const float p = list->ScrollPosition() + v * engine::Time::deltaTime() / float(list->Count());
        list->ScrollListTo(p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p));
    }
    const float pos = list->ScrollPosition();
    const float n = float(scrollDots.size());
    for (std::size_t i = 0; i < scrollDots.size(); ++i)
        if (engine::SpriteToggle* dot = scrollDots[i].get()) {
            // Each dot covers an equal half-open share, so neighbours are not lit together: with 4
            // dots, position 0.3 lights the second (0.25 to 0.5).
            const bool on = float(i) / n <= pos && pos < float(i + 1) / n;
            dot->SetToggleState(on ? "ON" : "OFF");
        }
}

void UpdateButtons::start() {
    const CONTROLLER_TYPE t = ControllerInputManager::GetConnectedControllerType();
    const bool tvStyle = t == CONTROLLER_TYPE::APPLEGAMECONTROLLER || t == CONTROLLER_TYPE::SHIELD ||
                         t == CONTROLLER_TYPE::THUNDER || t == CONTROLLER_TYPE::ODIE_CONTROLLER ||
                         t == CONTROLLER_TYPE::GENERIC_GAMEPAD;
    if (!tvStyle) return;
    using T = engine::canvas::Selectable::Transition;
    for (const auto& ref : selectables)
        if (engine::canvas::Selectable* s = ref.get()) {
            if (s->transition == T::SpriteSwap)
                s->spriteState.selectedSprite = s->spriteState.highlightedSprite;
            if (s->transition == T::ColorTint) s->colors.selectedColor = s->colors.highlightedColor;
        }
}

void UpdateButtons::update() {
    selected = engine::canvas::EventSystem::current().currentSelectedGameObject();
    // The cache keeps the last real selection through frames in which nothing is selected.
    if (selected && selected.get() != cache.get()) cache = selected;
}

engine::Routine UpdateButtons::highlightBtn() {
    co_await engine::nextFrame();
}
