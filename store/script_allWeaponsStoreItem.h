#pragma once
// The offer to unlock every weapon at once. The coin variant charges the full price less what the
// player already owns (never below 0) and unlocks the coin weapons of its list; the premium
// variant is sold by the real-money item on the same object.
#include "engine/Object.h"
#include "engine/ui/PointerInfo.h"

class script_perkManager;
class script_storeMenu;
class script_unlockManager;
namespace engine {
class SpriteListItem;
class UIButton;
}  // namespace engine

class script_allWeaponsStoreItem : public engine::Behaviour {
    HF_BEHAVIOUR(script_allWeaponsStoreItem, engine::Behaviour)

    void Init();
    void UpdatePrice();
    int CalculateCost() const;
    void OnInput(engine::POINTER_INFO& ptr);
    void UnlockAll();
    void RemoveFromSceneItems();
    script_storeMenu* FindStoreMenu() const;

    void awake() override;

    engine::Ref<engine::UIButton> buyButton;
    int tokenCost = 0;
    bool premiumWeapons = false;
    engine::Ref<engine::SpriteListItem> container;
    engine::Ref<script_unlockManager> unlockMan;
    engine::Ref<script_perkManager> perkMan;
};
