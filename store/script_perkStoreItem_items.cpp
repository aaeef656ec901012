// The perk store item's hand-over to the other store items on its object: the dog, weapon,
// bundle and all-weapons items are the store list's.
#include "store/script_allWeaponsStoreItem.h"
#include "store/script_dogStoreItem.h"
#include "store/script_perkStoreItem.h"
#include "store/script_weaponPackStoreItem.h"
#include "store/script_weaponStoreItem.h"

bool script_perkStoreItem::DispatchPurchase(bool restoring) {
    if (isDog) {
        auto* dog = getComponent<script_dogStoreItem>();
        if (dog) dog->PurchaseCallback(true, restoring);
        return dog != nullptr;
    }
    if (isWeapon) {
        auto* weapon = getComponent<script_weaponStoreItem>();
        if (weapon) weapon->UnlockAndUpdate(restoring);
        return weapon != nullptr;
    }
    if (isWeaponsBundle) {
        auto* bundle = getComponent<script_weaponPackStoreItem>();
        auto* all = getComponent<script_allWeaponsStoreItem>();
        if (bundle) bundle->Init();
        if (all && !restoring) all->Init();
        return bundle || all;
    }
    return false;
}

bool script_perkStoreItem::DogOwned() const {
    const auto* dog = getComponent<script_dogStoreItem>();
    return dog && dog->GetIsOwned();
}
