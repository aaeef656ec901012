/*
 * Builds a weapon's list item from a template and keeps its purchase button and its look in step
 * with the unlock manager and the tables. CreateMenuItem instantiates the template and passes each
 * item in it to SetupMenuItem, which stores the type and index first because the lookups after it
 * read them. GetButtonType picks the button, CreateButton swaps it in, and SetupButton, which
 * derived items override, connects it. Later changes come through UpdateAvailability for the look
 * and RefreshButton for the button; neither does the other's work.
 */
#include "store/script_weaponMenuItem.h"

#include "core/Hollowfield.h"
#include "core/localisation/StringExtensions.h"
#include "core/localisation/StringTable.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/PurchasableProduct.h"
#include "store/RareSetItemDisplay.h"
#include "store/StoreTab.h"
#include "store/WeaponPackData.h"
#include "store/script_storeMenu.h"
#include "store/script_weaponStats.h"
#include "ui/UIHelpers.h"
#include "ui/script_ImageLoader.h"
#include "weapons/tables/WeaponData.h"

namespace {
// Looked up on each call and null while no manager exists. Without one an item counts as locked
// and not downloaded and gets no purchase button.
script_unlockManager* unlocks() {
    return script_unlockManager::instance();
}
}  // namespace

engine::GameObject* script_weaponMenuItem::CreateMenuItem(BASE_TYPE type, int weaponID, bool displayNewIcon) {
    const std::string_view name = BasePrefabNames[std::size_t(type)];
    engine::GameObject* made = engine::Engine::current().instantiate(name);
    if (!made) {
        engine::Log::error("No menu item template " + std::string(name));
        return nullptr;
    }
    bool first = true;
    for (script_weaponMenuItem* item : made->getComponentsInChildren<script_weaponMenuItem>(true)) {
        // A template can hold several items. The first stands for weaponID, and the later ones
        // share the override index the manager gives for it, or -1 when there is no manager.
        const int index = first ? weaponID : (unlocks() ? unlocks()->GetWeaponOverride(weaponID, true) : -1);
        first = false;
        item->SetupMenuItem(index, type, displayNewIcon);
    }
    return made;
}

void script_weaponMenuItem::SetupMenuItem(int index, BASE_TYPE baseType, bool displayNewIcon) {
    type = baseType;
    weaponIndex = index;
    ID = GetID();
    // The table row can be absent for an index out of range. The display then keeps what it had,
    // and the rest of the setup still runs.
    if (const MenuData* data = GetMenuData()) display.Init(*data);
    SetupButton();
    SetLockedState(unlocks() && unlocks()->IsWeaponUnlocked(weaponIndex), IsItemAvailable());
    UpdateAllStats();
    SetNotificationState(displayNewIcon);
    // Cleared first so that IsRare is false for an item without a badge, even if an earlier setup
    // had found a rare set.
    _specialsData = nullptr;
    if (RareSetItemDisplay* badge = rareSetGroup.get()) {
        const MenuData* data = GetMenuData();
        _specialsData = data ? SpecialsData::Instance().GetByID(data->TabCategory) : nullptr;
        badge->Init(_specialsData);
    }
    if (Hollowfield* root = Hollowfield::Instance(); root && root->strings)
        UIHelpers::TranslateTree(transform(), *root->strings);
}

// The result points into the table's row, so the caller does not own it. PACK items index the
// bundle table, so the same number means a different row there than in the weapon table.
const MenuData* script_weaponMenuItem::GetMenuData() const {
    if (type == BASE_TYPE::PACK) {
        const auto rows = WeaponPackData::Instance().Info();
        if (weaponIndex < 0 || std::size_t(weaponIndex) >= rows.size()) return nullptr;
        return &rows[std::size_t(weaponIndex)]->menuData;
    }
    const WeaponData::Data* row = WeaponData::Instance().Get(weaponIndex);
    return row ? &row->MenuData : nullptr;
}

std::string script_weaponMenuItem::GetID() const {
    if (type == BASE_TYPE::PACK) {
        const auto rows = WeaponPackData::Instance().Info();
        if (weaponIndex < 0 || std::size_t(weaponIndex) >= rows.size()) return {};
        return rows[std::size_t(weaponIndex)]->ID;
    }
    const WeaponData::Data* row = WeaponData::Instance().Get(weaponIndex);
    return row ? row->ID : std::string();
}

// The order of the tests decides the button. An owned weapon gets none, an upgrade is settled
// before the general cases, and a sale outranks missions: a locked mission weapon that is on sale
// gets COIN_UNLOCK_SPECIAL, and FAST_UNLOCK once the sale ends. A premium upgrade stays UPGRADE,
// sale or not.
script_weaponMenuItem::BUTTON_TYPE script_weaponMenuItem::GetButtonType() {
    const script_unlockManager* u = unlocks();
    if (!u || u->IsWeaponUnlocked(weaponIndex)) return BUTTON_TYPE::NONE;
    const bool sale = IsOnSale();
    const bool premium = u->IsWeaponPremium(weaponIndex);
    if (u->IsWeaponAnUpgrade(weaponIndex)) {
        if (premium) return BUTTON_TYPE::UPGRADE;
        return sale ? BUTTON_TYPE::COIN_UNLOCK_SPECIAL : BUTTON_TYPE::COIN_UNLOCK;
    }
    if (premium) return sale ? BUTTON_TYPE::PREMIUM_SPECIAL : BUTTON_TYPE::PREMIUM;
    if (sale) return BUTTON_TYPE::COIN_UNLOCK_SPECIAL;
    return u->IsWeaponUnlockedByMissions(weaponIndex) ? BUTTON_TYPE::FAST_UNLOCK : BUTTON_TYPE::COIN_UNLOCK;
}

bool script_weaponMenuItem::IsOnSale() const {
    const MenuData* data = GetMenuData();
    // The tab category doubles as the key into the specials table. These two categories are turned
    // away before the lookup, so they never count as on sale.
    if (!data || data->TabCategory == "DOG" || data->TabCategory == "WEAPON") return false;
    return SpecialsData::Instance().IsItemOnSale(data->TabCategory);
}

void script_weaponMenuItem::CreateButton(BUTTON_TYPE newType) {
    // Must run before buttonType is overwritten, since the old type tells who made the button.
    // With NONE it is the template's own child and has to survive; otherwise it was instantiated
    // here and is destroyed.
    if (buttonType != BUTTON_TYPE::NONE && button) engine::destroy(button->gameObject());
    button = nullptr;
    buttonType = newType;
    if (newType == BUTTON_TYPE::NONE) {
        engine::Transform* first = transform().child(0);
        button = first ? first->gameObject().getComponent<engine::UIButton>() : nullptr;
        return;
    }
    const std::string_view name = ButtonPrefabNames[std::size_t(newType)];
    engine::GameObject* made = engine::Engine::current().instantiate(name);
    if (!made) {
        engine::Log::error("No purchase button template " + std::string(name));
        return;
    }
    // Keeps the part after the last slash, so "weapon_menu/Buttons/SaleButton" becomes
    // "SaleButton".
    made->setName(std::string(name.substr(name.rfind('/') + 1)));
    engine::GameObject& parent = buttonNode ? *buttonNode : gameObject();
    made->transform().setParent(&parent.transform(), false);
    // The local transform is reset so that the button sits exactly on its node, whatever placement
    // the template carried.
    made->transform().setLocalPosition(engine::Vec3(0.0f));
    made->transform().setLocalScale(engine::Vec3(1.0f));
    made->transform().setLocalRotation(engine::Quat{});
    button = made->getComponent<engine::UIButton>();
    if (Hollowfield* root = Hollowfield::Instance(); root && root->strings)
        UIHelpers::TranslateTree(made->transform(), *root->strings);
}

void script_weaponMenuItem::SetupButton() {
    CreateButton(GetButtonType());
    engine::UIButton* b = button.get();
    if (!b) return;
    b->gameObject().setActive(true);
    b->setControlIsEnabled(true);
    // The template's own child keeps the method it was set up with; the wiring below is for
    // buttons made by CreateButton.
    if (buttonType == BUTTON_TYPE::NONE) return;
    if (auto* product = b->getComponent<PurchasableProduct>()) {
        product->Init(GetID());
    } else if (b->methodToInvoke.empty()) {
        // The method is found by this text, so it must match the name registered in the class's
        // HF_METHODS. A button that already names a method is left alone.
        b->scriptWithMethodToInvoke = this;
        b->methodToInvoke = "FocusOnItem";
    }
}

void script_weaponMenuItem::FocusOnItem() {
    script_storeMenu* store = gameObject().getComponentInParent<script_storeMenu>();
    // The store is searched for among the item's parents, so an item shown outside it, or while
    // the category has no tab, does nothing here.
    if (StoreTab* tab = store ? store->CurrentTab() : nullptr) tab->ResetCarouselToIndex(listItem.get());
}

void script_weaponMenuItem::RefreshButton() {
    // Compares types only, so a button of the right type keeps its object and wiring.
    if (GetButtonType() != buttonType) SetupButton();
}

void script_weaponMenuItem::SetPanelState(bool active) {
    if (panelToggle) panelToggle->SetToggleState(active ? "SELECTED" : "UNSELECTED");
}

void script_weaponMenuItem::UpdateAvailability() {
    SetLockedState(unlocks() && unlocks()->IsWeaponUnlocked(weaponIndex), IsItemAvailable());
}

// The locked group serves two cases: a locked weapon, if the derived item allows that look, and an
// owned weapon not yet downloaded. The picture's alpha follows ownership alone, so an owned weapon
// waiting for its download shows the locked group with the picture at alpha 1.
void script_weaponMenuItem::SetLockedState(bool isUnlocked, bool isAvailable) {
    if (lockedItemGroup)
        lockedItemGroup->setActive((!isUnlocked && DisplayLockedState()) || (isUnlocked && !isAvailable));
    if (unlockedItemGroup) unlockedItemGroup->setActive(isUnlocked && isAvailable);
    if (imageToggleState)
        if (auto* sprite = imageToggleState->getComponent<engine::SpriteRenderer>())
            sprite->color.a = isUnlocked ? 1.0f : lockedWeaponAlpha;
    // Both calls write to the same text in the locked group, so just one of them may run. An owned
    // and downloaded weapon needs neither, as its locked group is hidden.
    if (!isUnlocked)
        UpdateMissionCost();
    else if (!isAvailable)
        UpdateUnAvaibleText();
    // The sale icon needs a weapon that is downloaded, on sale and still locked, so buying it
    // takes the icon away at the next update.
    SetSalesState(isAvailable && IsOnSale() && !isUnlocked);
}

namespace {
engine::SpriteText* missionsText(engine::GameObject* group) {
    if (!group) return nullptr;
    engine::Transform* t = group->transform().find("txt_missionstounlock");
    return t ? t->gameObject().getComponent<engine::SpriteText>() : nullptr;
}
}  // namespace

void script_weaponMenuItem::UpdateMissionCost() {
    engine::SpriteText* text = missionsText(lockedItemGroup.get());
    if (!text) return;
    const bool byMissions = unlocks() && unlocks()->IsWeaponUnlockedByMissions(weaponIndex);
    // A locked weapon that missions do not unlock hides the text, which also clears away a message
    // left from an earlier state.
    text->gameObject().setActive(byMissions);
    Hollowfield* root = Hollowfield::Instance();
    if (byMissions && root && root->strings)
        text->setText(root->strings->TranslateWithParameter("missionstounlock",
                                                            unlocks()->MissionToUnlock(weaponIndex)));
}

void script_weaponMenuItem::UpdateUnAvaibleText() {
    engine::SpriteText* text = missionsText(lockedItemGroup.get());
    if (!text) return;
    // Switched on again because UpdateMissionCost may have hidden this same text.
    text->gameObject().setActive(true);
    text->setText(StringExtensions::Localize("TXT_ITEMNEEDSDOWNLOADING"));
}

void script_weaponMenuItem::SetNotificationState(bool active) {
    // The sale takes precedence, so the new-item mark and the sale icon do not show together.
    if (notificationNode) notificationNode->setActive(active && !IsOnSale());
}

void script_weaponMenuItem::SetSalesState(bool saleOn) {
    if (salesIcon) salesIcon->setActive(saleOn);
}

void script_weaponMenuItem::UpdateAllStats() {
    for (script_weaponStats* stats : gameObject().getComponentsInChildren<script_weaponStats>(true))
        stats->Init(unlocks(), weaponIndex);
}

bool script_weaponMenuItem::IsItemAvailable() const {
    return unlocks() && unlocks()->IsWeaponDownloaded(weaponIndex);
}
