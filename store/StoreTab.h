#pragma once
// The store's tabs: a tab button, a carousel of store items and a new-content icon. The weapons
// and dogs tabs fill their carousels from the tables, the rare-set tab lists the current rare set
// and follows its changes, the zombies tab manages the packs placed with the store.
#include <string>
#include <vector>

#include "core/profile/PlayerProfile.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/PointerInfo.h"
#include "engine/ui/SpriteScrollList.h"
#include "store/SpecialsData.h"
#include "store/script_storeMenu.h"

class script_menuListItem;
class script_weaponMenuItem;

class StoreTab : public engine::Behaviour {
    HF_BEHAVIOUR(StoreTab, engine::Behaviour)

    using CATEGORY = script_storeMenu::CATEGORY;

    virtual void Init();
    virtual void RefreshNewIcon();
    virtual engine::UIButton* GetCurrentButton();
    virtual void SetEquippedPack(script_menuListItem* pack) { (void)pack; }
    virtual int ChangeItemInCarousel(bool forwards, bool primaryOnly);
    virtual void MoveToCurrentCarouselItem() { MoveToCarouselItem(currentCarouselItem); }
    virtual void OnCarouselEnter();

    void RefreshMenuItems();
    void ShowTabNewIcon(bool show);
    void ResetCarouselToIndex(const std::string& id);
    void ResetCarouselToIndex(engine::SpriteListItem* item);
    void MoveToCarouselItem(int index);
    void OnInput(engine::POINTER_INFO& ptr);
    void OnValueChange();
    // The list's item objects, in list order.
    std::vector<engine::GameObject*> ItemObjects() const;
    // The button the controller focuses on a list entry: its store list item's active button; on
    // an entry without one (the unlock-all offers, the coin and free-coins items) its first shown
    // button, so the focus follows the carousel over every entry.
    static engine::UIButton* ActiveButtonOf(engine::GameObject& item);
    // Every item of the kind under the list, inactive ones included, in hierarchy order.
    template <typename T>
    std::vector<T*> ItemsOf() const;

    int CurrentCarouselItem() const { return currentCarouselItem; }
    bool TurnOffNewIcon() const { return turnOffNewIcon; }

    void awake() override;
    void start() override;

    CATEGORY type = CATEGORY::WEAPONS;
    engine::Ref<engine::UIButton> tabButton;
    engine::Ref<engine::SpriteScrollList> scrollList;
    engine::Ref<engine::GameObject> newIcon;
    PlayerProfile::CloudId newIconCloudID = PlayerProfile::CloudId::NEW_STORE_CONTENT;
    engine::Ref<script_storeMenu> menu;
    int currentCarouselItem = 0;
    bool turnOffNewIcon = false;
    bool delayAudio = false;
    // Items the scene places in the list; a zombies tab adds them at its first opening.
    std::vector<engine::Ref<engine::SpriteListItem>> sceneItems;

  protected:
    // Fills the list before the tab's first refresh (the table tabs).
    virtual void LoadItems() {}
    engine::Routine SetDefault(int index);
    engine::Routine SetDefaultItem(engine::Ref<engine::SpriteListItem> item);
    engine::Routine MoveToCarouselItemRoutine(int index);

  private:
    bool created_ = false;
};

class StoreTabWeapons : public StoreTab {
    HF_BEHAVIOUR(StoreTabWeapons, StoreTab)

    void Init() override;
    engine::UIButton* GetCurrentButton() override;
    int ChangeItemInCarousel(bool forwards, bool primaryOnly) override;
    void OnCarouselEnter() override;

    // Focus positions p = 2 * index + (0 primary, 1 secondary), wrapping; false (and nothing
    // changed) when no position is selectable.
    bool GetNextWeaponIndex(int& index, bool& primaryButton, bool forwards, bool lockedOnly,
                            bool primaryOnly);
    bool IsItemSelectable(int index, bool primary, bool primaryOnly);
    // The item holds more than one active weapon store item.
    bool DoesNodeHaveMultipleButtons(const engine::GameObject& item) const;

    bool OnPrimayItem = true;
    std::vector<engine::Ref<script_weaponMenuItem>> items;

  protected:
    void LoadItems() override;
};

class StoreTabDog : public StoreTab {
    HF_BEHAVIOUR(StoreTabDog, StoreTab)

    void Init() override;
    void SetEquippedPack(script_menuListItem* pack) override;
    void UpdateDogPacks();

  protected:
    void LoadItems() override;
};

class StoreTabRareSet : public StoreTab {
    HF_BEHAVIOUR(StoreTabRareSet, StoreTab)

    void SetEquippedPack(script_menuListItem* pack) override;
    void OnActiveSetChanged(const RareSetData* data);
    void CreateCarrotPanel();

    std::string tabCategory;
    std::string carrotObject;  // template of the panel at the list's end
    engine::Ref<engine::GameObject> carrot;

  protected:
    void LoadItems() override;

  private:
    // The handler has the tab as its owner: it is skipped once the tab is gone.
    engine::EventToken setChanged_ = 0;
};

class StoreTabZombie : public StoreTab {
    HF_BEHAVIOUR(StoreTabZombie, StoreTab)

    void Init() override;
    void SetEquippedPack(script_menuListItem* pack) override;
    void SetCurrentPack();
    void ResetToDefaultPack();
    void UpdateZombiePackUI();
};

template <typename T>
std::vector<T*> StoreTab::ItemsOf() const {
    std::vector<T*> out;
    if (engine::GameObject* list = scrollList ? &scrollList->gameObject() : nullptr)
        for (T* item : list->getComponentsInChildren<T>(true)) out.push_back(item);
    return out;
}
