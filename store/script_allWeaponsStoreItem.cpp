/*
 * Runs the store entry that sells all weapons at once. Init either removes the entry, when there
 * is nothing left for it to sell, or writes the current price on the button. A tap works the price
 * out again, takes the coins through the perk manager, and then unlocks the coin weapons found
 * under the same scroll list. The entry leaves the list once they are unlocked.
 */
#include "store/script_allWeaponsStoreItem.h"

#include <algorithm>

#include "core/localisation/StringExtensions.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/Log.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/script_storeMenu.h"
#include "store/script_weaponStoreItem.h"
#include "ui/UIHelpers.h"
#include "ui/popups/script_popupManager.h"

void script_allWeaponsStoreItem::awake() {
    if (buyButton) {
        engine::Ref<script_allWeaponsStoreItem> self(this);
        buyButton->AddInputDelegate([self](engine::POINTER_INFO& ptr) {
            if (self) self->OnInput(ptr);
        });
    }
    container = gameObject().getComponentInParent<engine::SpriteListItem>();
}

void script_allWeaponsStoreItem::Init() {
    unlockMan = script_unlockManager::instance();
    perkMan = script_perkManager::instance();
    // The premium entry goes as soon as one premium weapon was bought, the coin entry only when
    // all coin weapons are unlocked. Without an unlock manager the entry stays.
    const bool gone = unlockMan && (premiumWeapons ? unlockMan->AnyPremiumWeaponBought()
                                                   : unlockMan->AllCoinWeaponsUnlocked());
    if (!gone) {
        UpdatePrice();
        return;
    }
    // An entry held by a list is taken out through that list; one without a list destroys its own
    // object.
    if (container && container->List()) {
        container->List()->RemoveItem(*container, false);
    } else {
        RemoveFromSceneItems();
        engine::destroy(gameObject());
    }
}

// Takes the cost of each unlocked weapon off the full price. With tokenCost 10000 and owned
// weapons worth 3000 and 2500 the result is 4500; owned weapons worth 12000 give 0.
int script_allWeaponsStoreItem::CalculateCost() const {
    const script_unlockManager* u = unlockMan ? unlockMan.get() : script_unlockManager::instance();
    int cost = tokenCost;
    if (u)
        for (int w = 0; w < u->GetNumWeapons(); ++w)
            if (u->IsWeaponUnlocked(w)) cost -= u->GetWeaponCost(w, false);
    return std::max(cost, 0);
}

void script_allWeaponsStoreItem::UpdatePrice() {
    if (!buyButton) return;
    if (engine::Transform* t = buyButton->transform().find("value_unlockPriceSingle"))
        if (auto* text = t->gameObject().getComponent<engine::SpriteText>())
            text->setText(StringExtensions::FormatCurrency(CalculateCost()));
}

void script_allWeaponsStoreItem::OnInput(engine::POINTER_INFO& ptr) {
    if (ptr.evt != engine::POINTER_INFO::INPUT_EVENT::TAP || premiumWeapons) return;
    // Worked out anew, because weapons unlocked since the label was written lower the price. A
    // balance equal to the cost is enough.
    const int cost = CalculateCost();
    script_perkManager* perks = perkMan ? perkMan.get() : script_perkManager::instance();
    if (!perks || perks->GetNumTokens() < cost) {
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->LauncNoCoinsPopup("TXT_PERKPOPUPINFO");
        return;
    }
    // Payment comes first, so a refused payment unlocks nothing.
    if (!perks->PayForAllWeapons(cost)) return;
    if (FindStoreMenu()) UIHelpers::UpdateTokenCounter();
    engine::Log::info("Purchased All Weapons");
    UnlockAll();
}

void script_allWeaponsStoreItem::UnlockAll() {
    script_unlockManager* u = script_unlockManager::instance();
    engine::SpriteScrollList* list = container ? container->List() : nullptr;
    if (list && u) {
        for (script_weaponStoreItem* item :
             list->gameObject().getComponentsInChildren<script_weaponStoreItem>(true)) {
            // Weapons already owned are skipped, and premium ones stay for sale, whether the item
            // or the unlock manager marks them so.
            if (item->IsUnlocked() || item->isPremium || u->IsWeaponPremium(item->weaponIndex)) continue;
            item->Unlock();
            u->WeaponBought(item->weaponIndex, script_unlockManager::WeaponUnlockSource::All_Weapons_Unlock);
        }
    }
    if (list && container) list->RemoveItem(*container, false);
    AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Unlock_All_Weapons).Send();
}

void script_allWeaponsStoreItem::RemoveFromSceneItems() {}

script_storeMenu* script_allWeaponsStoreItem::FindStoreMenu() const {
    return gameObject().getComponentInParent<script_storeMenu>();
}
