#pragma once
// A weapon's list item in the menus: built from its table row (name, description, picture), with
// the locked, unlocked or not-yet-downloaded look and the selected frame. This form serves the
// loadout screens: the purchase buttons join with the store's lists.
#include <array>
#include <string>
#include <string_view>

#include "engine/Enum.h"
#include "engine/Object.h"

class MenuData;
class script_ImageLoader;
namespace engine {
class SpriteText;
class SpriteToggle;
class UIButton;
}  // namespace engine

class script_weaponMenuItem : public engine::Behaviour {
    HF_BEHAVIOUR(script_weaponMenuItem, engine::Behaviour)

    HF_NESTED_ENUM(BASE_TYPE, int, SINGLE_ARMORY, DOUBLE_ARMORY, HARDCORE, PACK)
    HF_NESTED_ENUM(BUTTON_TYPE, int, FAST_UNLOCK, COIN_UNLOCK, PREMIUM, UPGRADE, STATUS, COIN_UNLOCK_SPECIAL,
                   PREMIUM_SPECIAL, NONE)

    struct DisplayDefinition {
        // The localised name and description; the picture's template and state.
        void Init(const MenuData& data);

        engine::Ref<engine::SpriteText> nameTextNode;
        engine::Ref<engine::SpriteText> descriptionTextNode;
        engine::Ref<script_ImageLoader> imageLoader;
    };

    // Where the store's item templates and icons live.
    static constexpr std::string_view AssetWeaponPreFix = "weapon_menu/Weapons/";
    static constexpr std::array<std::string_view, 4> BasePrefabNames{
        "weapon_menu/Weapons/weapon_single", "weapon_menu/Weapons/weapon_upgrade",
        "weapon_menu/Weapons/weapon_hardcore", "weapon_menu/Weapons/weapon_pack"};

    // Makes the template of the type without a parent and sets up every item in it (the first
    // for the weapon, the others for its upgrade); null when the template is missing.
    static engine::GameObject* CreateMenuItem(BASE_TYPE type, int weaponID, bool displayNewIcon);
    void SetupMenuItem(int weaponIndex, BASE_TYPE type, bool displayNewIcon);

    virtual engine::UIButton* GetActiveButton() { return button.get(); }
    // Which purchase button the item shows; the loadout items show none.
    virtual BUTTON_TYPE GetButtonType() { return BUTTON_TYPE::NONE; }
    // NONE: the button on the item's first child.
    virtual void SetupButton();
    // "SELECTED" or "UNSELECTED" on the frame.
    virtual void SetPanelState(bool active);
    virtual void UpdateAvailability();
    // Locked look when locked, or owned but not downloaded; unlocked look when owned and present.
    void SetLockedState(bool isUnlocked, bool isAvailable);
    // The weapon's content is present.
    bool IsItemAvailable() const;
    int GetWeaponIndex() const { return weaponIndex; }
    BASE_TYPE GetBaseType() const { return type; }

    BASE_TYPE type = BASE_TYPE::SINGLE_ARMORY;
    int weaponIndex = 0;  // the weapon table row
    std::string ID;
    BUTTON_TYPE buttonType = BUTTON_TYPE::NONE;
    engine::Ref<engine::UIButton> button;
    engine::Ref<engine::SpriteToggle> panelToggle;
    engine::Ref<engine::GameObject> lockedItemGroup;
    engine::Ref<engine::GameObject> unlockedItemGroup;
    engine::Ref<engine::GameObject> notificationNode;
    DisplayDefinition display;
};
