#pragma once
// A zombie-skin pack placed in the zombies tab: not owned, owned or equipped. Bought for coins,
// or granted for connecting the social network (the reward pack); the equipped pack skins the
// zombies of the following runs.
#include <optional>
#include <string>

#include "core/profile/PlayerProfile.h"
#include "engine/Enum.h"
#include "engine/ui/PointerInfo.h"
#include "store/script_menuListItem.h"

class script_perkManager;
class script_storeMenu;
namespace engine {
class SpriteListItem;
class SpriteToggle;
class UIButton;
}  // namespace engine

class script_zombieStoreItem : public script_menuListItem {
    HF_BEHAVIOUR(script_zombieStoreItem, script_menuListItem)
    HF_METHODS(HF_METHOD(OnSelectPressed))

    HF_NESTED_ENUM(ZP_STATE, int, NOT_OWNED, OWNED, EQUIPPED)

    engine::UIButton* GetActiveButton() override;
    void Init(script_storeMenu* storeMenu) override;

    void OnSelectPressed();
    void PurchaseCallback(bool succeeded);
    void ChangePack();
    void SetState(ZP_STATE newState);
    void SaveStateToProfile(bool saveToCloud);
    // The state into the profile without a save.
    void StoreState();
    void UpdateStateFromPlayerProfile();
    void UpdateUIBasedOnState();
    void ShowPurchaseText(bool show);
    void ShowConnectText(bool show);
    void UpdateStore();
    script_storeMenu* FindStoreMenu() const;
    ZP_STATE GetState() const { return state; }
    bool IsZentroReward() const;
    // The pack's cloud key; none for a name without one.
    std::optional<PlayerProfile::CloudId> Key() const;

    void awake() override;
    void start() override;

    engine::Ref<engine::UIButton> equipButton, statusButton;
    engine::Ref<engine::SpriteToggle> background;
    std::string packName;
    int tokenCost = 0;
    engine::Ref<script_perkManager> perkManager;
    engine::Ref<script_storeMenu> store;
    engine::Ref<engine::SpriteListItem> listItem;
    bool isDefaultZombiesPack = false;
    bool isZentroReward = false;
    ZP_STATE state = ZP_STATE::NOT_OWNED;

  private:
    void OnInput(engine::POINTER_INFO& ptr);
    bool started_ = false;
};
