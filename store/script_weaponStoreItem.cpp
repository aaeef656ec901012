/*
 * Keeps a weapon tile's lock state in step with the unlock manager and reacts to a successful
 * purchase. Init reads the state and draws the tile. A purchase runs UnlockAndUpdate, which
 * unlocks the base half of an upgrade first, then this item, and at last rebuilds the store.
 * Unlock leaves the item and its category on the store menu, so it has to run before the store's
 * Init is called again.
 */
#include "store/script_weaponStoreItem.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"
#include "engine/ui/SpriteToggle.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/SpecialsData.h"
#include "store/script_storeMenu.h"
#include "weapons/tables/MenuData.h"

void script_weaponStoreItem::awake() {
    script_weaponMenuItem::awake();
    created = true;
    isUnlocked = false;
}

void script_weaponStoreItem::Init() {
    script_weaponMenuItem::Init();
    hollowfield = Hollowfield::Instance();
    unlockMan = script_unlockManager::instance();
    perkMan = script_perkManager::instance();
    const bool unlocked = unlockMan && unlockMan->IsWeaponUnlocked(weaponIndex);
    // Weapon 0 keeps the flag as it stood, false after awake until Unlock sets it, while
    // SetLockedState still gets the manager's answer.
    if (weaponIndex != 0) isUnlocked = unlocked;
    SetLockedState(unlocked, IsItemAvailable());
    RefreshButton();
    SetPanelState(isUnlocked);
    RefreshButtonPrice();
}

void script_weaponStoreItem::SetPanelState(bool active) {
    if (!panelToggle) return;
    if (isUpgrade && active) {
        panelToggle->SetToggleState("UPGRADED");
        return;
    }
    const script_unlockManager* u = script_unlockManager::instance();
    // Without a manager, or with an override of -1, the base class chooses the panel's look.
    if (!u || u->GetWeaponOverride(weaponIndex, true) == -1) {
        script_weaponMenuItem::SetPanelState(active);
        return;
    }
    panelToggle->SetToggleState(active ? "UNLOCKED" : "LOCKED");
}

bool script_weaponStoreItem::DisplayLockedState() {
    const script_unlockManager* u = script_unlockManager::instance();
    return u && u->IsWeaponUnlockedByMissions(weaponIndex);
}

void script_weaponStoreItem::RefreshButtonPrice() {
    // The purchase buttons' own price update joins here.
}

void script_weaponStoreItem::UnlockAndUpdate(bool restoring) {
    const MenuData* data = GetMenuData();
    if (data && SpecialsData::Instance().GetByID(data->TabCategory)) {
        PlayerProfile::SetInt(PlayerProfile::CloudId::NEW_WEAPON_CONTENT, 1);
        PlayerProfile::Save();
    }
    // The base half goes first because both halves write the store's purchaseItem: the later
    // Unlock wins, so the store returns to the upgrade.
    if (isUpgrade && upgradedFromItem) upgradedFromItem->UnlockAndUpdate(false);
    Unlock();
    RefreshButton();
    if (!restoring) UpdateStore();
}

void script_weaponStoreItem::Unlock() {
    isUnlocked = true;
    SetLockedState(true, IsItemAvailable());
    SetPanelState(true);
    if (script_storeMenu* store = FindStoreMenu()) {
        store->purchaseItem = listItem;
        store->purchaseCategory =
            IsRare() ? script_storeMenu::CATEGORY::SPECIAL_WEAPONS : script_storeMenu::CATEGORY::WEAPONS;
        store->goToLastPurchase = true;
    }
}

void script_weaponStoreItem::UpdateStore() {
    engine::Log::info("Refreshing store");
    script_storeMenu* store = FindStoreMenu();
    if (!store || !store->gameObject().activeInHierarchy()) return;
    store->purchaseItem = listItem;
    store->Init();
}

script_storeMenu* script_weaponStoreItem::FindStoreMenu() const {
    return gameObject().getComponentInParent<script_storeMenu>();
}
