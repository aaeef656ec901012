#pragma once
// The store entry of a menu screen: its button opens the store popup. The screens find it among
// their store node's children to put its button in the controller grid.
#include "engine/Object.h"
#include "engine/ui/UIButton.h"
#include "ui/popups/script_popupManager.h"

class ArmouryButton : public engine::Behaviour {
    HF_BEHAVIOUR(ArmouryButton, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnClick))

    void OnClick() {
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->LaunchPopup(script_popupManager::POPUPS::STORE, true);
    }
    // The button on the same object unless set.
    engine::UIButton* Button() const { return button ? button.get() : getComponent<engine::UIButton>(); }
    // The first store entry among the node's children (inactive ones included); null without one.
    static ArmouryButton* FindUnder(const engine::GameObject* node) {
        return node ? node->getComponentInChildren<ArmouryButton>(true) : nullptr;
    }

    engine::Ref<engine::UIButton> button;
};
