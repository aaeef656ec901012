#pragma once
// The store entry of a menu screen: its button opens the store popup on the rare-set tab. The
// screens find it among their store node's children to put its button in the controller grid.
#include <string>

#include "engine/Object.h"
#include "engine/ui/UIButton.h"

class ArmouryButton : public engine::Behaviour {
    HF_BEHAVIOUR(ArmouryButton, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnArmoryButtonPressed))

    // Sends the store entry event with the current panel as its source, then opens the store.
    void OnArmoryButtonPressed();
    // The button on the same object unless set.
    engine::UIButton* Button() const { return button ? button.get() : getComponent<engine::UIButton>(); }
    // The first store entry among the node's children (inactive ones included); null without one.
    static ArmouryButton* FindUnder(const engine::GameObject* node) {
        return node ? node->getComponentInChildren<ArmouryButton>(true) : nullptr;
    }

    engine::Ref<engine::UIButton> button;
};

// Does nothing per frame; the store's arrows carry it.
class ArmoryUIArrows : public engine::Behaviour {
    HF_BEHAVIOUR(ArmoryUIArrows, engine::Behaviour)
};

namespace hf::store {
// Names on the armoury button's template.
inline constexpr const char* kArmouryNewFlag = "flag_new";
inline constexpr const char* kArmouryTimerIcon = "icon_timer";

// The armoury button of a menu screen: under `parent`, the node `nodeName` carries the store entry
// and the rare-set widget (StoreButtonPopulator) with the set's or campaign's icon, the "new" flag,
// the timer caption and the pulsing countdown; its button `buttonName` is captioned "TXT_ARMORY".
ArmouryButton& BuildArmouryButton(engine::GameObject& parent, std::string nodeName = "armory",
                                  std::string buttonName = "StoreButton");
}  // namespace hf::store
