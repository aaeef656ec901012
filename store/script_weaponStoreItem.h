#pragma once
// A weapon item of the store: unlocks its weapon when a purchase of it succeeds and brings the
// store back to it. On a two-weapon item the upgrade half also unlocks its base half.
#include <string>

#include "store/script_weaponMenuItem.h"

class Hollowfield;
class script_perkManager;
class script_storeMenu;
class script_unlockManager;

class script_weaponStoreItem : public script_weaponMenuItem {
    HF_BEHAVIOUR(script_weaponStoreItem, script_weaponMenuItem)

    void Init() override;
    void OnPurchaseSuccess() override { UnlockAndUpdate(false); }
    void SetPanelState(bool active) override;
    // The locked look (with the missions count) shows only for mission weapons.
    bool DisplayLockedState() override;
    // The purchase button on the active button updates its price. The base's RefreshPrice (what a
    // pending-success broadcast calls) stays empty for weapon items.
    virtual void RefreshButtonPrice();

    void Unlock();
    void UnlockAndUpdate(bool restoring);
    void UpdateStore();
    // The nearest store above the item, or null.
    script_storeMenu* FindStoreMenu() const;
    bool IsUnlocked() const { return isUnlocked; }

    void awake() override;

    std::string purchaseID;
    bool isUpgrade = false;
    bool isPremium = false;
    bool created = false;
    bool isUnlocked = false;
    engine::Ref<Hollowfield> hollowfield;
    engine::Ref<script_unlockManager> unlockMan;
    engine::Ref<script_perkManager> perkMan;
    engine::Ref<script_weaponStoreItem> upgradedFromItem;
};
