// The mission screen's next-unlock panel: which panel comes soonest, how it is swapped after a
// purchase or a change of the rare set, and the quick purchase of a coin weapon.
#include <gtest/gtest.h>

#include "core/Content.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "engine/ui/SpriteText.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/MissionContent.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/missions/UnlockInfoPanels.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/Money.h"
#include "store/SpecialsData.h"
#include "store/WeaponPackData.h"
#include "ui/Content.h"
#include "weapons/TableFixture.h"
#include "weapons/tables/WeaponData.h"

namespace hftest {
namespace {

using Id = PlayerProfile::CloudId;
using POPUPS = script_popupManager::POPUPS;

// Builds a small world without a scene: five weapons, two rare sets and one pack in tables, the
// managers wired to the app root, and a mission screen made in code. Tests change unlock levels,
// coins and the live set, then ask the panel manager which panel it picks or look at the one on
// display.
class UnlockPanelTest : public TableFixture {
  protected:
    void SetUp() override {
        TableFixture::SetUp();
        // w1 and w2 on the ladder; w3 a coin weapon of the harvest set, w4 its premium one, w5 a
        // coin weapon of another set.
        writeResource(
            "weapon_data",
            table("weapons", weapon("w1", {{"mission_unlock_level", "0"}}) +
                                 weapon("w2", {{"mission_unlock_level", "6"}, {"fast_unlock_cost", "500"}}) +
                                 weapon("w3", {{"tab_category", "harvest_set"},
                                               {"fast_unlock_cost", "400"},
                                               {"fast_unlock_discount_cost", "300"},
                                               {"name_title", "TXT_W3"}}) +
                                 weapon("w4", {{"tab_category", "harvest_set"}, {"is_premium", "true"}}) +
                                 weapon("w5", {{"tab_category", "frost_set"}, {"fast_unlock_cost", "250"}})));
        writeResource(
            "specials_data",
            table("specials",
                  "  <set Enabled=\"true\" id=\"harvest_set\" Icon_prefab_armory=\"icon_harvest\"/>\n"
                  "  <set Enabled=\"true\" id=\"frost_set\" Icon_prefab_armory=\"icon_frost\"/>\n"));
        writeResource("weapon_pack_data", table("packs", element("pack", storeAndMenu(),
                                                                 {{"enabled", "true"},
                                                                  {"id", "harvest_pack"},
                                                                  {"is_premium", "true"},
                                                                  {"token_cost", "0"},
                                                                  {"tab_category", "harvest_set"},
                                                                  {"image_type", "pack_image"}})));
        // The tables have to be written before this restart, since it is what makes the data
        // classes start from the resources above.
        restartOnResources();
        hf::core::registerContent(eng());
        hf::ui::registerContent(eng());
        root = &makeAppRoot(false);
        missions = &engine::GameObject::create("missions").addComponent<script_microgoalManager>();
        unlocks = &engine::GameObject::create("unlocks").addComponent<script_unlockManager>();
        perks = &engine::GameObject::create("perks").addComponent<script_perkManager>();
        dc = &engine::GameObject::create("dc").addComponent<DailyChallengeManager>();
        // The managers are created as separate objects, so the root has to be pointed at each of
        // them before the screen is built and starts looking for them.
        root->microgoalManager = missions;
        root->unlockManager = unlocks;
        root->perkManager = perks;
        root->dailyChallengeManager = dc;
        runFrames(1);

        engine::GameObject& uiRoot = engine::GameObject::create("UIRoot");
        hf::progression::buildMissionScreen(uiRoot);
        screen = uiRoot.transform().find("MissionSets")->gameObject().getComponent<MissionSetMenu>();
        // The screen owns the panel manager; this pointer only borrows it and is valid as long as
        // the screen lives.
        manager = screen->panelManager.get();
        popups = script_popupManager::Instance();
        // Level 3 is the base of all cases: an unlock at a higher level lies ahead, and one at 3
        // or below has been reached.
        setLevel(3);
        setCoins(1000);
    }

    // Changes only the running level. Nothing is checked for unlocks until a test calls
    // CheckWeaponUnlocks.
    void setLevel(int level) { missions->microgoalLevel = level; }
    static void setCoins(int coins) {
        PlayerProfile::SetInt(Id::PERK_TOKENS, coins);
        Money::LoadMoney();
    }
    // The ladder's first step (w1) taken; w2 at level `weaponLevel` next.
    void ladderAt(int weaponLevel) {
        // Indexes follow the weapon numbers, so 1 is w1. The flag and the count are changed
        // together, because the count tells how far the ladder has been climbed.
        unlocks->weaponUnlockData[1].weaponUnlocked = true;
        unlocks->numWeaponsUnlocked = 1;
        unlocks->weaponUnlockData[2].weaponMissionLevels = weaponLevel;
    }
    void ladderDone() {
        // Both ladder weapons are owned and the count is 2, so no weapon step remains ahead at any
        // level.
        for (int i = 1; i <= 2; ++i) unlocks->weaponUnlockData[std::size_t(i)].weaponUnlocked = true;
        unlocks->numWeaponsUnlocked = 2;
    }
    // Names the panel on display, while next() below asks the manager to choose afresh. The two
    // can differ until the swap has been made.
    std::string shown() {
        UnlockInfoPanelManager::UnlockInfoPanel* p = manager->currentPanel.get();
        return p ? std::string(p->typeName()) : "none";
    }
    std::string next() {
        UnlockInfoPanelManager::UnlockInfoPanel* p = manager->GetNextUnlockPanel();
        return p ? std::string(p->typeName()) : "none";
    }
    template <typename P>
    P& panel() {
        // Returns the first panel in list order that is a P, and throws when there is none, so
        // callers can use the reference without a null check.
        for (const auto& p : manager->panels)
            if (auto* t = dynamic_cast<P*>(p.get())) return *t;
        throw std::runtime_error("no such panel");
    }
    // Opens without the bar animation; the two frames let the screen take up its first panel.
    void open() {
        screen->Init(false);
        runFrames(2);
    }
    // The inbox's part: the set goes live, on sale or not.
    void goLive(const std::string& id, bool promo = false) {
        // One object is created on first use and then reused, so a second call changes the id on
        // the same object before announcing it as the active set.
        if (!live) live = &engine::GameObject::create("RareSetData").addComponent<RareSetData>();
        live->SetId = id;
        live->isPromo = promo;
        SpecialsData::Instance().ActiveRareSet(live);
    }

    Hollowfield* root = nullptr;
    script_microgoalManager* missions = nullptr;
    script_unlockManager* unlocks = nullptr;
    script_perkManager* perks = nullptr;
    DailyChallengeManager* dc = nullptr;
    MissionSetMenu* screen = nullptr;
    UnlockInfoPanelManager* manager = nullptr;
    script_popupManager* popups = nullptr;
    RareSetData* live = nullptr;
};

// Each case gives the mission level at which a mode, the ladder weapon and the challenge arrive.
// The lowest level ahead of 3 wins, and equal levels are settled by list order: mode, then weapon,
// then challenge.
TEST_F(UnlockPanelTest, ThePanelThatComesSoonestIsShownAndTiesGoToTheEarlierPanel) {
    struct Case {
        const char* name;
        int mode, weapon, challenge;  // mission levels; -1: nothing ahead
        const char* expected;
    };
    const Case cases[] = {
        {"the ladder weapon at 6 before the mode at 8 and the challenge at 10", 8, 6, 10,
         "UnlockMissionWeapon"},
        {"the mode first", 5, 6, 10, "UnlockMissionInfo"},
        {"the challenge first", 8, 6, 4, "UnlockDailyChallenge"},
        {"a tie of mode and weapon: the mode panel comes first in the list", 6, 6, 10, "UnlockMissionInfo"},
        {"a tie of weapon and challenge: the weapon panel comes first", 8, 6, 6, "UnlockMissionWeapon"},
        {"nothing on the ladder, no coin weapon: the rare-set advertisement", -1, -1, -1, "UpsellRareSet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlocks->modeUnlocks = {0, c.mode == -1 ? 1 : c.mode, 20, 30};
        // At level 3 all of these have been reached, so no mode lies ahead.
        if (c.mode == -1) unlocks->modeUnlocks = {0, 1, 2, 3};
        if (c.weapon == -1)
            ladderDone();
        else
            ladderAt(c.weapon);
        // 0 lies below the current level, so the challenge drops out of the comparison.
        dc->appearAfterMissionSet = c.challenge == -1 ? 0 : c.challenge;
        unlocks->weaponUnlockData[3].weaponUnlocked = c.weapon == -1;  // no coin weapon left then
        // The coin weapon of the other set is owned in every case, so it cannot take the place of
        // an expected panel.
        unlocks->weaponUnlockData[5].weaponUnlocked = true;
        EXPECT_EQ(next(), c.expected);
    }
}

TEST_F(UnlockPanelTest, AfterTheLadderWeaponUnlocksTheModePanelFollows) {
    // The level is 3, with the weapon due at 6, the mode at 8 and the challenge at 10, so w2 comes
    // first and the mode second.
    unlocks->modeUnlocks = {0, 8, 20, 30};
    ladderAt(6);
    dc->appearAfterMissionSet = 10;
    open();
    EXPECT_EQ(shown(), "UnlockMissionWeapon");
    EXPECT_EQ(panel<UnlockMissionWeapon>().data->ID, "w2");
    EXPECT_TRUE(panel<UnlockMissionWeapon>().gameObject().activeSelf());
    // The panel on display is already the soonest, so there is nothing to swap yet.
    EXPECT_FALSE(manager->NewPanelAvaible());

    setLevel(6);
    // Raising the level is not enough on its own; this check marks w2 as unlocked and so removes
    // it from the candidates.
    unlocks->CheckWeaponUnlocks();
    ASSERT_TRUE(unlocks->IsWeaponUnlocked(2));
    EXPECT_TRUE(manager->NewPanelAvaible());
    manager->UpdateUnlocks();
    // The swap takes some frames, and only after it is the old panel switched off and the new one
    // on.
    runFrames(30);
    EXPECT_EQ(shown(), "UnlockMissionInfo");
    EXPECT_TRUE(panel<UnlockMissionInfo>().gameObject().activeSelf());
    EXPECT_FALSE(panel<UnlockMissionWeapon>().gameObject().activeSelf());
    // The panel picked entry 1 of modeUnlocks, the one due at level 8.
    EXPECT_EQ(panel<UnlockMissionInfo>().nextUnlock, 1);
}

TEST_F(UnlockPanelTest, QuickPurchaseBuysAtTheExactBalanceAndRefusesOneCoinLess) {
    // Ladder, modes, challenge and w5 are all cleared out of the way, which leaves w3 as the only
    // thing to buy and the coin panel as the only one that can come up.
    ladderDone();
    unlocks->modeUnlocks = {0, 1, 2, 3};
    dc->appearAfterMissionSet = 0;
    unlocks->weaponUnlockData[5].weaponUnlocked = true;
    struct Case {
        bool sale;
        int balance;
        bool bought;
    };
    // On sale the price is 300 and otherwise 400. Each price is tried at the exact balance, which
    // ends at 0, and one coin below, which must leave 299 or 399 untouched.
    for (const Case c :
         {Case{true, 300, true}, Case{true, 299, false}, Case{false, 400, true}, Case{false, 399, false}}) {
        SCOPED_TRACE(std::string(c.sale ? "on sale" : "full price") + ", " + std::to_string(c.balance));
        // Locks w3 again, since a case before this one may have bought it.
        unlocks->weaponUnlockData[3].weaponUnlocked = false;
        goLive("harvest_set", c.sale);
        setCoins(c.balance);
        open();
        ASSERT_EQ(shown(), "UnlockCoinWeapon");
        UnlockCoinWeapon& coin = panel<UnlockCoinWeapon>();
        EXPECT_EQ(coin.GetCost(), c.sale ? 300 : 400);
        EXPECT_EQ(coin.cost->text(), StringExtensions::FormatCurrency(coin.GetCost()));
        coin.FastUnlockWeapon();
        EXPECT_EQ(unlocks->IsWeaponUnlocked(3), c.bought);
        EXPECT_EQ(Money::GetAmount(), c.bought ? 0 : c.balance);
        // Both outcomes open a popup: the purchase announces the weapon, and the refusal leads to
        // the coin popup.
        EXPECT_EQ(popups->KindOf(popups->GetActivePopup()),
                  c.bought ? POPUPS::WEAPON_UNLOCKED : POPUPS::PERK_TOKENS);
        if (c.bought) {
            auto* shownPopup = dynamic_cast<WeaponUnlockedPopup*>(popups->GetActivePopup());
            ASSERT_NE(shownPopup, nullptr);
            EXPECT_EQ(shownPopup->unlockText->text(), StringExtensions::Localize("TXT_W3"));
        }
        // Once the popup is gone, the panel gives way to what comes next.
        runFrames(5);
        EXPECT_EQ(shown(), "UnlockCoinWeapon") << "not while the popup is up";
        // The panel is swapped only after the popup has gone, so the new panel does not appear
        // behind it.
        popups->DismissTop();
        runFrames(60);
        // After a purchase no coin weapon is left, so the advertisement follows. After a refusal
        // w3 is still for sale and the panel stays.
        EXPECT_EQ(shown(), c.bought ? "UpsellRareSet" : "UnlockCoinWeapon");
        while (popups->GetActivePopup()) popups->DismissTop(), runFrames(30);
    }
}

// w3 belongs to the harvest set and w5 to the frost set, and both are still locked here, so the
// live set alone decides which one is offered.
TEST_F(UnlockPanelTest, ChangingTheRareSetOnTheMissionScreenBringsTheNewSetsWeapon) {
    ladderDone();
    unlocks->modeUnlocks = {0, 1, 2, 3};
    dc->appearAfterMissionSet = 0;
    goLive("harvest_set");
    open();
    ASSERT_EQ(shown(), "UnlockCoinWeapon");
    // The same panel object serves both sets; only its data changes, so this reference remains
    // valid after the switch.
    UnlockCoinWeapon& coin = panel<UnlockCoinWeapon>();
    EXPECT_EQ(coin.data->ID, "w3");

    // The screen is not opened again: announcing the new set has to be enough to refresh the
    // panel.
    goLive("frost_set");
    runFrames(30);
    EXPECT_EQ(shown(), "UnlockCoinWeapon");
    EXPECT_EQ(coin.data->ID, "w5");
    EXPECT_EQ(coin.GetCost(), 250);

    // Away from the mission screen a change leaves the panel as it is.
    root->SetCurrentMenu("PerksMenu");
    goLive("harvest_set");
    runFrames(30);
    EXPECT_EQ(coin.data->ID, "w5");
}

TEST_F(UnlockPanelTest, TheUnlockPopupsFillFromTheirRows) {
    // The popup is fetched by kind and filled directly, without being shown, so only the way it
    // reads its row is tested.
    auto* weaponPopup =
        dynamic_cast<WeaponUnlockedPopup*>(popups->GetPopupOfType(POPUPS::FIRST_WEAPON_UNLOCK));
    ASSERT_NE(weaponPopup, nullptr);
    weaponPopup->m_funnelProgressionOnShow = 0;
    weaponPopup->Populate(3);
    EXPECT_EQ(weaponPopup->unlockText->text(), StringExtensions::Localize("TXT_W3"));

    // The mode popup is put together by hand. Its buttons and hints must be wired before Populate,
    // which switches them on and off.
    engine::GameObject& go = engine::GameObject::create("mode");
    auto& mode = go.addComponent<ModeUnlockPopup>();
    mode.modeName = &engine::createChild(go, "name").addComponent<engine::SpriteText>();
    mode.massacre = &engine::createChild(go, "massacre").addComponent<engine::UIButton>();
    mode.hardcore = &engine::createChild(go, "hardcore").addComponent<engine::UIButton>();
    mode.flashlight = &engine::createChild(go, "flashlight").addComponent<engine::UIButton>();
    mode.textTap = &engine::createChild(go, "tap");
    mode.textPress = &engine::createChild(go, "press");
    mode.textAny = &engine::createChild(go, "any");
    // Mode 2 is the hardcore one, so its button alone may stay visible out of the three.
    mode.Populate(2);
    EXPECT_TRUE(mode.hardcore->gameObject().activeSelf());
    EXPECT_FALSE(mode.massacre->gameObject().activeSelf());
    EXPECT_FALSE(mode.flashlight->gameObject().activeSelf());
    EXPECT_EQ(mode.modeName->text(), StringExtensions::Localize("TXT_HARDCORE"));
    EXPECT_TRUE(mode.textTap->activeSelf()) << "no controller: the touch hint";
    // Without a controller an arbitrary key must not close the popup, which matches the touch hint
    // being shown.
    EXPECT_FALSE(mode.AnyKeyToDismiss());
}

}  // namespace
}  // namespace hftest
