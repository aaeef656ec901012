/*
 * Turns weapon, bundle and dog table rows into entries of a store carousel. Each call first notes
 * the ids already shown, then walks the three tables in turn, creates an object for each row that
 * belongs to the tab and is not yet listed, and collects them with their armoury index. The
 * collected objects are sorted, added behind the existing entries and activated. Repeated calls
 * therefore only add what is new, which relies on setID giving each object its row's id.
 */
#include "store/StoreTabLoaderHelpers.h"

#include <algorithm>

#include "core/app/Managers.h"
#include "engine/ui/SpriteScrollList.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/WeaponPackData.h"
#include "store/script_dogStoreItem.h"
#include "store/script_menuListItem.h"
#include "store/script_weaponMenuItem.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/MenuData.h"
#include "weapons/tables/WeaponData.h"

using Checker = StoreTabLoaderHelpers::ShouldLoadItemChecker;

// Takes its snapshot of ids before anything is created, so rows added by the same load are not
// checked against one another. Items that are inactive at that moment are not counted as listed.
Checker::ShouldLoadItemChecker(std::string type, const engine::SpriteScrollList& list)
    : tabType(std::move(type)) {
    for (script_menuListItem* item : list.gameObject().getComponentsInChildren<script_menuListItem>(false))
        compairItems.push_back(item->ID);
}

// An armoury index of -1 keeps a row out of every tab. An unlocked row can show in two tabs: its
// own category's and the one named by the override. An unlocked weapon of a rare set, for example,
// appears in the set's tab and in "WEAPON".
bool Checker::IsItemInTab(const MenuData& data, bool unlocked, const std::string& overrideString) const {
    if (data.ArmoryIndex == -1) return false;
    return data.TabCategory == tabType || (unlocked && overrideString == tabType);
}

bool Checker::ContainsItem(const std::string& id) const {
    return std::find(compairItems.begin(), compairItems.end(), id) != compairItems.end();
}

namespace {
// The item's first store list item gets the row's id, and the item object is named by it.
void setID(engine::GameObject& made, const std::string& id) {
    // The id is what the next load's checker compares, so without it the same row would be added
    // again.
    if (auto* item = made.getComponentInChildren<script_menuListItem>(true)) item->ID = id;
    made.setName(id);
}
}  // namespace

void StoreTabLoaderHelpers::LoadStoreItemsFromExcel(engine::SpriteScrollList& scrollList,
                                                    const std::string& tabType, bool newIcon) {
    const Checker checker(tabType, scrollList);
    std::vector<StoreItemLoadData> loads;
    const script_unlockManager* unlocks = script_unlockManager::instance();

    const WeaponData& weapons = WeaponData::Instance();
    for (int w = 1; w < weapons.WeaponCount(); ++w) {
        const WeaponData::Data* row = weapons.Get(w);
        if (!row) continue;
        // Without an unlock manager nothing counts as unlocked, so only the rows of the tab's own
        // category are listed.
        const bool unlocked = unlocks && unlocks->IsWeaponUnlocked(w);
        if (!checker.IsItemInTab(row->MenuData, unlocked, "WEAPON") || checker.ContainsItem(row->ID))
            continue;
        if (unlocks && unlocks->IsWeaponAnUpgrade(w)) continue;
        const auto kind = unlocks && unlocks->IsWeaponOverridden(w, true)
                              ? script_weaponMenuItem::BASE_TYPE::DOUBLE_ARMORY
                              : script_weaponMenuItem::BASE_TYPE::SINGLE_ARMORY;
        engine::GameObject* made = script_weaponMenuItem::CreateMenuItem(kind, w, newIcon);
        if (!made) continue;
        loads.push_back({row->MenuData.ArmoryIndex, made});
        setID(*made, row->ID);
    }

    const auto packs = WeaponPackData::Instance().Info();
    for (std::size_t p = 0; p < packs.size(); ++p) {
        const WeaponPackRow& row = *packs[p];
        // Bundles pass unlocked as false, so the override text is never compared and they show
        // only in their own category's tab.
        if (!checker.IsItemInTab(row.menuData, false, "") || checker.ContainsItem(row.ID)) continue;
        engine::GameObject* made =
            script_weaponMenuItem::CreateMenuItem(script_weaponMenuItem::BASE_TYPE::PACK, int(p), newIcon);
        if (!made) continue;
        loads.push_back({row.menuData.ArmoryIndex, made});
        setID(*made, row.ID);
    }

    const DailyChallengeManager* challenges = hf::core::manager<DailyChallengeManager>();
    const bool challengesOpen = challenges && challenges->MissionsUntilDCComplete();
    for (const auto& dog : CompanionData::Instance().Info()) {
        const bool unlocked = unlocks && unlocks->IsDogUnlocked(dog->cloudID);
        if (!checker.IsItemInTab(dog->menuData, unlocked, "DOG") || checker.ContainsItem(dog->ID)) continue;
        // A dog earned through daily challenges is listed only while challengesOpen holds, or once
        // the player has unlocked it.
        if (dog->UnlockData.IsUnlockedbyDC() && !challengesOpen && !unlocked) continue;
        engine::GameObject* made = script_dogStoreItem::CreateMenuItem(*dog);
        if (!made) continue;
        if (auto* item = made->getComponentInChildren<script_dogStoreItem>(true)) {
            item->UpdateStateFromPlayerProfile();
            item->UpdateUIBasedOnState();
            item->StoreState();
        }
        setID(*made, dog->ID);
        loads.push_back({dog->menuData.ArmoryIndex, made});
    }

    // The stable sort keeps equal indices in load order: weapons, then bundles, then dogs. A
    // weapon with index 3, a bundle with 1 and a dog with 3 end up as bundle, weapon, dog.
    std::stable_sort(loads.begin(), loads.end(), [](const StoreItemLoadData& a, const StoreItemLoadData& b) {
        return a.index < b.index;
    });
    for (const StoreItemLoadData& load : loads) {
        if (auto* entry = load.storeItem->getComponent<engine::SpriteListItem>())
            scrollList.AddItem(*entry);
        else
            load.storeItem->transform().setParent(&scrollList.transform(), false);
        // Activating the object also makes it visible to the checker of the next load, which looks
        // at active items only.
        load.storeItem->setActive(true);
    }
    scrollList.RepositionItems();
}
