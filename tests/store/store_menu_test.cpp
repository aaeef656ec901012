// The store screen (the armoury): its tabs and openings, the list items built from the tables,
// coin purchases of weapons, dogs and zombie packs, the unlock-all offer, the weapons tab's
// controller focus and a real-money weapon bought while the store is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/profile/PlayerProfile.h"
#include "engine/Clock.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpriteScrollList.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/LiveOffer.h"
#include "store/Money.h"
#include "store/PurchaseFixture.h"
#include "store/SpecialsData.h"
#include "store/StoreTab.h"
#include "store/WeaponPackData.h"
#include "store/script_allWeaponsStoreItem.h"
#include "store/script_dogStoreItem.h"
#include "store/script_storeMenu.h"
#include "store/script_weaponPackStoreItem.h"
#include "store/script_weaponStoreItem.h"
#include "store/script_zombieStoreItem.h"
#include "weapons/tables/WeaponData.h"

namespace {

using CATEGORY = script_storeMenu::CATEGORY;
using Id = PlayerProfile::CloudId;

// Adds to the purchase fixture what the store tests share: opening a tab, finding list items by
// name, and giving coins.
class StoreMenuTest : public hftest::PurchaseFixture {
  protected:
    // The tab is stored on root before the popup is launched, since the launch call itself takes
    // no tab. The null check is an EXPECT because gtest's ASSERT macros can't be used in a
    // function that returns a value.
    script_storeMenu& openStore(CATEGORY tab) {
        root->SetStoreMenuTab(int(tab));
        auto* menu = dynamic_cast<script_storeMenu*>(popups().LaunchPopup(POPUPS::STORE, true));
        EXPECT_NE(menu, nullptr);
        runFrames(40);  // past the popup's input delay
        return *menu;
    }
    void closeStore() { closeAll(); }
    script_unlockManager& unlocks() { return *script_unlockManager::instance(); }
    // Turns a table id into the index the unlock manager works with. The id has to exist in the
    // weapon table, as the row found is read directly.
    int weapon(const std::string& id) { return WeaponData::Instance().GetByWeaponID(id)->Index; }

    // The ids of the open tab's list items, in list order.
    std::vector<std::string> ids(script_storeMenu& menu) {
        std::vector<std::string> out;
        for (engine::GameObject* item : menu.CurrentTab()->ItemObjects()) out.push_back(item->name());
        return out;
    }
    template <typename T>
    T* item(script_storeMenu& menu, CATEGORY tab, const std::string& name) {
        // The component may sit on the list item itself or on a child of it, so the parent's name
        // is accepted too. When several components share a parent, as with a weapon and its
        // upgrade, the first one in list order is returned; with no match the result is null.
        for (T* i : menu.Tab(tab)->ItemsOf<T>()) {
            if (i->gameObject().name() == name) return i;
            if (engine::Transform* p = i->transform().parent(); p && p->gameObject().name() == name) return i;
        }
        return nullptr;
    }
    // Adds to the balance rather than setting it. The exact balances expected in the tests rely on
    // a fresh profile starting with no coins.
    void give(int coins) { Money::Add(coins, Money::Origin::Unknown, {}, ""); }
};

TEST_F(StoreMenuTest, TheArmouryOpensOnTheRareSetAndAMissingTabOpensWeaponsWhichIsKept) {
    script_storeMenu& menu = openStore(CATEGORY::SPECIAL_WEAPONS);
    EXPECT_EQ(menu.category, CATEGORY::SPECIAL_WEAPONS);
    EXPECT_TRUE(menu.GetCurrentScrollList()->gameObject().activeSelf());
    EXPECT_FALSE(menu.Tab(CATEGORY::WEAPONS)->scrollList->gameObject().activeSelf()) << "one list at a time";
    closeStore();

    script_storeMenu& again = openStore(CATEGORY::ALL_WEAPONS);  // no tab of that kind
    EXPECT_EQ(again.category, CATEGORY::WEAPONS);
    // The fallback is written back to root, so the next opening asks for a tab that exists.
    EXPECT_EQ(root->GetStoreMenuTab(), int(CATEGORY::WEAPONS));
}

TEST_F(StoreMenuTest, TabsWrapBothWaysAndExactlyTheOpenTabButtonIsOff) {
    script_storeMenu& menu = openStore(CATEGORY::SPECIAL_WEAPONS);
    // The wrap checks depend on this tab being the first: one step left from it must reach the
    // last tab, and one step right from there must return.
    ASSERT_EQ(menu.storeTabs.front()->type, CATEGORY::SPECIAL_WEAPONS);
    const CATEGORY last = menu.storeTabs.back()->type;
    menu.TabLeft();
    EXPECT_EQ(menu.category, last);
    menu.TabRight();
    EXPECT_EQ(menu.category, CATEGORY::SPECIAL_WEAPONS);
    menu.TabRight();
    EXPECT_EQ(menu.category, menu.storeTabs[1]->type);

    // Counting finds the case where no button is active, which the check inside the loop alone
    // would let pass. The check inside finds an active button that belongs to another tab.
    int active = 0;
    for (const auto& tab : menu.storeTabs)
        if (tab->tabButton->state() == engine::UIButton::CONTROL_STATE::ACTIVE) {
            ++active;
            EXPECT_EQ(tab->type, menu.category);
        }
    EXPECT_EQ(active, 1);
}

TEST_F(StoreMenuTest, OpeningsAreCountedOnceEachAndARefreshIsNoVisit) {
    // Each round initialises the open menu once more, so a count made in Init would come out above
    // 3.
    for (int i = 0; i < 3; ++i) {
        script_storeMenu& menu = openStore(CATEGORY::WEAPONS);
        menu.Init();  // the refresh after a purchase
        closeStore();
    }
    EXPECT_EQ(PlayerProfile::GetInt(Id::STORE_VISITED), 3);
    // The count has to come back from the stored profile and carry on from there, 3 to 4, rather
    // than start again.
    restart();
    EXPECT_EQ(PlayerProfile::GetInt(Id::STORE_VISITED), 3);
    openStore(CATEGORY::WEAPONS);
    EXPECT_EQ(PlayerProfile::GetInt(Id::STORE_VISITED), 4);
}

TEST_F(StoreMenuTest, TheWeaponsTabListsTheTablesInArmouryOrderStably) {
    script_storeMenu& menu = openStore(CATEGORY::WEAPONS);
    const std::vector<std::string> shown = ids(menu);
    const std::vector<std::string> start = {"AllWeapons", "AllWeaponsPremium", "pistol", "shotgun",
                                            "smg",        "promo_weapon_pack", "magnum", "heavy_bundle"};
    // Stops here if the list is too short, because the range built below would otherwise run past
    // its end.
    ASSERT_GE(shown.size(), start.size());
    // smg and the promo bundle share an armoury index: weapons come before bundles as loaded.
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + std::ptrdiff_t(start.size())), start);
    // An upgrade has no item of its own: its base weapon's item holds both.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "magnum_v2"), 0);
    // Position 6 is the magnum in the expected start of the list, counting from 0 at "AllWeapons".
    // The order check above is what makes this index meaningful.
    auto* magnum = menu.CurrentTab()->ItemObjects()[6];
    EXPECT_EQ(magnum->getComponentsInChildren<script_weaponStoreItem>(true).size(), 2u);
    // A rare-set weapon is not in the weapons tab until it is owned; then it comes last.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "hunting_rifle"), 0);
    // The store is closed and opened again so that the list is built with the new unlock state.
    closeStore();
    unlocks().UnlockPremiumWeapon(weapon("hunting_rifle"));
    script_storeMenu& again = openStore(CATEGORY::WEAPONS);
    EXPECT_EQ(ids(again).back(), "hunting_rifle");
}

TEST_F(StoreMenuTest, ADailyChallengeDogIsListedOnlyOnceOwnedBeforeChallengesOpen) {
    script_storeMenu& menu = openStore(CATEGORY::DOGS);
    std::vector<std::string> dogs = ids(menu);
    EXPECT_EQ(std::count(dogs.begin(), dogs.end(), "mastiff"), 0) << "challenges have not opened";
    EXPECT_EQ(dogs.front(), "shepherd");
    closeStore();
    // Ownership alone has to bring the dog into the list; nothing here opens the challenges.
    unlocks().UnlockDog("mastiff");
    script_storeMenu& again = openStore(CATEGORY::DOGS);
    dogs = ids(again);
    EXPECT_EQ(std::count(dogs.begin(), dogs.end(), "mastiff"), 1);
}

TEST_F(StoreMenuTest, TheButtonOfAWeaponFollowsItsUnlockState) {
    script_storeMenu& menu = openStore(CATEGORY::WEAPONS);
    auto* shotgun = item<script_weaponStoreItem>(menu, CATEGORY::WEAPONS, "shotgun");
    ASSERT_NE(shotgun, nullptr);
    using B = script_weaponMenuItem::BUTTON_TYPE;
    // The four flags are what the button depends on, and "what" names the case in a failure
    // message.
    struct Case {
        const char* what;
        bool unlocked, upgrade, premium, byMissions;
        B expected;
    };
    // The cases show which state wins. Ownership beats everything else. Being an upgrade comes
    // next, so a locked upgrade with mission levels still gets COIN_UNLOCK and not FAST_UNLOCK.
    // Premium then beats missions, and a weapon with none of these is sold for coins.
    const Case cases[] = {
        {"owned", true, false, true, true, B::NONE},
        {"locked upgrade", false, true, false, true, B::COIN_UNLOCK},
        {"locked premium upgrade", false, true, true, false, B::UPGRADE},
        {"locked premium", false, false, true, true, B::PREMIUM},
        {"locked mission weapon", false, false, false, true, B::FAST_UNLOCK},
        {"locked coin weapon", false, false, false, false, B::COIN_UNLOCK},
    };
    // This is a reference into the live unlock data, so each change below is seen by GetButtonType
    // at once. The copy taken next puts the real state back after the loop.
    auto& entry = unlocks().weaponUnlockData[std::size_t(shotgun->weaponIndex)];
    const auto saved = entry;
    for (const Case& c : cases) {
        entry.weaponUnlocked = c.unlocked;
        // -1 stands for "none" here: no weapon that this one upgrades, and further down no mission
        // levels.
        entry.weaponOverrides = c.upgrade ? 1 : -1;
        entry.isPremium = c.premium;
        entry.weaponMissionLevels = c.byMissions ? 2 : -1;
        EXPECT_EQ(shotgun->GetButtonType(), c.expected) << c.what;
    }
    entry = saved;
}

TEST_F(StoreMenuTest, ACoinWeaponBoughtIsOwnedOnceAndTheStoreComesBackToIt) {
    give(3000);
    script_storeMenu& menu = openStore(CATEGORY::WEAPONS);
    auto* shotgun = item<script_weaponStoreItem>(menu, CATEGORY::WEAPONS, "shotgun");
    ASSERT_NE(shotgun, nullptr);
    // The shotgun is a mission weapon, so its coin purchase goes through the fast unlock button.
    ASSERT_EQ(shotgun->GetActiveButtonType(), script_weaponMenuItem::BUTTON_TYPE::FAST_UNLOCK);
    ASSERT_TRUE(engine::ui::tap(*shotgun->GetActiveButton()));
    runFrames(5);
    EXPECT_TRUE(unlocks().IsWeaponUnlocked(weapon("shotgun")));
    // The shotgun costs 2,500: 3,000 less 2,500 leaves 500.
    EXPECT_EQ(Money::GetAmount(), 500);
    EXPECT_EQ(shotgun->GetActiveButtonType(), script_weaponMenuItem::BUTTON_TYPE::NONE);
    EXPECT_EQ(menu.category, CATEGORY::WEAPONS);
    EXPECT_EQ(menu.GetCurrentIndex(), shotgun->listItem->Index()) << "the store shows the weapon bought";
    // The request to jump to the last purchase is cleared once it has been carried out; left set,
    // it could move the list again later.
    EXPECT_FALSE(menu.goToLastPurchase);
}

TEST_F(StoreMenuTest, ACoinDogBoughtIsEquippedAndPressingItAgainChargesNothing) {
    give(3500);
    script_storeMenu& menu = openStore(CATEGORY::DOGS);
    auto* shepherd = item<script_dogStoreItem>(menu, CATEGORY::DOGS, "shepherd");
    auto* malinois = item<script_dogStoreItem>(menu, CATEGORY::DOGS, "belgianmalinois");
    ASSERT_TRUE(shepherd && malinois);
    // Exactly one of the two dogs is equipped before and after the purchase, so buying one must
    // also move the other from EQUIPPED to OWNED.
    EXPECT_EQ(shepherd->GetState(), script_dogStoreItem::DOGPACK_STATE::EQUIPPED) << "a fresh profile's dog";
    ASSERT_TRUE(engine::ui::tap(*malinois->GetActiveButton()));
    runFrames(5);
    EXPECT_EQ(malinois->GetState(), script_dogStoreItem::DOGPACK_STATE::EQUIPPED);
    EXPECT_EQ(shepherd->GetState(), script_dogStoreItem::DOGPACK_STATE::OWNED);
    EXPECT_EQ(PlayerProfile::GetInt(Id::DOG_PACK_CURRENT), 1);
    // The dog costs 3,000 of the 3,500 coins. The 500 left are too few for the doberman further
    // down, which the last part of the test needs.
    EXPECT_EQ(Money::GetAmount(), 500);
    // Calls the handler directly, as the dog is already equipped and the point is what a further
    // press does to the balance.
    malinois->OnSelectPressed();
    EXPECT_EQ(Money::GetAmount(), 500);

    // Too few coins for the next dog: the no-coins popup, nothing charged or owned.
    auto* doberman = item<script_dogStoreItem>(menu, CATEGORY::DOGS, "doberman");
    doberman->OnSelectPressed();
    EXPECT_EQ(top(), POPUPS::PERK_TOKENS);
    EXPECT_EQ(doberman->GetState(), script_dogStoreItem::DOGPACK_STATE::NOT_OWNED);
    EXPECT_EQ(Money::GetAmount(), 500);
}

TEST_F(StoreMenuTest, AZombiePackBoughtIsEquippedForTheRunsAndNeverChargedTwice) {
    give(7000);
    script_storeMenu& menu = openStore(CATEGORY::ZOMBIES);
    auto* football = item<script_zombieStoreItem>(menu, CATEGORY::ZOMBIES, "ZombiePack_Football");
    auto* standard = item<script_zombieStoreItem>(menu, CATEGORY::ZOMBIES, "ZombiePack_Default");
    ASSERT_TRUE(football && standard);
    // The standard pack starts equipped without a purchase, so the change to OWNED below is caused
    // by buying the other pack.
    EXPECT_EQ(standard->GetState(), script_zombieStoreItem::ZP_STATE::EQUIPPED);
    ASSERT_TRUE(engine::ui::tap(*football->GetActiveButton()));
    runFrames(3);
    EXPECT_EQ(football->GetState(), script_zombieStoreItem::ZP_STATE::EQUIPPED);
    EXPECT_EQ(standard->GetState(), script_zombieStoreItem::ZP_STATE::OWNED);
    EXPECT_EQ(root->GetZombiePack(), "Football");
    // The pack costs 6,000 of the 7,000 coins.
    EXPECT_EQ(Money::GetAmount(), 1000);
    // Repeats the callback of a confirmed purchase. The item has to check ownership itself, since
    // the confirmation alone would charge another time.
    football->PurchaseCallback(true);
    EXPECT_EQ(Money::GetAmount(), 1000) << "an owned pack is not paid again";

    // The packs placed with the screen join the list once, however often the tab opens.
    closeStore();
    script_storeMenu& again = openStore(CATEGORY::ZOMBIES);
    EXPECT_EQ(again.GetCurrentScrollList()->Count(), 3);
    // The pointer was taken before the store was closed, so the pack's item has to outlive a close
    // and a new opening.
    EXPECT_EQ(football->GetState(), script_zombieStoreItem::ZP_STATE::EQUIPPED);
}

TEST_F(StoreMenuTest, DogAndZombiePacksReadTheirStoredStateAlikeAndTheDefaultPackIsAlwaysOwned) {
    // The dogs are looked up first and used after the store has moved on to another tab. Both
    // kinds of item are then compared side by side against the same stored values.
    script_storeMenu& dogsTab = openStore(CATEGORY::DOGS);
    auto* shepherd = item<script_dogStoreItem>(dogsTab, CATEGORY::DOGS, "shepherd");
    auto* malinois = item<script_dogStoreItem>(dogsTab, CATEGORY::DOGS, "belgianmalinois");
    closeStore();
    script_storeMenu& zombiesTab = openStore(CATEGORY::ZOMBIES);
    auto* standard = item<script_zombieStoreItem>(zombiesTab, CATEGORY::ZOMBIES, "ZombiePack_Default");
    auto* football = item<script_zombieStoreItem>(zombiesTab, CATEGORY::ZOMBIES, "ZombiePack_Football");
    ASSERT_TRUE(shepherd && malinois && standard && football);
    // Stored value, then the state of a default pack and of another (0 not owned, 1 owned, 2 equipped).
    const struct {
        int stored, defaultPack, otherPack;
    } cases[] = {{-1, 1, 0}, {0, 1, 0}, {1, 1, 1}, {2, 2, 2}, {3, 1, 0}};
    // Values outside 0 to 2 are read like 0. Stored -1 and 3 both give 1 for a default pack, which
    // can't drop below owned, and 0 for another pack. Stored 2 gives equipped for both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        PlayerProfile::SetInt(Id::DOG_PACK_DEFAULT, c.stored);
        PlayerProfile::SetInt(Id::DOG_PACK_BELGIANMALINOIS, c.stored);
        PlayerProfile::SetInt(Id::ZOMBIE_PACK_DEFAULT, c.stored);
        PlayerProfile::SetInt(Id::ZOMBIE_PACK_FOOTBALL, c.stored);
        // The profile is written behind the items' backs, so they have to be told to read it again
        // before their states are compared.
        for (auto* dog : {shepherd, malinois}) dog->UpdateStateFromPlayerProfile();
        for (auto* pack : {standard, football}) pack->UpdateStateFromPlayerProfile();
        EXPECT_EQ(int(shepherd->GetState()), c.defaultPack);
        EXPECT_EQ(int(malinois->GetState()), c.otherPack);
        EXPECT_EQ(int(standard->GetState()), c.defaultPack);
        EXPECT_EQ(int(football->GetState()), c.otherPack);
    }
}

TEST_F(StoreMenuTest, UnlockAllAtTheExactCostLeavesNothingAndPremiumWeaponsLocked) {
    script_storeMenu& menu = openStore(CATEGORY::WEAPONS);
    auto offers = menu.Tab(CATEGORY::WEAPONS)->ItemsOf<script_allWeaponsStoreItem>();
    ASSERT_EQ(offers.size(), 2u);
    // The coin offer comes first and the premium one second; the assertion below makes sure the
    // right one is used.
    script_allWeaponsStoreItem& coins = *offers[0];
    ASSERT_FALSE(coins.premiumWeapons);
    // The price is taken before and after one weapon is bought, so the test checks the difference
    // and doesn't depend on the prices in the table.
    const int full = coins.CalculateCost();
    unlocks().WeaponBought(weapon("shotgun"), script_unlockManager::WeaponUnlockSource::Purchase_Unlock);
    const int cost = coins.CalculateCost();
    EXPECT_EQ(cost, full - unlocks().GetWeaponCost(weapon("shotgun"), false)) << "owned weapons come off";
    // Giving exactly the price tests the boundary: a balance equal to the cost must be enough, and
    // it must end at 0.
    give(cost);
    engine::POINTER_INFO tap;
    // The tap is built by hand and handed to the item's own input handler.
    tap.evt = engine::POINTER_INFO::INPUT_EVENT::TAP;
    coins.OnInput(tap);
    EXPECT_EQ(Money::GetAmount(), 0);
    EXPECT_TRUE(unlocks().AllCoinWeaponsUnlocked());
    EXPECT_FALSE(unlocks().IsWeaponUnlocked(weapon("grenade_launcher")));
    EXPECT_FALSE(coins.container->List()) << "the offer leaves the list";

    // With a price below what is owned the offer costs nothing rather than paying out.
    coins.tokenCost = 100;
    // All coin weapons are owned by now, so taking their prices off 100 would give a negative
    // number. The cost is held at 0.
    EXPECT_EQ(coins.CalculateCost(), 0);
}

TEST_F(StoreMenuTest, ACoinBundleStaysOnOfferWhileAWeaponIsLockedAndNeverCostsBelowNothing) {
    script_storeMenu& menu = openStore(CATEGORY::WEAPONS);
    auto* heavy = item<script_weaponPackStoreItem>(menu, CATEGORY::WEAPONS, "heavy_bundle");
    ASSERT_NE(heavy, nullptr);
    // With none of its weapons owned the bundle has its full price. Each owned weapon then takes
    // its own price off.
    EXPECT_EQ(heavy->CoinPrice(), 9000);
    unlocks().WeaponBought(weapon("minigun"), script_unlockManager::WeaponUnlockSource::Purchase_Unlock);
    unlocks().WeaponBought(weapon("chainsaw"), script_unlockManager::WeaponUnlockSource::Purchase_Unlock);
    EXPECT_TRUE(heavy->IsCoinPackValid());
    // The plain sum is 9,000 - 18,000 = -9,000, which is held at 0. The bundle stays valid at that
    // price because the flamethrower is still locked.
    EXPECT_EQ(heavy->CoinPrice(), 0) << "9,000 less 8,000 and 10,000";
    // This was the last locked weapon in the bundle, so nothing is left to sell.
    unlocks().WeaponBought(weapon("flamethrower"), script_unlockManager::WeaponUnlockSource::Purchase_Unlock);
    EXPECT_FALSE(heavy->IsCoinPackValid());
    closeStore();
    // Validity is checked while the list is built, so a new opening is needed for the bundle to
    // disappear.
    script_storeMenu& again = openStore(CATEGORY::WEAPONS);
    const std::vector<std::string> shown = ids(again);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "heavy_bundle"), 0);
}

TEST_F(StoreMenuTest, APremiumWeaponBoughtWithTheStoreOpenIsUnlockedAndShown) {
    script_storeMenu& menu = openStore(CATEGORY::WEAPONS);
    auto* launcher = item<script_weaponStoreItem>(menu, CATEGORY::WEAPONS, "grenade_launcher");
    ASSERT_NE(launcher, nullptr);
    ASSERT_EQ(launcher->GetActiveButtonType(), script_weaponMenuItem::BUTTON_TYPE::PREMIUM);
    ASSERT_TRUE(engine::ui::tap(*launcher->GetActiveButton()));
    // A real-money purchase doesn't finish within the tap. The test waits until the manager has
    // recorded an outcome, and stops with a failure if the limit runs out first.
    ASSERT_TRUE(runUntil([&] { return !manager->outcomes.empty(); }, 60));
    runFrames(5);
    // Just the start of the result is compared, so any detail after "bought" may vary.
    EXPECT_EQ(last().result.rfind("bought", 0), 0u) << last().result;
    EXPECT_TRUE(unlocks().IsWeaponUnlocked(weapon("grenade_launcher")));
    EXPECT_EQ(launcher->GetActiveButtonType(), script_weaponMenuItem::BUTTON_TYPE::NONE);
    EXPECT_EQ(menu.category, CATEGORY::WEAPONS);
    // As after a coin purchase, the list has to end up on the weapon bought.
    EXPECT_EQ(menu.GetCurrentIndex(), launcher->listItem->Index());
}

TEST_F(StoreMenuTest, TheRareSetTabFollowsTheActiveSetAndASaleShowsOnItsWeapons) {
    script_storeMenu& menu = openStore(CATEGORY::SPECIAL_WEAPONS);
    std::vector<std::string> shown = ids(menu);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "CarrotPanel(Clone)") << "the carrot panel ends the list";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "hunting_rifle"), 1);

    // The active set is described by a component on an object with a fixed name, built here by
    // hand in place of one from a live offer.
    auto& set = engine::GameObject::create(RareSetData::kObjectName).addComponent<RareSetData>();
    set.SetId = "frost_set";
    set.isPromo = true;
    // One hour ahead in milliseconds, 3,600,000, so the set can't expire while the test runs.
    set.expiryMillis = engine::Clock::utcMillis() + 3600 * 1000;
    SpecialsData::Instance().ActiveRareSet(&set);
    // The open tab takes over the new set in the frames that follow, so the list is read after
    // these and not straight after the call.
    runFrames(2);
    shown = ids(menu);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "frost_rifle"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "hunting_rifle"), 0);
    auto* rifle = item<script_weaponStoreItem>(menu, CATEGORY::SPECIAL_WEAPONS, "frost_rifle");
    ASSERT_NE(rifle, nullptr);
    EXPECT_TRUE(rifle->IsOnSale());
    EXPECT_EQ(rifle->GetButtonType(), script_weaponMenuItem::BUTTON_TYPE::PREMIUM_SPECIAL);

    // The same set again changes only the promotion flag: the list is not rebuilt.
    const std::size_t before = menu.GetCurrentScrollList()->Count();
    SpecialsData::Instance().ActiveRareSet(&set);
    runFrames(2);
    EXPECT_EQ(std::size_t(menu.GetCurrentScrollList()->Count()), before);
    // An equal count alone could hide a rebuild with the same number of items. Finding the same
    // object again shows that the items were kept.
    EXPECT_EQ(item<script_weaponStoreItem>(menu, CATEGORY::SPECIAL_WEAPONS, "frost_rifle"), rifle);
}

// Weapons-tab focus over positions 2 * item + (0 first button, 1 second button).
class WeaponsFocusTest : public hftest::EngineFixture {
  protected:
    // Builds a bare weapons tab with a hand-made list, without the store screen or the tables. By
    // the position rule above, its buttons are at 0, then 2 and 3, then 4 and 5, then 6; the
    // singles have no second button, so 1 and 7 don't exist.
    void SetUp() override {
        EngineFixture::SetUp();
        auto& go = engine::GameObject::create("tab");
        list = &engine::createChild(go, "list").addComponent<engine::SpriteScrollList>();
        tab = &go.addComponent<StoreTabWeapons>();
        tab->scrollList = list;
        // A single, a pair whose first weapon is locked, a pair whose first is owned, a single.
        add({false});
        add({false, false});
        add({true, false});
        add({false});
        runFrames(1);
    }
    // Adds one list item with a weapon button per element, so one value makes a single and two
    // make a pair. A true value marks that weapon as owned.
    void add(std::vector<bool> owned) {
        // The count is read before the item is added, so the names start at "item0" and match the
        // list index.
        auto& item = engine::createChild(list->gameObject(), "item" + std::to_string(list->Count()));
        auto& entry = item.addComponent<engine::SpriteListItem>();
        for (std::size_t i = 0; i < owned.size(); ++i)
            engine::createChild(item, "half" + std::to_string(i))
                .addComponent<script_weaponStoreItem>()
                .isUnlocked = owned[i];
        // The buttons are attached before the item joins the list, so the list receives it
        // complete.
        list->AddItem(entry);
    }
    engine::SpriteScrollList* list = nullptr;
    StoreTabWeapons* tab = nullptr;
};

TEST_F(WeaponsFocusTest, FocusMovesOverSelectableButtonsAndWrapsAtBothEnds) {
    // index and primary are the focus before the move, toIndex and toPrimary the focus expected
    // after it.
    struct Case {
        int index;
        bool primary, forwards, primaryOnly;
        int toIndex;
        bool toPrimary;
    };
    // Forwards from item 1's second button, position 3: position 4 is owned and skipped, so the
    // focus lands on 5, item 2's second button. Backwards from 5 the same skip leads to 3.
    // Forwards from 6 there is no 7, so it wraps to 0, and backwards from 0 it reaches 6.
    const Case cases[] = {
        {3, true, true, false, 0, true},    // from the last item to the first
        {1, true, true, false, 1, false},   // to the pair's second button
        {1, false, true, false, 2, false},  // an owned first weapon is skipped
        {1, true, true, true, 2, true},     // primary only: second buttons are skipped, owned firsts are not
        {2, false, true, false, 3, true},
        {0, true, false, false, 3, true},  // from the first item back to the last
        {2, false, false, false, 1, false},
        {1, true, false, false, 0, true},
    };
    for (const Case& c : cases) {
        // The call changes both values in place, so it works on copies and the case keeps its
        // start values for the messages.
        int index = c.index;
        bool primary = c.primary;
        EXPECT_TRUE(tab->GetNextWeaponIndex(index, primary, c.forwards, false, c.primaryOnly));
        EXPECT_EQ(index, c.toIndex) << c.index << (c.primary ? " first" : " second")
                                    << (c.forwards ? " >" : " <");
        EXPECT_EQ(primary, c.toPrimary)
            << c.index << (c.primary ? " first" : " second") << (c.forwards ? " >" : " <");
    }
}

TEST_F(WeaponsFocusTest, AnEmptyListKeepsTheFocusWhereItIs) {
    list->ClearList(true);
    // Neither value is what a reset would leave, index 0 and the first button, so a method that
    // resets the focus before finding the list empty would be noticed.
    int index = 2;
    bool primary = false;
    EXPECT_FALSE(tab->GetNextWeaponIndex(index, primary, true, false, false));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(primary);
}

}  // namespace
