// The hardcore loadout screen: usable slots, choosing and giving back weapons, the stored choice
// (the first weapon row included), a choice superseded by its upgrade, and the run's crates.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/Content.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "progression/modes/ModeSelectContent.h"
#include "progression/modes/script_hardcoreMenu.h"
#include "run/RunFixture.h"
#include "run/script_bonusPool.h"
#include "ui/Content.h"
#include "ui/script_menuTransition.h"
#include "weapons/tables/WeaponData.h"

namespace {

using engine::GameObject;
using LocalId = PlayerProfile::LocalId;
using POPUPS = script_popupManager::POPUPS;

// Drives the hardcore loadout screen over a run fixture that has the core and UI content
// registered. A test first sets which weapons are owned and what the profile holds, then calls
// screen(), which builds the menu once and runs Init on every call. After that it acts through
// tap(), slot() and Play, and reads the result from the slots, the carousel or the stored profile
// values. The item, slot and carousel helpers use the menu pointer, so they need screen() to have
// run. Two numberings meet here: carousel items go by table row, while slots and stored values
// hold the row minus one.
class HardcoreLoadoutTest : public hftest::RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        hf::core::registerContent(eng());
        hf::ui::registerContent(eng());
    }

    script_unlockManager& unlocks() { return *root->unlockManager; }

    // Exactly these table rows are owned.
    void own(std::initializer_list<int> rows) {
        // Ownership is cleared first so that nothing from the set-up counts. Row 0 is then owned
        // as well as the listed rows, but it gives no choice of its own: own({1, 2}) leads to two
        // usable slots, not three.
        for (auto& w : unlocks().weaponUnlockData) w.weaponUnlocked = false;
        unlocks().weaponUnlockData[0].weaponUnlocked = true;
        for (int r : rows) unlocks().weaponUnlockData[std::size_t(r)].weaponUnlocked = true;
    }
    // Both ends are included, so a last row of 5 owns rows 0 to 5 and leaves five weapons to
    // choose from.
    static void ownRange(HardcoreLoadoutTest& t, int last) {
        for (auto& w : t.unlocks().weaponUnlockData) w.weaponUnlocked = false;
        for (int r = 0; r <= last; ++r) t.unlocks().weaponUnlockData[std::size_t(r)].weaponUnlocked = true;
    }

    // Writes straight to the profile, without the screen's checks, so a test can plant values in
    // any order. An empty optional leaves that slot's key unwritten but still uses up the slot
    // number. Call it before screen(), whose Init restores the choice.
    static void store(std::initializer_list<std::optional<int>> values) {
        int slot = 0;
        for (const auto& v : values) {
            if (v) PlayerProfile::SetLocalInt(LocalId::WEAPON_SELECTION, slot, *v);
            ++slot;
        }
    }
    static std::vector<int> stored() {
        std::vector<int> out;
        for (int slot = 0; slot < 3; ++slot)
            out.push_back(PlayerProfile::GetLocalInt(LocalId::WEAPON_SELECTION, slot));
        return out;
    }

    // The screen as the front end builds it, shown once.
    script_hardcoreMenu& screen() {
        // The build happens on the first call only. A later call runs Init again on the same menu,
        // which is how tests reopen the screen after changing what is owned; references to the
        // menu stay good.
        if (!menu) {
            GameObject& menus = GameObject::create("Menus");
            switcher = &menus.addComponent<script_menuTransition>();
            GameObject& panel = engine::createChild(menus, "HardcoreMenu");
            // The panel stays inactive while it is filled, so it is activated with its parts
            // already in place.
            panel.setActive(false);
            hf::progression::buildHardcoreScreen(panel, *switcher);
            panel.setActive(true);
            menu = panel.getComponent<script_hardcoreMenu>();
        }
        menu->Init();
        return *menu;
    }

    script_hardcoreMenuItem& item(int row) {
        script_hardcoreMenuItem* i = menu->FindWeaponScript(row);
        EXPECT_NE(i, nullptr) << "no carousel item for row " << row;
        return *i;
    }
    void tap(int row) { item(row).OnInput(); }
    script_hardcoreWeaponSlot& slot(int i) { return *menu->slots[std::size_t(i)]; }
    // Slot contents from first to last, as row minus one; -1 stands for an empty or a locked slot.
    std::vector<int> slotIds() {
        std::vector<int> ids;
        for (auto& s : menu->slots) ids.push_back(s->GetWeaponID());
        return ids;
    }
    bool playShown() { return menu->playButton->gameObject().activeSelf(); }
    // Keeps the list's own order, which the upgrade test needs in order to check where a row was
    // inserted.
    std::vector<int> carouselRows() {
        std::vector<int> rows;
        for (int i = 0; i < menu->weaponsList->Count(); ++i)
            rows.push_back(
                menu->weaponsList->GetItem(i)->getComponent<script_hardcoreMenuItem>()->weaponIndex);
        return rows;
    }

    script_menuTransition* switcher = nullptr;
    script_hardcoreMenu* menu = nullptr;
};

TEST_F(HardcoreLoadoutTest, TwoUsableWeaponsOpenTwoSlotsAndPlayStartsWithBoth) {
    own({1, 2});
    script_hardcoreMenu& m = screen();
    // Rows 1 and 2 count and row 0 does not, so two slots open.
    EXPECT_EQ(m.maxSelection, 2);
    ASSERT_EQ(m.slots.size(), 3u);
    EXPECT_FALSE(slot(0).lockedIcon->activeSelf());
    EXPECT_TRUE(slot(0).number->gameObject().activeSelf());
    EXPECT_TRUE(slot(2).lockedIcon->activeSelf()) << "the third slot cannot be used";
    EXPECT_FALSE(slot(2).number->gameObject().activeSelf());
    EXPECT_FALSE(playShown());

    m.Play();  // slots still empty: nothing happens
    // A missing key, rather than a -1, shows that Play returned before it stored anything.
    EXPECT_FALSE(PlayerProfile::HasLocalKey(LocalId::WEAPON_SELECTION, 0));

    // Row 2 is tapped before row 1 so that tap order and table order differ: the slots then hold
    // 1, 0 while Play stores 0, 1.
    tap(2);
    EXPECT_FALSE(playShown());
    tap(1);
    EXPECT_TRUE(playShown());
    EXPECT_EQ(slotIds(), (std::vector<int>{1, 0, -1}));
    EXPECT_EQ(slot(0).panel->StateName(), "SELECTED");
    EXPECT_EQ(slot(2).panel->StateName(), "UNSELECTED");
    EXPECT_EQ(item(1).panelToggle->StateName(), "SELECTED");

    // A locked weapon explains itself and is not chosen.
    tap(3);
    EXPECT_TRUE(script_popupManager::Instance()->IsPopupLaunched(POPUPS::UNLOCK_WEAPONS));
    EXPECT_EQ(m.numSelected, 2);

    m.Play();
    // The store is in increasing order whatever the slots show, and the unused third slot is
    // written as -1.
    EXPECT_EQ(stored(), (std::vector<int>{0, 1, -1}));
    EXPECT_TRUE(unlocks().IsWeaponSelected(0));
    EXPECT_TRUE(unlocks().IsWeaponSelected(1));
    EXPECT_FALSE(unlocks().IsWeaponSelected(2));
    EXPECT_EQ(unlocks().GetNumWeaponsSelected(), 2);
}

TEST_F(HardcoreLoadoutTest, AStoredChoiceIsRestoredInIncreasingSelectionOrder) {
    ownRange(*this, 9);
    store({8, 3, 6});  // rows 9, 4 and 7
    script_hardcoreMenu& m = screen();
    // The values went in as 8, 3, 6. LoadStoredSelection yields one flag per weapon, which carries
    // no order, so the slots fill from the lowest number up.
    EXPECT_EQ(slotIds(), (std::vector<int>{3, 6, 8}));
    for (int row : {4, 7, 9}) EXPECT_TRUE(item(row).IsSelected()) << row;
    EXPECT_FALSE(item(1).IsSelected());
    EXPECT_EQ(m.numSelected, 3);
    EXPECT_TRUE(playShown());
}

TEST_F(HardcoreLoadoutTest, TheFirstWeaponRowIsRememberedFromOneBuildToTheNext) {
    ownRange(*this, 5);
    script_hardcoreMenu& m = screen();
    // Rows 5, 1, 3 become 4, 0, 2 and are stored as 0, 2, 4. Row 1 matters most here: its value is
    // 0, which must not be taken for an empty slot.
    for (int row : {5, 1, 3}) tap(row);
    m.Play();
    EXPECT_EQ(stored(), (std::vector<int>{0, 2, 4}));

    screen();
    EXPECT_EQ(slotIds(), (std::vector<int>{0, 2, 4}));
    EXPECT_TRUE(item(1).IsSelected()) << "the first row is a choice like any other";
    EXPECT_TRUE(playShown());
}

TEST_F(HardcoreLoadoutTest, StoredValuesReadAsTheSlotsTheyName) {
    // One value per slot, where an empty optional means the key is never written, and the set of
    // weapons that should be read from them.
    struct Case {
        const char* what;
        std::vector<std::optional<int>> values;
        std::set<int> chosen;
    };
    const Case cases[] = {
        {"one weapon and two unused slots", {0, -1, -1}, {0}},
        {"three weapons", {3, 6, 8}, {3, 6, 8}},
        {"negative and out-of-range values", {-1, -5, 99}, {}},
        {"nothing stored", {std::nullopt, std::nullopt, std::nullopt}, {}},
        {"the same weapon twice", {2, 2, std::nullopt}, {2}},
        {"a save written before unused slots were marked", {4, 7, 0}, {0, 4, 7}},
    };
    const int size = WeaponData::Instance().WeaponCount();
    // The highest expected value is 8, and the flags are sized from this count.
    ASSERT_GT(size, 9);
    for (const Case& c : cases) {
        // Without the reset, a slot left unwritten by one case would still hold the value of the
        // case before.
        PlayerProfile::ResetLocalData();
        for (int slot = 0; slot < 3; ++slot)
            if (const auto& v = c.values[std::size_t(slot)])
                PlayerProfile::SetLocalInt(LocalId::WEAPON_SELECTION, slot, *v);
        const std::vector<bool> selection = script_hardcoreMenu::LoadStoredSelection(size);
        std::set<int> got;
        for (std::size_t s = 0; s < selection.size(); ++s)
            if (selection[s]) got.insert(int(s));
        EXPECT_EQ(got, c.chosen) << c.what;
    }
}

TEST_F(HardcoreLoadoutTest, AChoiceSupersededByItsUpgradeIsDroppedAndTheUpgradeTakesItsPlace) {
    const WeaponData& table = WeaponData::Instance();
    const int magnum = table.GetByWeaponID("magnum")->Index;
    const int upgrade = table.GetByWeaponID("magnum_v2")->Index;
    ownRange(*this, 9);
    // The magnum's row is turned into its stored number; 0 and 1 are rows 1 and 2. The upgrade
    // starts locked because its row lies above the owned range.
    store({magnum - 1, 0, 1});
    script_hardcoreMenu& m = screen();
    ASSERT_TRUE(item(magnum).IsSelected());
    EXPECT_EQ(m.FindWeaponScript(upgrade), nullptr) << "a locked upgrade stays out of the carousel";

    unlocks().weaponUnlockData[std::size_t(upgrade)].weaponUnlocked = true;
    screen();
    EXPECT_EQ(m.FindWeaponScript(magnum), nullptr);
    const std::vector<int> rows = carouselRows();
    ASSERT_GT(rows.size(), std::size_t(magnum));
    EXPECT_EQ(rows[std::size_t(magnum)], upgrade) << "inserted at the base weapon's row index";
    // Exactly one entry: the upgrade must not also appear at its own place in the table.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), upgrade), 1);
    // The upgrade takes the magnum's place in the carousel but not in the loadout. The two other
    // weapons stay, the third slot is empty, and Play is hidden until the player chooses again.
    EXPECT_EQ(slotIds(), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(m.numSelected, 2);
    EXPECT_FALSE(playShown());
    EXPECT_FALSE(item(upgrade).IsSelected());
}

TEST_F(HardcoreLoadoutTest, AFourthTapFlashesTheSlotsAndATappedSlotGivesItsWeaponBack) {
    ownRange(*this, 5);
    script_hardcoreMenu& m = screen();
    for (int row : {1, 2, 3}) tap(row);
    ASSERT_TRUE(playShown());
    // Row 4 is owned, so only the full slots can refuse it.
    tap(4);
    EXPECT_FALSE(item(4).IsSelected());
    EXPECT_EQ(m.numSelected, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(slot(i).flashes, 1) << i;
    EXPECT_EQ(slotIds(), (std::vector<int>{0, 1, 2}));

    slot(1).OnInput();
    // The middle slot empties in place; the third weapon does not move up.
    EXPECT_EQ(slotIds(), (std::vector<int>{0, -1, 2}));
    EXPECT_FALSE(item(2).IsSelected());
    EXPECT_FALSE(playShown());
    EXPECT_EQ(m.numSelected, 2);
    EXPECT_TRUE(slot(1).number->gameObject().activeSelf());

    tap(4);  // the freed slot takes the next choice
    EXPECT_EQ(slotIds(), (std::vector<int>{0, 3, 2}));
    tap(1);  // and a chosen weapon tapped again leaves its slot
    EXPECT_EQ(slotIds(), (std::vector<int>{-1, 3, 2}));
    EXPECT_EQ(m.numSelected, 2);
}

TEST_F(HardcoreLoadoutTest, TheRunsCratesHoldOnlyTheChosenWeapons) {
    ownRange(*this, 8);
    std::vector<std::string> chosen;
    ASSERT_EQ(hf::progression::ChooseHardcoreLoadout("chainsaw,shotgun,magnum", chosen), "");
    // The ids come back in table order, not in the order given, and an empty return string means
    // success.
    EXPECT_EQ(chosen, (std::vector<std::string>{"shotgun", "magnum", "chainsaw"}));
    EXPECT_EQ(stored(), (std::vector<int>{1, 3, 5}));

    startPlaying(Hollowfield::GAME_MODE::HARDCORE);
    // Rows 0 to 8 are owned once the run has started, so the bag has more owned weapons to go
    // wrong with than the three chosen rows 2, 4 and 6.
    ownRange(*this, 8);
    script_bonusPool& pool = *GameObject::find("BonusPool")->getComponent<script_bonusPool>();
    pool.FillBag(6);
    std::map<int, int> drawn;
    for (int i = 0; i < 300; ++i) ++drawn[pool.PickFromBag()];
    // The expected map copies its counts from the drawn one, so this compares keys only: any row
    // besides 2, 4 and 6 fails it. Indexing adds a missing row with count 0, which the next check
    // catches.
    EXPECT_EQ(drawn, (std::map<int, int>{{2, drawn[2]}, {4, drawn[4]}, {6, drawn[6]}}));
    for (int row : {2, 4, 6}) EXPECT_GT(drawn[row], 0) << row;
}

TEST_F(HardcoreLoadoutTest, TheCommandLineLoadoutIsCheckedAsTheScreenWould) {
    ownRange(*this, 4);
    struct Case {
        const char* ids;
        const char* error;  // a part of the message; empty: accepted
    };
    // The pair with the unknown laser reports the name and not the count, so names are checked
    // before the number of weapons. An empty piece between commas counts as a name too.
    const Case cases[] = {
        {"pistol,pistol,smg", "given more than once"},
        {"pistol,laser", "unknown weapon 'laser'"},
        {"pistol,,smg", "unknown weapon ''"},
        {"pistol,smg", "2 weapons given; the loadout takes 3"},
        {"pistol,smg,magnum,shotgun", "4 weapons given"},
        {"pistol,smg,crossbow", "crossbow cannot be chosen"},
        {"None,smg,magnum", "unknown weapon 'None'"},
        {"magnum,pistol,smg", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> chosen;
        const std::string error = hf::progression::ChooseHardcoreLoadout(c.ids, chosen);
        // Accepted cases need their own branch, since searching for an empty text succeeds in any
        // message.
        if (*c.error == '\0')
            EXPECT_EQ(error, "") << c.ids;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.ids << ": " << error;
    }
    // Without ids the stored loadout comes back, less what is no longer usable.
    unlocks().weaponUnlockData[4].weaponUnlocked = false;
    // The accepted case runs last, so magnum, pistol and smg are stored. Locking row 4, the
    // magnum, leaves two, and unlike a typed list the stored one may be short of three.
    std::vector<std::string> chosen;
    ASSERT_EQ(hf::progression::ChooseHardcoreLoadout("", chosen), "");
    EXPECT_EQ(chosen, (std::vector<std::string>{"pistol", "smg"}));
    EXPECT_TRUE(unlocks().IsWeaponSelected(0));
    EXPECT_FALSE(unlocks().IsWeaponSelected(3));
}

TEST_F(HardcoreLoadoutTest, TheGridHoldsEveryCarouselItemAndTheUsableSlotsAndPlayReportsTheLoadout) {
    ownRange(*this, 2);
    script_hardcoreMenu& m = screen();
    EXPECT_EQ(m.NumOfButtonsInTier(0), 2);
    EXPECT_EQ(m.NumOfButtonsInTier(1), m.weaponsList->Count());
    EXPECT_EQ(m.NumOfButtonsInTier(2), 2) << "the usable slots only";
    EXPECT_EQ(m.NumOfButtonsInTier(3), 2) << "the store and the coins";
    EXPECT_EQ(m.GetButton(1, 0), m.weapons[0]->GetActiveButton());
    tap(1);
    tap(2);
    // Events sent while the screen was built and tapped must not count.
    Tavlin::Analytics::Analytics::ClearSent();
    m.Play();
    EXPECT_TRUE(eventNames().empty()) << "the report waits until every coin weapon is owned";

    // Every coin weapon owned: the three slots are reported, -1 for none.
    for (auto& w : unlocks().weaponUnlockData) w.weaponUnlocked = !w.isPremium || w.weaponUnlocked;
    m.Play();
    ASSERT_EQ(eventNames().size(), 1u);
    const auto& e = Tavlin::Analytics::Analytics::Sent().back();
    EXPECT_EQ(e.Text("Hardcore Weapon 1"), "0");
    EXPECT_EQ(e.Text("Hardcore Weapon 2"), "1");
    EXPECT_EQ(e.Text("Hardcore Weapon 3"), "-1");
}

}  // namespace
