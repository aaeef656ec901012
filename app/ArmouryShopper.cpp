/*
 * Chooses one purchase the wallet can bear and makes it through the menus, tapping buttons and
 * stepping frames in between. The choice is made from the unlock tables alone and changes nothing;
 * the visit then opens the store, looks up the item's button and judges the purchase by asking the
 * unlock manager, not by the tap. Waiting goes through stepUntil, which gives up after
 * kWaitFrames.
 */
#include "app/ArmouryShopper.h"

#include "app/RunStory.h"
#include "engine/Engine.h"
#include "engine/ui/Driver.h"
#include "engine/ui/UIButton.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/Money.h"
#include "store/StoreTab.h"
#include "store/script_dogStoreItem.h"
#include "store/script_menuListItem.h"
#include "store/script_storeMenu.h"
#include "ui/Driver.h"
#include "ui/popups/script_popupManager.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

namespace hf::app {
namespace {

using CATEGORY = script_storeMenu::CATEGORY;

// Coins kept back for the perks and skips a run may want.
constexpr int kReserve = 1000;
constexpr int kWaitFrames = 240;

struct Want {
    CATEGORY tab = CATEGORY::WEAPONS;
    std::string id;
    int price = 0;
};

// A weapon that is premium, an upgrade or still too dear does not end the search; it falls through
// to the dogs.
std::optional<Want> wanted() {
    const script_unlockManager* unlocks = script_unlockManager::instance();
    if (!unlocks) return std::nullopt;
    const int wallet = Money::GetAmount();
    const int w = unlocks->GetNextLockedWeapon();
    if (w > 0 && !unlocks->IsWeaponPremium(w) && !unlocks->IsWeaponAnUpgrade(w)) {
        const int price = unlocks->GetWeaponCost(w, false);
        // The reserve must be left over after paying: a weapon at 2,500 needs a wallet of at least
        // 3,500.
        if (const WeaponData::Data* row = WeaponData::Instance().Get(w); row && wallet >= price + kReserve)
            return Want{CATEGORY::WEAPONS, row->ID, price};
    }
    const CompanionData& dogs = CompanionData::Instance();
    // One unlocked dog besides the default pack is enough to stop here, so only a first dog is
    // ever chosen.
    for (const auto& dog : dogs.Info())
        if (dog->cloudID != "DOG_PACK_DEFAULT" && unlocks->IsDogUnlocked(dog->cloudID)) return std::nullopt;
    for (const auto& dog : dogs.Info()) {
        if (dog->cloudID == "DOG_PACK_DEFAULT" || dog->UnlockData.IsPremium ||
            dog->UnlockData.IsUnlockedbyDC() || dog->menuData.TabCategory != "DOG" ||
            dog->menuData.ArmoryIndex < 0)
            continue;
        if (wallet >= dog->UnlockData.FastUnlockCost + kReserve)
            return Want{CATEGORY::DOGS, dog->ID, dog->UnlockData.FastUnlockCost};
        break;  // the cheapest first: a dearer one waits too
    }
    return std::nullopt;
}

bool stepUntil(engine::Engine& eng, const std::function<bool()>& done) {
    for (int i = 0; i < kWaitFrames; ++i) {
        if (done()) return true;
        eng.step();
    }
    // Asked once more after the last frame, so a change made by that frame still counts.
    return done();
}

// Null stands for a missing tab as well as a missing item; the caller tells either as a purchase
// that could not be made.
engine::UIButton* buttonOf(script_storeMenu& store, const Want& want) {
    StoreTab* tab = store.Tab(want.tab);
    if (!tab) return nullptr;
    for (script_menuListItem* item : tab->ItemsOf<script_menuListItem>())
        if (item->ID == want.id) return item->GetActiveButton();
    return nullptr;
}

// Weapons are asked about by their ID, dogs by the cloudID of their row, since a Want carries only
// the row's ID.
bool owned(const Want& want) {
    const script_unlockManager* unlocks = script_unlockManager::instance();
    if (!unlocks) return false;
    if (want.tab == CATEGORY::WEAPONS) return unlocks->IsWeaponUnlocked(want.id);
    const CompanionRow* row = CompanionData::Instance().GetByID(want.id);
    return row && unlocks->IsDogUnlocked(row->cloudID);
}

}  // namespace

void ShopInArmoury(engine::Engine& eng, std::ostream& out) {
    const std::optional<Want> want = wanted();
    if (!want) return;
    script_popupManager* popups = script_popupManager::Find();
    if (!popups || !::ui::tap(eng, "PerksCanvas/ArmoryButton")) {
        out << "  armoury: the perks screen's armoury button could not be pressed\n";
        return;
    }
    script_storeMenu* store = nullptr;
    stepUntil(eng, [&] {
        // Looked up anew at each check, because the active popup changes while the store opens;
        // the cast gives null for another popup.
        store = dynamic_cast<script_storeMenu*>(popups->GetActivePopup());
        return store && store->Ready();
    });
    if (!store || !store->Ready()) {
        out << "  armoury: the store did not open\n";
        return;
    }
    // Taken before the tap, so the amount told is what left the wallet and not the price expected.
    const int before = Money::GetAmount();
    if (StoreTab* tab = store->Tab(want->tab); tab && tab->tabButton) engine::ui::tap(*tab->tabButton);
    eng.step();
    engine::UIButton* buy = buttonOf(*store, *want);
    if (buy && engine::ui::tap(*buy)) stepUntil(eng, [&] { return owned(*want); });
    if (owned(*want))
        out << "  armoury: bought " << want->id << " for " << grouped(before - Money::GetAmount())
            << " coins\n";
    else
        out << "  armoury: " << want->id << " could not be bought\n";
    // Out through the store's back button, as a player leaves it.
    if (store->backButton) {
        // The store has to be the active popup again before its back button is tapped. The wait's
        // result is not used: the tap follows a time-out too.
        stepUntil(eng, [&] { return popups->GetActivePopup() == store && store->Ready(); });
        engine::ui::tap(*store->backButton);
    }
    stepUntil(eng, [&] { return popups->GetActivePopup() != store; });
}

}  // namespace hf::app
