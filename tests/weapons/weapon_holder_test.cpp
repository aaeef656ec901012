// The weapon holder in the run scene: which weapons a run loads, swaps, the recently-unlocked
// countdown, the precache re-apply, and the developer toggles.
#include <gtest/gtest.h>

#include <algorithm>

#include "../run/RunFixture.h"
#include "core/loading/script_precache.h"
#include "engine/AppInfo.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "run/script_gameGUI.h"
#include "support/DailyChallengeToday.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/Weapon.h"
#include "weapons/script_weaponAction.h"
#include "weapons/script_weaponNone.h"
#include "weapons/tables/WeaponData.h"

namespace hftest {
namespace {

using Id = PlayerProfile::CloudId;

class WeaponHolderTest : public RunFixture {
  protected:
    // Looked up afresh on each call and not checked for null, so loadRunScene() or startPlaying()
    // has to come first.
    script_weaponAction& holder() { return *attr->weaponObject->getComponent<script_weaponAction>(); }
    // Null covers two cases: a row left empty because its weapon was not loaded, and an object
    // without a Weapon component. The row itself must exist in the list.
    Weapon* weaponAt(int row) {
        engine::GameObject* obj = holder().weaponList[std::size_t(row)].Object.get();
        return obj ? obj->getComponent<Weapon>() : nullptr;
    }
    bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
    static bool anyRendererOn(const engine::GameObject& g) {
        for (auto* r : g.getComponentsInChildren<engine::Renderer>(true))
            if (r->enabled()) return true;
        return false;
    }
};

TEST_F(WeaponHolderTest, BestAndLastDeathWeaponsJoinTheRunExceptInPitchBlack) {
    PlayerProfile::SetInt(Id::WEAPON_BEST, 7);
    PlayerProfile::SetInt(Id::WEAPON_LAST, 9);
    PlayerProfile::SetInt(Id::WEAPON_BEST_MASSACRE, 8);
    struct Case {
        Hollowfield::GAME_MODE mode;
        int best, last;  // 0: none expected
    } cases[] = {
        {Hollowfield::GAME_MODE::CLASSIC, 7, 9},
        {Hollowfield::GAME_MODE::MASSACRE, 8, 0},
        {Hollowfield::GAME_MODE::PITCHBLACK, 0, 0},
    };
    loadRunScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::name(c.mode));
        root->SetMode(c.mode);
        // Each call rebuilds spawnableWeapons for the mode just set: 9 is there in CLASSIC and
        // must be gone again in MASSACRE.
        holder().LoadWeaponsDynamic(true);
        const auto& s = holder().spawnableWeapons;
        EXPECT_EQ(contains(s, 7), c.best == 7 || c.last == 7);
        EXPECT_EQ(contains(s, 8), c.best == 8);
        EXPECT_EQ(contains(s, 9), c.last == 9);
        EXPECT_LE(std::count(s.begin(), s.end(), 7), 1) << "at most once";
    }
}

TEST_F(WeaponHolderTest, LoadRulesForLockedUpsellTrialAndDebugWeapons) {
    loadRunScene();
    script_weaponAction& h = holder();
    auto& unlocks = *root->unlockManager;
    const WeaponData::Data* trialRow = WeaponData::Instance().Get(8);
    ASSERT_NE(trialRow, nullptr);
    // The bag holds 3 and 4, while 3 and 6 are unlocked below. An ordinary weapon needs both, so
    // of these only 3 passes; 4 and 6 each miss one condition.
    h.spawnableWeapons = {3, 4};
    unlocks.weaponUnlockData[3].weaponUnlocked = true;  // available and in the bag
    unlocks.weaponUnlockData[6].weaponUnlocked = true;  // available, not in the bag
    unlocks.upsellWeapon = 10;

    // 0, 1 and 5 load although this test neither puts them in the bag nor unlocks them.
    EXPECT_TRUE(h.ShouldLoadWeapon(0));
    EXPECT_TRUE(h.ShouldLoadWeapon(1));
    EXPECT_TRUE(h.ShouldLoadWeapon(5));
    EXPECT_TRUE(h.ShouldLoadWeapon(3));
    EXPECT_FALSE(h.ShouldLoadWeapon(4)) << "in the bag but locked";
    EXPECT_FALSE(h.ShouldLoadWeapon(6)) << "available but not in the bag";
    EXPECT_TRUE(h.ShouldLoadWeapon(10)) << "the upsell weapon";
    EXPECT_FALSE(h.ShouldLoadWeapon(8));

    // Today's trial weapon, only in the challenge's mode.
    PlayerProfile::SetString(Id::DC_CURRENT_TRIAL_CONTENT, trialRow->ID);
    // The scene may already have a manager; it is reused, since a second one would leave it open
    // which of them the holder asks.
    DailyChallengeManager& dc =
        DailyChallengeManager::instance()
            ? *DailyChallengeManager::instance()
            : engine::GameObject::create("DailyChallengeManager").addComponent<DailyChallengeManager>();
    DailyChallengeManager::Challenge& today = hftest::setTodaysChallenge(
        dc, DailyChallengeManager::ContentType::WEAPON, Hollowfield::GAME_MODE::CLASSIC);
    // The variable today refers to the challenge the manager itself holds, so each edit below
    // changes the next answer. Weapon 8 loads only while stored id, mode and content type all fit;
    // changing one of them is enough to refuse it.
    EXPECT_TRUE(h.ShouldLoadWeapon(8));
    EXPECT_FALSE(h.ShouldLoadWeapon(9));
    today.mode = Hollowfield::GAME_MODE::HARDCORE;
    EXPECT_FALSE(h.ShouldLoadWeapon(8));
    today.mode = Hollowfield::GAME_MODE::CLASSIC;
    today.contentType = DailyChallengeManager::ContentType::DOG;
    EXPECT_FALSE(h.ShouldLoadWeapon(8));

    // A debug build loads every downloaded weapon.
    engine::AppInfo::current().setDebugBuild(true);
    EXPECT_TRUE(h.ShouldLoadWeapon(4));
    EXPECT_TRUE(h.ShouldLoadWeapon(6));
    EXPECT_FALSE(h.ShouldLoadWeapon(int(h.weaponData.size()))) << "past the table nothing is downloaded";
    engine::AppInfo::current().setDebugBuild(false);
}

TEST_F(WeaponHolderTest, AMissingTemplateIsSkippedAndTheRunStartsEmptyHanded) {
    startPlaying();
    script_weaponAction& h = holder();
    ASSERT_TRUE(h.weaponList[1].Object) << "weapon 1 is always loaded";
    // A row whose template does not exist, loaded by a debug build.
    auto broken = std::make_shared<WeaponData::Data>(*h.weaponData[2]);
    // Only the copy is changed and then put into the holder's row; the original Data, which others
    // may share, keeps its prefab name.
    broken->PrefabData.PrefabName = "no_such_weapon";
    h.weaponData[2] = broken;
    engine::AppInfo::current().setDebugBuild(true);
    ASSERT_TRUE(RunStarter::StartRun());
    engine::AppInfo::current().setDebugBuild(false);
    EXPECT_TRUE(logContains("no template for weapon \"no_such_weapon\""));
    // The failed row stays in the list as an empty entry, so list positions still equal weapon ids
    // and 3 is found at 3.
    EXPECT_FALSE(h.weaponList[2].Object);
    EXPECT_FALSE(h.weaponList[2].Data);
    EXPECT_TRUE(h.weaponList[3].Object) << "the weapons after it still load";
    EXPECT_EQ(h.activeWeapon, 0);
    EXPECT_EQ(move->currentState, script_moveAction::GameState::GAME);
    // A pickup of the missing weapon holds nothing.
    h.SwapWeapons(2, 10.0f);
    runFrames(2);
    for (const auto& info : h.weaponList) {
        // Empty rows, such as 2, and row objects without a Weapon are passed over; no remaining
        // weapon may still be active after the swap.
        if (Weapon* w = info.Object ? info.Object->getComponent<Weapon>() : nullptr) {
            EXPECT_FALSE(w->weaponActive);
        }
    }
}

TEST_F(WeaponHolderTest, TheEmptyHandShowsNoneAndWritesNothing) {
    startPlaying();
    runFrames(3);  // the starting weapon is handed out
    // A count is stored for id 0 so that a wrong countdown would show: it must still be 2 at the
    // end.
    PlayerProfile::SetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST,
                              std::make_shared<ProfileIntDict>(ProfileIntDict{{0, 2}}));
    script_HUDMenu& hud = *script_HUDMenu::instance();
    hud.currentType = "PISTOL";
    holder().SwapWeapons(0, 0.0f);
    EXPECT_EQ(hud.currentType, "PISTOL") << "shown on the next frame";
    auto* none = holder().weaponList[0].Object->getComponent<script_weaponNone>();
    EXPECT_TRUE(none->weaponActive);
    // swapActive carries the request to the next frame, where the display text is changed and the
    // flag is cleared.
    EXPECT_TRUE(none->swapActive);
    runFrames(1);
    EXPECT_EQ(hud.currentType, "NONE");
    EXPECT_FALSE(none->swapActive);
    EXPECT_FALSE(weaponAt(1)->weaponActive);
    EXPECT_FALSE(weaponAt(1)->isVisible);
    EXPECT_EQ((*PlayerProfile::GetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST))[0], 2);
}

TEST_F(WeaponHolderTest, RecentlyUnlockedCountsDownPerPickupThenGoes) {
    startPlaying();
    PlayerProfile::SetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST,
                              std::make_shared<ProfileIntDict>(ProfileIntDict{{1, 2}, {5, 3}}));
    auto table = [] { return *PlayerProfile::GetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST); };
    holder().SwapWeapons(1, 12.0f);
    // The first swap takes weapon 1 from 2 to 1; the second would reach 0, and the entry is
    // removed instead of being kept at 0.
    EXPECT_EQ(table().at(1), 1);
    holder().SwapWeapons(1, 12.0f);
    EXPECT_EQ(table().count(1), 0u);
    EXPECT_EQ(table().at(5), 3) << "other weapons keep their counts";
    holder().SwapWeapons(1, 12.0f);  // not in the table: nothing changes
    EXPECT_EQ(table().size(), 1u);
}

TEST_F(WeaponHolderTest, ThePrecacheReappliesTheHeldWeaponAfterTheFirstDrawnFrame) {
    startPlaying();
    script_weaponAction& h = holder();
    // Right after the run start: every available loaded weapon is drawn, one precache waits.
    ASSERT_NE(h.getComponent<script_precache>(), nullptr);
    EXPECT_TRUE(anyRendererOn(*h.weaponList[1].Object));
    h.SwapWeapons(1, 12.0f);  // the starting weapon, handed out before the callback
    Weapon& w1 = *weaponAt(1);
    w1.SetAmmo(3.0f);  // as if the weapon had not taken the first swap
    // With ammunition at 3 and the weapon inactive, only a second application of the swap can
    // bring back 12 and the active state.
    w1.weaponActive = false;
    // The precache component goes away once its work is done, so its absence is the signal to wait
    // for.
    ASSERT_TRUE(runUntil([&] { return h.getComponent<script_precache>() == nullptr; }, 5));
    EXPECT_TRUE(w1.weaponActive);
    EXPECT_EQ(w1.ammoActive, 12.0f) << "re-applied with the same ammunition";
    // The re-apply sets the state; the renderers are checked a frame later.
    runFrames(1);
    EXPECT_TRUE(w1.isVisible);
    EXPECT_TRUE(anyRendererOn(*w1.animObject));
    EXPECT_FALSE(anyRendererOn(*h.weaponList[5].Object)) << "the others are hidden again";
}

TEST_F(WeaponHolderTest, TheDeathSequenceUnloadsTheRunsWeapons) {
    startPlaying();
    // This Ref does not keep the weapon alive: it turns false once the object is destroyed, which
    // is how the unloading is seen.
    engine::Ref<engine::GameObject> w1 = holder().weaponList[1].Object;
    ASSERT_TRUE(w1);
    holder().UnloadWeapons();
    runFrames(1);
    EXPECT_FALSE(w1);
    EXPECT_TRUE(holder().weaponList.empty());
    holder().SwapWeapons(1, 12.0f);  // without a list only the numbers change
    EXPECT_EQ(holder().GetWeaponID(), 1);
    EXPECT_EQ(holder().GetAmmoCount(), 12.0f);
}

TEST_F(WeaponHolderTest, DeveloperTogglesStepThroughTheListInDebugBuildsOnly) {
    startPlaying();
    script_weaponAction& h = holder();
    const int n = int(h.weaponList.size());
    h.debugAmmo = 30;
    engine::Input::state().press(engine::KeyCode::E);
    runFrames(1);
    engine::Input::state().release(engine::KeyCode::E);
    runFrames(2);
    EXPECT_EQ(h.keyToggle, 0) << "a release build ignores the keys";
    engine::AppInfo::current().setDebugBuild(true);
    // From 0 a step back wraps to the last row, n - 1, and the step forward after it wraps to 0
    // again. The step back also hands out debugAmmo, here 30.
    h.ToggleWeaponBack();
    EXPECT_EQ(h.keyToggle, n - 1);
    EXPECT_EQ(h.activeWeapon, n - 1);
    EXPECT_EQ(h.activeAmmo, 30.0f);
    h.ToggleWeapon();
    EXPECT_EQ(h.keyToggle, 0);
    h.toggleOverride = 1;
    h.ToggleWeapon();
    EXPECT_EQ(h.keyToggle, 1);
    EXPECT_EQ(h.activeWeapon, 1);
    EXPECT_EQ(h.GetWeaponName(), h.weaponList[1].Object->name());
    runFrames(1);  // in hand and shown: a hidden weapon takes no ammunition
    // 30 minus 100 is cut to 0, and the following 100 counts from there, so the shortfall is not
    // carried over: the result is 100, not 30.
    h.ModifyAmmoCount(-100.0f);
    EXPECT_EQ(weaponAt(1)->ammoActive, 0.0f) << "never below 0";
    h.ModifyAmmoCount(100.0f);
    EXPECT_EQ(weaponAt(1)->ammoActive, 100.0f);
    engine::Input::state().press(engine::KeyCode::Keypad1);
    runFrames(1);
    EXPECT_EQ(h.activeWeapon, 5);
    EXPECT_EQ(h.activeAmmo, 100.0f);
    engine::Input::state().release(engine::KeyCode::Keypad1);
    engine::AppInfo::current().setDebugBuild(false);
}

}  // namespace
}  // namespace hftest
