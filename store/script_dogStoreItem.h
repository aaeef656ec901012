#pragma once
// A dog companion in the store: not owned, owned or equipped. Coin dogs are bought by pressing
// the item, premium dogs through the real-money item on the same object; an owned dog is
// equipped by pressing it. The state lives in the cloud profile under the dog row's cloud id.
#include <string>

#include "engine/Enum.h"
#include "store/StorePackItem.h"

class CompanionRow;
class RareSetItemDisplay;

class script_dogStoreItem : public StorePackItem {
    HF_BEHAVIOUR(script_dogStoreItem, StorePackItem)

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

    void OnSelectPressed() override;
    void PurchaseCallback(bool succeeded, bool restoring);
    void ChangePack();
    // Saved to the cloud.
    void SetState(DOGPACK_STATE newState) { ChangeState(state, newState, true); }
    void StoreState() override;
    void UpdateStateFromPlayerProfile();
    void UpdateUIBasedOnState() override;
    void SetDailyChallengeTrialActive(bool active);
    bool IsOnSale() const;
    bool IsPartOfDonation() const;
    std::string GetPurchaseId() const;
    bool GetIsOwned() const { return state == DOGPACK_STATE::OWNED || state == DOGPACK_STATE::EQUIPPED; }
    void SetCanEquip(bool on) { equippable = on; }
    void UpdateStore();
    void FocusOnItem();
    // The dog's row, looked up by id at each use; null when the table has none.
    const CompanionRow* DogData() const;
    DOGPACK_STATE GetState() const { return state; }

    void awake() override;
    void start() override;

    DisplayDefinition display;
    engine::Ref<engine::UIButton> premiumPurchaseButton, coinButton;
    engine::Ref<RareSetItemDisplay> rareSetGroup;
    bool isPremiumDog = false;
    std::string extraDescription;
    bool isDefaultDogPack = false;
    engine::Ref<engine::GameObject> DailyChallengeTrialTimer, ExclusiveIcon, SalesIcon, DonationDetails;
    bool equippable = false;
    DOGPACK_STATE state = DOGPACK_STATE::NOT_OWNED;
    std::string dogId;
    bool _isInitialised = false;

  private:
    void StartUp();
    void SetUpFromData();
};
