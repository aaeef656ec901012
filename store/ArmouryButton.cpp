#include "store/ArmouryButton.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "store/script_storeMenu.h"
#include "ui/popups/script_popupManager.h"

void ArmouryButton::OnArmoryButtonPressed() {
    using A = AnalyticExtensions::Attribute;
    Hollowfield* root = Hollowfield::Instance();
    std::string source = root ? root->GetCurrentMenuPanelName().value_or("") : std::string();
    source.erase(std::remove(source.begin(), source.end(), '_'), source.end());
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Store_Enter);
    AnalyticExtensions::SetString(e, A::Source, source, false);
    e.Send();
    if (root) root->SetStoreMenuTab(int(script_storeMenu::CATEGORY::SPECIAL_WEAPONS));
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchPopup(script_popupManager::POPUPS::STORE, true);
}
