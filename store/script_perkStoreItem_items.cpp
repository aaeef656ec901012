// The perk store item's hand-over to the other store items on its object: the dog, weapon,
// bundle and all-weapons items are the store list's, and take over here as they are added.
#include "store/script_perkStoreItem.h"

bool script_perkStoreItem::DispatchPurchase(bool restoring) {
    (void)restoring;
    return false;
}

bool script_perkStoreItem::DogOwned() const { return false; }
