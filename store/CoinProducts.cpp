/*
 * Sells weapons and dogs for coins. Init records the ids behind a button; for a single id the
 * subclass's CheckData takes the price from the data tables, while a list comes with its price. A
 * press compares the balance with product_cost, then Unlock picks the single or the multiple path.
 * There the perk manager takes the payment first, and the unlock manager grants the goods after it
 * succeeds. Product, price and promotion state live in the product object; ownership lives behind
 * the two managers.
 */
#include "store/CoinProducts.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/Money.h"
#include "ui/UIHelpers.h"
#include "ui/popups/script_popupManager.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

namespace {

using Id = PlayerProfile::CloudId;

// A row counts as found when its own ID equals the id asked for, so any other row the table hands
// back is turned into null. Callers need just the null test.
const WeaponRow* weaponRow(const std::string& id) {
    const WeaponRow* row = id.empty() ? nullptr : WeaponData::Instance().GetByWeaponID(id);
    return row && row->ID == id ? row : nullptr;
}

const CompanionRow* dogRow(const std::string& id) {
    return id.empty() ? nullptr : CompanionData::Instance().GetByID(id);
}

script_unlockManager* unlocks() {
    return hf::core::manager<script_unlockManager>();
}
script_perkManager* perks() {
    return hf::core::manager<script_perkManager>();
}

// The weapon stays marked as new for the game's number of turns; one already marked keeps its
// turns left.
void markRecent(PlayerProfile::IntDict& table, int index) {
    // Loaded on the first call and reused after it, so a pack marks all its weapons in one table.
    // Working on a copy leaves the stored dictionary as it was until the caller writes the table
    // back with SetIntDict.
    if (!table) {
        const PlayerProfile::IntDict stored = PlayerProfile::GetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST);
        table = stored ? std::make_shared<ProfileIntDict>(*stored) : std::make_shared<ProfileIntDict>();
    }
    const Hollowfield* root = Hollowfield::Instance();
    // Falls back to 3 turns when there is no Hollowfield instance.
    table->emplace(index, root ? root->RecentlyUnlockedEffectTurns : 3);
}

}  // namespace

// ---- CoinProduct

void CoinProduct::Init(const std::string& id) {
    product_id = {id};
    // CheckData reads isPromo, so a promotion flag set after this call needs UpdatePrice to take
    // effect.
    CheckData(id);
}

// The caller's cost is used as it is: CheckData is not called for a list.
void CoinProduct::Init(const std::vector<std::string>& ids, int cost) {
    product_id = ids;
    SetPrice(cost);
}

// product_cost is what the press checks and the unlocks charge, and the base class gets the same
// number. Setting the field directly would leave the two apart.
void CoinProduct::SetPrice(int cost) {
    product_cost = cost;
    PurchasableProduct::SetPrice(cost);
}

bool CoinProduct::OnPurchaseButtonPressed() {
    if (Money::GetAmount() < product_cost) {
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->LauncNoCoinsPopup("TXT_PERKPOPUPINFO");
        return false;
    }
    // Unlock returns nothing, so the result is read from the balance. With 500 coins and a price
    // of 200, a sale leaves 300 and gives true; a refused payment leaves 500 and gives false. A
    // price of 0 cannot lower the balance, so it is tested separately.
    const int before = Money::GetAmount();
    Unlock();
    return Money::GetAmount() < before || product_cost == 0;
}

void CoinProduct::Unlock() {
    // Exactly one id takes the single path, even when it was set through the list form of Init.
    if (product_id.size() == 1)
        UnlockSinguler(product_id.front());
    else
        UnlockMultiple();
    UIHelpers::UpdateTokenCounter();
}

void CoinProduct::UpdatePrice() {
    if (product_id.empty()) return;
    const script_unlockManager* u = unlocks();
    // The weapon table is asked before the dog table, so an id found in both is priced as a
    // weapon. An id in neither keeps its present price.
    if (const WeaponRow* weapon = weaponRow(product_id.front())) {
        if (!u) return;
        SetPrice(u->GetWeaponCost(weapon->Index, isPromo));
        if (isPromo) SetOriginalPrice(u->GetWeaponCost(weapon->Index, false));
    } else if (const CompanionRow* dog = dogRow(product_id.front())) {
        SetPrice(isPromo ? dog->UnlockData.FastUnlockDiscountCost : dog->UnlockData.FastUnlockCost);
        if (isPromo) SetOriginalPrice(dog->UnlockData.FastUnlockCost);
    }
}

// ---- CoinWeaponsProduct

void CoinWeaponsProduct::CheckData(const std::string& id) {
    const WeaponRow* weapon = weaponRow(id);
    const script_unlockManager* u = unlocks();
    if (!weapon || !u) return;
    SetPrice(u->GetWeaponCost(weapon->Index, isPromo));
    if (isPromo) SetOriginalPrice(u->GetWeaponCost(weapon->Index, false));
}

void CoinWeaponsProduct::UnlockSinguler(const std::string& id) {
    const WeaponRow* weapon = weaponRow(id);
    script_unlockManager* u = unlocks();
    script_perkManager* p = perks();
    if (!weapon || !u || !p) {
        engine::Log::error("[CoinWeaponsProduct] no weapon " + id + " to buy");
        return;
    }
    // Payment comes before the grant: a refusal returns here with nothing unlocked, marked or
    // announced.
    if (!p->PayForWeapon(product_cost, u->GetInternalWeaponName(weapon->Index), weapon->Index, false)) return;
    u->WeaponBought(weapon->Index, script_unlockManager::WeaponUnlockSource::Purchase_Unlock);
    PlayerProfile::IntDict recent;
    markRecent(recent, weapon->Index);
    PlayerProfile::SetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST, recent);
    LaunchWeaponPurchaseDeletagte();
}

void CoinWeaponsProduct::UnlockMultiple() {
    script_unlockManager* u = unlocks();
    script_perkManager* p = perks();
    if (!u || !p || !p->PayForWeaponPack(product_cost)) return;
    PlayerProfile::IntDict recent;
    for (const std::string& id : product_id) {
        const WeaponRow* weapon = weaponRow(id);
        // An unknown id is logged and passed over, and the rest of the pack is still granted.
        if (!weapon) {
            engine::Log::error("[CoinWeaponsProduct] no weapon " + id + " in the pack");
            continue;
        }
        u->WeaponBought(weapon->Index, script_unlockManager::WeaponUnlockSource::Purchase_Unlock);
        markRecent(recent, weapon->Index);
    }
    // The table is still null when no id matched a weapon; then the stored list is left untouched.
    if (recent) PlayerProfile::SetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST, recent);
    LaunchWeaponPurchaseDeletagte();
}

void CoinWeaponsProduct::LaunchWeaponPurchaseDeletagte() {
    if (!PurchaseSuccessfulDelegate.empty()) PurchaseSuccessfulDelegate.invoke(product_id);
}

// ---- CoinCompanionProduct

void CoinCompanionProduct::CheckData(const std::string& id) {
    const CompanionRow* dog = dogRow(id);
    if (!dog) return;
    SetPrice(isPromo ? dog->UnlockData.FastUnlockDiscountCost : dog->UnlockData.FastUnlockCost);
    if (isPromo) SetOriginalPrice(dog->UnlockData.FastUnlockCost);
}

void CoinCompanionProduct::UnlockSinguler(const std::string& id) {
    const CompanionRow* dog = dogRow(id);
    script_unlockManager* u = unlocks();
    script_perkManager* p = perks();
    if (!dog || !u || !p) {
        engine::Log::error("[CoinCompanionProduct] no dog " + id + " to buy");
        return;
    }
    if (!p->PayForDogPack(product_cost, id)) return;
    // Runs after the payment went through; the save then follows the change of ownership.
    u->BuyAndSelectDog(*dog);
    PlayerProfile::Save();
}

void CoinCompanionProduct::UnlockMultiple() {
    script_unlockManager* u = unlocks();
    script_perkManager* p = perks();
    if (!u || !p) return;
    // Charged once for the whole pack, before anything is owned.
    const std::string name = product_id.empty() ? std::string() : product_id.front();
    // The pack is paid for under its first id.
    if (!p->PayForDogPack(product_cost, name)) return;
    for (const std::string& id : product_id) u->UnlockDog(id);
    PlayerProfile::Save();
}
