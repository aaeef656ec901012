#include "store/CoinProducts.h"

#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/Money.h"
#include "ui/popups/script_popupManager.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

namespace {
// The one place these products take coins; false (and the no-coins popup) when too few.
bool spend(int price, Money::SpendingReason reason) {
    if (price < 0 || Money::GetAmount() < price) {
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->LauncNoCoinsPopup("TXT_PERKPOPUPINFO");
        return false;
    }
    return Money::Spend(price, reason, {}, true);
}
}  // namespace

bool CoinWeaponsProduct::OnPurchaseButtonPressed() {
    const WeaponData::Data* row = itemId.empty() ? nullptr : WeaponData::Instance().GetByWeaponID(itemId);
    script_unlockManager* unlocks = script_unlockManager::instance();
    if (!row || !unlocks || std::size_t(row->Index) >= unlocks->weaponUnlockData.size()) {
        engine::Log::error("[CoinWeaponsProduct] no weapon " + itemId + " to buy");
        return false;
    }
    if (unlocks->IsWeaponUnlocked(row->Index)) return true;
    const int price = isPromotion ? row->UnlockData.FastUnlockDiscountCost : row->UnlockData.FastUnlockCost;
    if (!spend(price, Money::SpendingReason::Purchase_Weapon_Fast)) return false;
    unlocks->WeaponBought(row->Index, script_unlockManager::WeaponUnlockSource::Fast_Purchase_Unlock);
    return true;
}

bool CoinCompanionProduct::OnPurchaseButtonPressed() {
    const CompanionData::Data* row = itemId.empty() ? nullptr : CompanionData::Instance().GetByID(itemId);
    script_unlockManager* unlocks = script_unlockManager::instance();
    if (!row || !unlocks) {
        engine::Log::error("[CoinCompanionProduct] no dog " + itemId + " to buy");
        return false;
    }
    if (unlocks->IsDogUnlocked(row->cloudID)) return true;
    const int price = isPromotion ? row->UnlockData.FastUnlockDiscountCost : row->UnlockData.FastUnlockCost;
    if (!spend(price, Money::SpendingReason::Purchase_Dog)) return false;
    unlocks->UnlockDog(row);
    PlayerProfile::Save();
    return true;
}
