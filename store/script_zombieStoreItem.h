#pragma once
// A zombie-skin pack placed in the zombies tab: not owned, owned or equipped. Bought for coins,
// or granted for connecting the social network (the reward pack); the equipped pack skins the
// zombies of the following runs.
#include <optional>
#include <string>

#include "core/profile/PlayerProfile.h"
#include "engine/Enum.h"
#include "store/StorePackItem.h"

class script_zombieStoreItem : public StorePackItem {
    HF_BEHAVIOUR(script_zombieStoreItem, StorePackItem)

    HF_NESTED_ENUM(ZP_STATE, int, NOT_OWNED, OWNED, EQUIPPED)

    engine::UIButton* GetActiveButton() override;
    void Init(script_storeMenu* storeMenu) override;

    void OnSelectPressed() override;
    void PurchaseCallback(bool succeeded);
    void ChangePack();
    // Saved on the device only.
    void SetState(ZP_STATE newState) { ChangeState(state, newState, false); }
    void StoreState() override;
    void UpdateStateFromPlayerProfile();
    void UpdateUIBasedOnState() override;
    void ShowPurchaseText(bool show);
    void ShowConnectText(bool show);
    void UpdateStore();
    ZP_STATE GetState() const { return state; }
    bool IsZentroReward() const;
    // The pack's cloud key; none for a name without one.
    std::optional<PlayerProfile::CloudId> Key() const;

    void awake() override;
    void start() override;

    engine::Ref<engine::UIButton> equipButton;
    std::string packName;
    bool isDefaultZombiesPack = false;
    bool isZentroReward = false;
    ZP_STATE state = ZP_STATE::NOT_OWNED;

  private:
    bool started_ = false;
};
