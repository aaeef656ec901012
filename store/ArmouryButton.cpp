/*
 * One half handles a press: it reports where the store was entered from, selects the tab and
 * launches the popup. The other half builds the node tree of such a button and wires it to that
 * handler and to the widget that fills in the icon, flag and timers.
 */
#include "store/ArmouryButton.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/Animation.h"
#include "engine/ui/SpriteImage.h"
#include "engine/ui/SpriteText.h"
#include "store/StoreWidgets.h"
#include "store/script_storeMenu.h"
#include "ui/popups/PopupBuilders.h"
#include "ui/popups/script_popupManager.h"

void ArmouryButton::OnArmoryButtonPressed() {
    using A = AnalyticExtensions::Attribute;
    Hollowfield* root = Hollowfield::Instance();
    std::string source = root ? root->GetCurrentMenuPanelName().value_or("") : std::string();
    // Underscores are dropped from the panel name, so "main_menu" would be sent as "mainmenu".
    // Without a root the event still goes out, with an empty source.
    source.erase(std::remove(source.begin(), source.end(), '_'), source.end());
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Store_Enter);
    AnalyticExtensions::SetString(e, A::Source, source, false);
    e.Send();
    // The tab is set before the popup is launched, so the choice is already in place when the
    // store opens.
    if (root) root->SetStoreMenuTab(int(script_storeMenu::CATEGORY::SPECIAL_WEAPONS));
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchPopup(script_popupManager::POPUPS::STORE, true);
}

namespace hf::store {

ArmouryButton& BuildArmouryButton(engine::GameObject& parent, std::string nodeName, std::string buttonName) {
    using hf::ui::child;
    using hf::ui::label;
    engine::GameObject& node = child(parent, std::move(nodeName));
    auto& store = node.addComponent<ArmouryButton>();
    auto& b = child(node, std::move(buttonName)).addComponent<engine::UIButton>();
    b.scriptWithMethodToInvoke = &store;
    // The method is found by its name as text, so it must match the HF_METHODS entry in the class;
    // renaming one alone breaks the press.
    b.methodToInvoke = "OnArmoryButtonPressed";
    label(b.gameObject(), "TXT_ARMORY").setText("TXT_ARMORY");
    // The button sits on a child node, where the same-object fallback of Button() would not find
    // it.
    store.button = &b;

    auto& widget = node.addComponent<StoreButtonPopulator>();
    widget.iconParent = &child(node, "icon");
    widget.newIcon = &child(node, "new");
    widget.newIcon->addComponent<engine::SpriteImage>().SetTexture(kArmouryNewFlag);
    widget.ArmouryTimer = &child(node, "ArmouryTimer");
    label(*widget.ArmouryTimer, "txt_timer");
    child(*widget.ArmouryTimer, "img_icon_timer")
        .addComponent<engine::SpriteImage>()
        .SetTexture(kArmouryTimerIcon);
    engine::GameObject& countdown = child(node, "timer_grp");
    auto& pulse = countdown.addComponent<engine::Animation>();
    pulse.playAutomatically = false;
    pulse.addClip(engine::AnimationClip(std::string(StoreButtonPopulator::kPulseClip), 1.0f));
    widget.countdownTimer = &label(countdown, "value_timer");
    return store;
}

}  // namespace hf::store
