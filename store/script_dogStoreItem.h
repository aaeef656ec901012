#pragma once
// A dog companion in the store: not owned, owned or equipped. Coin dogs are bought by pressing
// the item, premium dogs through the real-money item on the same object; an owned dog is
// equipped by pressing it. The state lives in the cloud profile under the dog row's cloud id.
#include <string>

#include "engine/Enum.h"
#include "engine/ui/PointerInfo.h"
#include "store/script_menuListItem.h"

class CompanionRow;
class RareSetItemDisplay;
class script_perkManager;
class script_storeMenu;
namespace engine {
class SpriteListItem;
class SpriteToggle;
class UIButton;
}  // namespace engine

class script_dogStoreItem : public script_menuListItem {
    HF_BEHAVIOUR(script_dogStoreItem, script_menuListItem)
    HF_METHODS(HF_METHOD(OnSelectPressed))

    HF_NESTED_ENUM(DOGPACK_STATE, int, NOT_OWNED, OWNED, EQUIPPED)

    static constexpr std::string_view kTemplate = "dog_menu/DogStoreItem";
    // The item of a dog row: texts set, translated; null when the template is missing.
    static engine::GameObject* CreateMenuItem(const CompanionRow& data);

    engine::UIButton* GetActiveButton() override;
    void Init(script_storeMenu* storeMenu) override;
    void OnPurchaseSuccess() override;
    void OnPurchasePendingSuccess() override { RefreshPrice(); }
    void RefreshPrice() override;
    bool IsPendingPurchase() override { return script_menuListItem::IsPendingPurchase(); }

    void OnSelectPressed();
    void PurchaseCallback(bool succeeded, bool restoring);
    void ChangePack();
    void SetState(DOGPACK_STATE newState);
    void SaveStateToProfile(bool saveToCloud);
    // The state into the profile without a save.
    void StoreState();
    void UpdateStateFromPlayerProfile();
    void UpdateUIBasedOnState();
    void SetDailyChallengeTrialActive(bool active);
    bool IsOnSale() const;
    bool IsPartOfDonation() const;
    std::string GetPurchaseId() const;
    bool GetIsOwned() const { return state == DOGPACK_STATE::OWNED || state == DOGPACK_STATE::EQUIPPED; }
    void SetCanEquip(bool on) { equippable = on; }
    void UpdateStore();
    void FocusOnItem();
    script_storeMenu* FindStoreMenu() const;
    // The dog's row, looked up by id at each use; null when the table has none.
    const CompanionRow* DogData() const;
    DOGPACK_STATE GetState() const { return state; }

    void awake() override;
    void start() override;

    DisplayDefinition display;
    engine::Ref<engine::UIButton> premiumPurchaseButton, coinButton, statusButton;
    engine::Ref<RareSetItemDisplay> rareSetGroup;
    engine::Ref<engine::SpriteToggle> background;
    int tokenCost = 0;
    bool isPremiumDog = false;
    std::string extraDescription;
    bool isDefaultDogPack = false;
    engine::Ref<script_perkManager> perkManager;
    engine::Ref<script_storeMenu> store;
    engine::Ref<engine::GameObject> DailyChallengeTrialTimer, ExclusiveIcon, SalesIcon, DonationDetails;
    engine::Ref<engine::SpriteListItem> listItem;
    bool equippable = false;
    DOGPACK_STATE state = DOGPACK_STATE::NOT_OWNED;
    std::string dogId;
    bool _isInitialised = false;

  private:
    void StartUp();
    void SetUpFromData();
    void OnInput(engine::POINTER_INFO& ptr);
};
