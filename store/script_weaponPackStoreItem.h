#pragma once
// A weapon bundle in the store: weapons, dogs and coin packs sold together, for real money or
// for coins. A premium bundle is on offer while none of its weapons and dogs is owned, a coin
// bundle while one of its weapons is still locked; one no longer on offer leaves the list.
#include <string>
#include <vector>

#include "store/script_weaponMenuItem.h"

class script_perkManager;
class script_storeMenu;
class script_unlockManager;

class script_weaponPackStoreItem : public script_weaponMenuItem {
    HF_BEHAVIOUR(script_weaponPackStoreItem, script_weaponMenuItem)

    void Init() override;
    void RefreshPrice() override;
    BUTTON_TYPE GetButtonType() override;
    void SetupButton() override;

    bool IsPackValid() const;
    bool IsPremiumPackValid() const;
    bool IsCoinPackValid() const;
    int GetNumWeaponsInPackUnlocked() const;
    int GetNumDogsInPackUnlocked() const;
    // The coin price: the bundle's cost less the fast-unlock cost of each owned weapon, never
    // below 0.
    int CoinPrice() const;
    void RemoveFromSceneItems();
    script_storeMenu* FindStoreMenu() const;

    engine::Ref<engine::GameObject> callOutNode;
    int tokenCost = 0;
    engine::Ref<engine::SpriteListItem> container;
    engine::Ref<script_unlockManager> unlockMan;
    engine::Ref<script_perkManager> perkMan;
    std::vector<std::string> weaponsIDs, coinPackIDs, dogIDs;
    bool isPremium = false;
};
