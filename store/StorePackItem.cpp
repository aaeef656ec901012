/*
 * Shared behaviour of a pack item. A tap on a hooked button reaches OnSelectPressed, and a state
 * change goes into the profile before the profile is saved.
 */
#include "store/StorePackItem.h"

#include "core/profile/PlayerProfile.h"
#include "engine/ui/UIButton.h"
#include "progression/perks/script_perkManager.h"
#include "store/script_storeMenu.h"
#include "ui/popups/script_popupManager.h"

void StorePackItem::SaveStateToProfile(bool saveToCloud) {
    // StoreState only writes into the profile, so it must run before either save, or the old state
    // would be saved.
    StoreState();
    if (saveToCloud)
        PlayerProfile::Save();
    else
        PlayerProfile::SaveToDevice();
}

script_storeMenu* StorePackItem::FindStoreMenu() const {
    return gameObject().getComponentInParent<script_storeMenu>();
}

void StorePackItem::PressOnTaps(std::initializer_list<engine::UIButton*> buttons) {
    for (engine::UIButton* b : buttons) {
        if (!b) continue;
        engine::Ref<StorePackItem> self(this);
        b->AddInputDelegate([self](engine::POINTER_INFO& ptr) {
            if (self) self->OnInput(ptr);
        });
    }
}

void StorePackItem::OnInput(engine::POINTER_INFO& ptr) {
    if (ptr.evt == engine::POINTER_INFO::INPUT_EVENT::TAP) OnSelectPressed();
}

// For the default pack, 0, -1 and 7 all read as 1; for another pack they read as 0. A stored 2
// stays 2 for both.
int StorePackItem::StoredState(int value, bool isDefaultPack) {
    if (value < 0 || value > 2) return isDefaultPack ? 1 : 0;
    if (value == 0 && isDefaultPack) return 1;
    return value;
}

// Takes no coins, so spending is left to the caller. Holding exactly `cost` is enough, and having
// no manager ends like having too few coins.
script_perkManager* StorePackItem::PerksToPay(int cost) const {
    script_perkManager* perks = perkManager ? perkManager.get() : script_perkManager::instance();
    if (perks && perks->GetNumTokens() >= cost) return perks;
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LauncNoCoinsPopup("TXT_PERKPOPUPINFO");
    return nullptr;
}
