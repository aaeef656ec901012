#include "store/script_weaponMenuItem.h"

#include "core/localisation/StringExtensions.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/unlocks/script_unlockManager.h"
#include "ui/script_ImageLoader.h"
#include "weapons/tables/WeaponData.h"

void script_weaponMenuItem::DisplayDefinition::Init(const MenuData& data) {
    if (nameTextNode) nameTextNode->setText(StringExtensions::Localize(data.TitleName));
    if (descriptionTextNode) descriptionTextNode->setText(StringExtensions::Localize(data.DescriptionName));
    if (script_ImageLoader* image = imageLoader.get()) {
        image->imageType(data.ImageType);
        image->SetToggleState(data.ImageStateName);
    }
}

engine::GameObject* script_weaponMenuItem::CreateMenuItem(BASE_TYPE type, int weaponID, bool displayNewIcon) {
    const std::string_view name = BasePrefabNames[std::size_t(type)];
    engine::GameObject* made = engine::Engine::current().instantiate(name);
    if (!made) {
        engine::Log::error("No menu item template " + std::string(name));
        return nullptr;
    }
    const script_unlockManager* unlocks = script_unlockManager::instance();
    bool first = true;
    for (script_weaponMenuItem* item : made->getComponentsInChildren<script_weaponMenuItem>(true)) {
        const int index = first ? weaponID : (unlocks ? unlocks->GetWeaponOverride(weaponID, true) : -1);
        first = false;
        item->SetupMenuItem(index, type, displayNewIcon);
    }
    return made;
}

void script_weaponMenuItem::SetupMenuItem(int index, BASE_TYPE baseType, bool displayNewIcon) {
    type = baseType;
    weaponIndex = index;
    const WeaponData::Data* row = WeaponData::Instance().Get(index);
    ID = row ? row->ID : std::string();
    if (row) display.Init(row->MenuData);
    SetupButton();
    UpdateAvailability();
    if (notificationNode) notificationNode->setActive(displayNewIcon);
}

void script_weaponMenuItem::SetupButton() {
    buttonType = GetButtonType();
    if (buttonType == BUTTON_TYPE::NONE) {
        engine::Transform* first = transform().child(0);
        button = first ? first->gameObject().getComponent<engine::UIButton>() : nullptr;
    }
    if (engine::UIButton* b = button.get()) {
        b->gameObject().setActive(true);
        b->setControlIsEnabled(true);
    }
}

void script_weaponMenuItem::SetPanelState(bool active) {
    if (panelToggle) panelToggle->SetToggleState(active ? "SELECTED" : "UNSELECTED");
}

void script_weaponMenuItem::UpdateAvailability() {
    const script_unlockManager* unlocks = script_unlockManager::instance();
    SetLockedState(unlocks && unlocks->IsWeaponUnlocked(weaponIndex), IsItemAvailable());
}

void script_weaponMenuItem::SetLockedState(bool isUnlocked, bool isAvailable) {
    if (lockedItemGroup) lockedItemGroup->setActive(!isUnlocked || !isAvailable);
    if (unlockedItemGroup) unlockedItemGroup->setActive(isUnlocked && isAvailable);
}

bool script_weaponMenuItem::IsItemAvailable() const {
    const script_unlockManager* unlocks = script_unlockManager::instance();
    return unlocks && unlocks->IsWeaponDownloaded(weaponIndex);
}
