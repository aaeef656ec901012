#pragma once
// Base of the store items for a pack the player owns and equips (a dog, a zombie skin pack): the
// buttons whose taps press the item, the pack's coin price, the state's round trip through the
// profile and the store menu the item sits in.
#include <initializer_list>

#include "engine/ui/PointerInfo.h"
#include "store/script_menuListItem.h"

class script_perkManager;
class script_storeMenu;
namespace engine {
class SpriteListItem;
class SpriteToggle;
class UIButton;
}  // namespace engine

class StorePackItem : public script_menuListItem {
    HF_BEHAVIOUR(StorePackItem, script_menuListItem)
    HF_METHODS(HF_METHOD(OnSelectPressed))

    virtual void OnSelectPressed() = 0;
    // The state into the profile without a save.
    virtual void StoreState() = 0;
    virtual void UpdateUIBasedOnState() = 0;
    void SaveStateToProfile(bool saveToCloud);
    script_storeMenu* FindStoreMenu() const;

    engine::Ref<engine::UIButton> statusButton;
    engine::Ref<engine::SpriteToggle> background;
    int tokenCost = 0;
    engine::Ref<script_perkManager> perkManager;
    engine::Ref<script_storeMenu> store;
    engine::Ref<engine::SpriteListItem> listItem;

  protected:
    // Taps on these buttons press the item.
    void PressOnTaps(std::initializer_list<engine::UIButton*> buttons);
    // A stored pack value as a state (0 not owned, 1 owned, 2 equipped): a value out of range is
    // not owned, and the default pack is always owned.
    static int StoredState(int value, bool isDefaultPack);
    // The coin facade when the player has `cost` coins; otherwise the no-coins popup and null.
    script_perkManager* PerksToPay(int cost) const;
    template <typename State>
    void ChangeState(State& current, State next, bool saveToCloud) {
        if (next == current) return;
        current = next;
        if (gameObject().activeInHierarchy()) UpdateUIBasedOnState();
        SaveStateToProfile(saveToCloud);
    }

  private:
    void OnInput(engine::POINTER_INFO& ptr);
};
