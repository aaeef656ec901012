#pragma once
// A weapon's list item in the menus: built from its table row (name, description, picture, stat
// bars, rare-set badge), with the purchase button it shows (coin unlock, fast unlock, real money,
// upgrade, sale variants or none) and the locked, unlocked or not-yet-downloaded look. The store
// items, the bundle item and the hardcore loadout's items derive from it.
#include <array>
#include <string>
#include <string_view>

#include "engine/Enum.h"
#include "engine/Object.h"
#include "store/SpecialsData.h"
#include "store/script_menuListItem.h"

class MenuData;
class RareSetItemDisplay;
namespace engine {
class SpriteListItem;
class SpriteText;
class SpriteToggle;
class UIButton;
}  // namespace engine

class script_weaponMenuItem : public script_menuListItem {
    HF_BEHAVIOUR(script_weaponMenuItem, script_menuListItem)
    HF_METHODS(HF_METHOD(FocusOnItem))

    HF_NESTED_ENUM(BASE_TYPE, int, SINGLE_ARMORY, DOUBLE_ARMORY, HARDCORE, PACK)
    HF_NESTED_ENUM(BUTTON_TYPE, int, FAST_UNLOCK, COIN_UNLOCK, PREMIUM, UPGRADE, STATUS, COIN_UNLOCK_SPECIAL,
                   PREMIUM_SPECIAL, NONE)

    // Where the store's item templates and icons live.
    static constexpr std::string_view AssetWeaponPreFix = "weapon_menu/Weapons/";
    static constexpr std::string_view AssetSingularPostFix = "_single";
    static constexpr std::string_view AssetDoublePostFix = "_pack";
    static constexpr std::array<std::string_view, 4> BasePrefabNames{
        "weapon_menu/Weapons/weapon_single", "weapon_menu/Weapons/weapon_upgrade",
        "weapon_menu/Weapons/weapon_hardcore", "weapon_menu/Weapons/weapon_pack"};
    // The purchase button per button type; NONE has none (the item's first child carries it).
    static constexpr std::array<std::string_view, 7> ButtonPrefabNames{
        "weapon_menu/Buttons/FastUnlockButton", "weapon_menu/Buttons/CoinPurchaseButton",
        "weapon_menu/Buttons/PurchaseButton",   "weapon_menu/Buttons/UpgradeButton",
        "weapon_menu/Buttons/StatusButton",     "weapon_menu/Buttons/SaleButtonCoins",
        "weapon_menu/Buttons/SaleButton"};

    // Makes the template of the type without a parent and sets up every item in it (the first
    // for the weapon, the others for its upgrade); null when the template is missing.
    static engine::GameObject* CreateMenuItem(BASE_TYPE type, int weaponID, bool displayNewIcon);
    void SetupMenuItem(int weaponIndex, BASE_TYPE type, bool displayNewIcon);

    engine::UIButton* GetActiveButton() override { return button.get(); }
    void UpdateAvailability() override;
    // Which purchase button the item shows (the table of the weapon's unlock state).
    virtual BUTTON_TYPE GetButtonType();
    virtual void SetupButton();
    // "SELECTED" or "UNSELECTED" on the frame.
    virtual void SetPanelState(bool active);
    // The locked look shows for a locked weapon.
    virtual bool DisplayLockedState() { return true; }

    // The bundle row's menu data for PACK items, the weapon row's otherwise; null when none.
    const MenuData* GetMenuData() const;
    std::string GetID() const;
    void CreateButton(BUTTON_TYPE type);
    // SetupButton only when the button type changed.
    void RefreshButton();
    void SetLockedState(bool isUnlocked, bool isAvailable);
    void UpdateMissionCost();
    void UpdateUnAvaibleText();
    // The item's rare set is the active one and runs as a promotion.
    bool IsOnSale() const;
    void SetNotificationState(bool active);
    void SetSalesState(bool saleOn);
    void UpdateAllStats();
    // The store's open tab scrolls to the item (an owned weapon's button).
    void FocusOnItem();

    // The weapon's content is present.
    bool IsItemAvailable() const;
    bool IsRare() const { return _specialsData != nullptr; }
    int GetWeaponIndex() const { return weaponIndex; }
    BASE_TYPE GetBaseType() const { return type; }
    const std::string& GetWeaponID() const { return ID; }
    BUTTON_TYPE GetActiveButtonType() const { return buttonType; }
    std::string_view GetAssetPostFix() const {
        return type == BASE_TYPE::PACK ? AssetDoublePostFix : AssetSingularPostFix;
    }

    BASE_TYPE type = BASE_TYPE::SINGLE_ARMORY;
    int weaponIndex = 0;  // the weapon table row (the bundle row for PACK items)
    BUTTON_TYPE buttonType = BUTTON_TYPE::NONE;
    engine::Ref<engine::UIButton> button;
    const SpecialsData::Data* _specialsData = nullptr;
    engine::Ref<engine::SpriteListItem> listItem;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::SpriteToggle> panelToggle;
    engine::Ref<engine::GameObject> buttonNode;
    DisplayDefinition display;
    engine::Ref<engine::GameObject> lockedItemGroup;
    engine::Ref<engine::GameObject> unlockedItemGroup;
    float lockedWeaponAlpha = 1.0f;
    engine::Ref<engine::GameObject> notificationNode;
    engine::Ref<RareSetItemDisplay> rareSetGroup;
    engine::Ref<engine::GameObject> salesIcon;
    engine::Ref<engine::SpriteToggle> imageToggleState;
};
