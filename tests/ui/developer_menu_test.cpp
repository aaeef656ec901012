// The developer menu: reachable only in a build with the developer menu option, acting only in a
// debug build, and through the calls the game itself makes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/Analytics.h"
#include "engine/AppInfo.h"
#include "engine/ContentBundles.h"
#include "progression/boards/SocialManager.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/Money.h"
#include "store/SpecialsData.h"
#include "ui/FrontEndFixture.h"
#include "ui/script_menuTransition.h"
#include "weapons/script_weaponAction.h"
#include "weapons/tables/CompanionData.h"
#ifdef HF_DEVELOPER_MENU
#include "ui/frontend/script_debugMenu.h"
#endif

using PP = PlayerProfile;

namespace {

// Holds what the tests below share: a boot with the debug flag set as wanted, and accessors that
// look up the menu, the mission ladder, the unlocks and the daily challenges. Nothing is cached,
// so the same helper works before and after a restart within one test. The manager accessors
// dereference the application root, so they need a finished boot first.
class DeveloperMenuTest : public hftest::FrontEndFixture {
  protected:
    // A returning player on an engine with the debug flag as given.
    void bootDebug(bool debugBuild) {
        // The same configuration goes to both calls, because bootToMainMenu() takes one of its own
        // and would otherwise run with its default.
        engine::EngineConfig cfg = defaultConfig();
        cfg.debugBuild = debugBuild;
        restart(cfg);
        // A failed ASSERT returns just from the function it stands in, so this wrapper is needed
        // for bootDebug() to stop when the nested boot fails.
        ASSERT_NO_FATAL_FAILURE(bootToMainMenu(cfg));
    }
    // Paths are relative to the menu root: "DebugMenu/HUDButton/value_label" becomes
    // "GUICamera/Menus/DebugMenu/HUDButton/value_label".
    std::string text(const std::string& path) { return ui::text(eng(), "GUICamera/Menus/" + path); }
#ifdef HF_DEVELOPER_MENU
    // Uses EXPECT because gtest's ASSERT macros need a function returning void. The reference
    // belongs to the current front end, so ask again after a reload instead of keeping it.
    script_debugMenu& menu() {
        auto* m = ui::find(eng(), "GUICamera/Menus/DebugMenu")->getComponent<script_debugMenu>();
        EXPECT_NE(m, nullptr);
        return *m;
    }
#endif
    static script_microgoalManager& ladder() {
        return *hf::core::manager<script_microgoalManager>(*Hollowfield::Instance());
    }
    static script_unlockManager& unlocks() {
        return *hf::core::manager<script_unlockManager>(*Hollowfield::Instance());
    }
    static DailyChallengeManager& challenges() {
        return *hf::core::manager<DailyChallengeManager>(*Hollowfield::Instance());
    }
};

#ifdef HF_DEVELOPER_MENU

// The HUD toggle is pressed twice to show that it goes both ways. Each press is checked in the
// stored state as well as in the label, so the two can't drift apart.
TEST_F(DeveloperMenuTest, ItsTogglesChangeTheDeveloperKeysAndShowThem) {
    bootDebug(true);
    ASSERT_TRUE(ui::isShown(eng(), "GUICamera/Menus/MainMenu/DebugButton"));
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    ASSERT_EQ(panel(), "DebugMenu");
    // The labels are read before any toggle is pressed, so these lines check that opening the menu
    // fills them from the current state.
    EXPECT_EQ(text("DebugMenu/HUDButton/value_label"), "HUD ON");
    EXPECT_EQ(text("DebugMenu/InvincibleButton/value_label"), "MORTAL");
    EXPECT_EQ(text("DebugMenu/LanguageButton/value_label"), "English en-US");
    ASSERT_TRUE(press("DebugMenu/HUDButton"));
    ASSERT_TRUE(press("DebugMenu/InvincibleButton"));
    ASSERT_TRUE(press("DebugMenu/InfiniteAmmoButton"));
    // The HUD key is stored as a negative: 1 goes with the label "HUD OFF" and 0 with "HUD ON".
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::HUD_OFF), 1);
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::INVINCIBLE), 1);
    // Infinite ammo is a static flag on the weapon class and not a profile key, so it is read
    // there.
    EXPECT_TRUE(script_weaponAction::InfiniteAmmo);
    EXPECT_EQ(text("DebugMenu/HUDButton/value_label"), "HUD OFF");
    EXPECT_EQ(text("DebugMenu/InvincibleButton/value_label"), "INVINCIBLE");
    EXPECT_EQ(text("DebugMenu/InfiniteAmmoButton/value_label"), "Infinite Ammo:True");
    ASSERT_TRUE(press("DebugMenu/HUDButton"));
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::HUD_OFF), 0);
    // Without a language change the back button returns to the main menu.
    ASSERT_TRUE(press("DebugMenu/BackButton"));
    EXPECT_EQ(panel(), "MainMenu");
}

// One press steps English to French. The back button must then build the front end anew, which is
// why the splash is expected, with its subtitle in French, instead of the main menu.
TEST_F(DeveloperMenuTest, LeavingAfterALanguageChangeReloadsTheFrontEnd) {
    bootDebug(true);
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    ASSERT_TRUE(press("DebugMenu/LanguageButton"));
    EXPECT_EQ(text("DebugMenu/LanguageButton/value_label"), "French fr-FR");
    // The address is kept just for comparison. A reload creates a new Menus object, so a different
    // result from find() is the sign that it happened; the old object must not be used afterwards.
    const engine::GameObject* menus = ui::find(eng(), "GUICamera/Menus");
    ASSERT_TRUE(ui::tap(eng(), "GUICamera/Menus/DebugMenu/BackButton"));
    ASSERT_TRUE(runUntil([&] { return ui::find(eng(), "GUICamera/Menus") != menus; }, 20));
    // The wait above ends as soon as the old object is no longer found, so the new front end gets
    // two frames to start before its panel is read.
    runFrames(2);
    EXPECT_EQ(panel(), "SplashPanel");
    EXPECT_EQ(text("SplashPanel/DefaultSplash/TXT_SPLASH_SUBTITLE"), "COURS. TIRE. SURVIS.");
}

TEST_F(DeveloperMenuTest, TheRareSetOverrideStepsThroughTheTableInDisplayOrder) {
    bootDebug(true);
    // The shipped sets, the disabled one left out.
    ASSERT_EQ(SpecialsData::Instance().Info().size(), 2u);
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    struct Case {
        const char* override;
        const char* next;
    };
    // The button goes from no override to the first set, from the first to the second, and from
    // the second back to the first. A name that is not in the table is treated like no override
    // and leads to the first set.
    for (const Case& c : {Case{"", "harvest_set"}, Case{"harvest_set", "frost_set"},
                          Case{"frost_set", "harvest_set"}, Case{"no such set", "harvest_set"}}) {
        // The override is written directly, so a case doesn't depend on where the one before
        // ended, and the unknown name can be tried although the button itself never yields it.
        Hollowfield::Instance()->weaponSpecialOverride = c.override;
        ASSERT_TRUE(press("DebugMenu/RareSetButton"));
        EXPECT_EQ(Hollowfield::Instance()->weaponSpecialOverride, c.next) << c.override;
        EXPECT_EQ(text("DebugMenu/RareSetButton/value_label"), std::string("RareSet Override: ") + c.next);
    }
}

TEST_F(DeveloperMenuTest, ResetProgressStartsTheProfileOver) {
    bootDebug(true);
    // Any value other than 0 would do; without it the check after the reset would pass on an
    // untouched profile.
    PP::SetInt(PP::CloudId::totalDistance, 900);
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    ASSERT_TRUE(press("DebugMenu/ResetProgressButton"));
    EXPECT_EQ(PP::GetInt(PP::CloudId::totalDistance), 0);
    // These two are asked of the running root and not of the profile, so the reset has to be
    // visible there without a restart.
    EXPECT_EQ(Hollowfield::Instance()->GetPlaythroughs(), 0);
    EXPECT_FALSE(Hollowfield::Instance()->HasCompleteFirstGameRun());
}

TEST_F(DeveloperMenuTest, ResetProgressAlsoEmptiesTheWalletAndTheLadderAndReloadsOnLeaving) {
    struct Case {
        const char* name;
        engine::RuntimePlatform platform;
        bool keyboardStored;  // off the phones the keyboard scheme is stored
    };
    // The two platforms differ in what the reset leaves as control method: nothing on the phone,
    // and scheme 4, the keyboard, on the desktop.
    for (const Case& c : {Case{"phone", engine::RuntimePlatform::Android, false},
                          Case{"desktop", engine::RuntimePlatform::LinuxPlayer, true}}) {
        SCOPED_TRACE(c.name);
        engine::EngineConfig cfg = defaultConfig();
        cfg.debugBuild = true;
        cfg.platform = c.platform;
        restart(cfg);
        ASSERT_NO_FATAL_FAILURE(bootToMainMenu(cfg));
        ASSERT_TRUE(press("MainMenu/DebugButton"));
        ASSERT_TRUE(press("DebugMenu/AddCoinsButton"));
        // Sets the ladder directly to a level above 0, so that the reset has something to take
        // back there as it has in the wallet.
        ASSERT_TRUE(menu().SetMicroGoalLevel(2));
        ASSERT_GT(Money::GetAmount(), 0);
        ASSERT_TRUE(press("DebugMenu/ResetProgressButton"));
        EXPECT_EQ(Money::GetAmount(), 0);
        EXPECT_EQ(ladder().microgoalLevel, 0);
        EXPECT_EQ(text("DebugMenu/MicroGoalLevelButton/value_label"), "MicroGoal Level: 0");
        // Looks at whether the key exists and not at its value, since an integer read alone would
        // not tell a missing key from a stored default.
        EXPECT_EQ(PP::HasLocalKey(PP::LocalId::CONTROL_METHOD), c.keyboardStored);
        if (c.keyboardStored) {
            EXPECT_EQ(PP::GetLocalInt(PP::LocalId::CONTROL_METHOD), 4);
        }
        // Read before leaving, because the back button replaces the front end and this menu with
        // it. The flag is how the reset tells the menu that a plain return is not enough.
        EXPECT_TRUE(menu().resetMenu);
        // Leaving reloads the front end rather than returning to the main menu.
        const engine::GameObject* menus = ui::find(eng(), "GUICamera/Menus");
        ASSERT_TRUE(ui::tap(eng(), "GUICamera/Menus/DebugMenu/BackButton"));
        EXPECT_TRUE(runUntil([&] { return ui::find(eng(), "GUICamera/Menus") != menus; }, 20));
    }
}

TEST_F(DeveloperMenuTest, ResetAchievementsAsksTheGameServices) {
    bootDebug(true);
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    ASSERT_TRUE(press("DebugMenu/ResetAchievementsButton"));
    // Counts the requests made to the game services, so a second request from the same press would
    // fail too.
    EXPECT_EQ(hf::core::manager<SocialManager>(*Hollowfield::Instance())->achievements.resetRequests, 1);
}

TEST_F(DeveloperMenuTest, AddCoinsPaysIntoTheWalletAsACheat) {
    bootDebug(true);
    const int before = Money::GetAmount();
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    // Cleared after the menu is open, so that the last event found below comes from the button and
    // not from the boot or the panel change.
    Tavlin::Analytics::Analytics::ClearSent();
    ASSERT_TRUE(press("DebugMenu/AddCoinsButton"));
    EXPECT_EQ(Money::GetAmount(), before + script_debugMenu::kDebugCoins);
    // The wallet and the profile key must agree: both start at the same amount and both grow by
    // kDebugCoins.
    EXPECT_EQ(PP::GetInt(PP::CloudId::PERK_TOKENS), before + script_debugMenu::kDebugCoins);
    ASSERT_FALSE(Tavlin::Analytics::Analytics::Sent().empty());
    const auto& gained = Tavlin::Analytics::Analytics::Sent().back();
    EXPECT_EQ(gained.Name, "Currency Gained");
    EXPECT_EQ(gained.Text("ExchangedFor"), "Debug Cheat");
}

TEST_F(DeveloperMenuTest, TheMissionLevelStepsForwardThroughTheLadderWithItsUnlocks) {
    bootDebug(true);
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    ASSERT_EQ(ladder().microgoalLevel, 0);
    const int coins = Money::GetAmount();
    ASSERT_TRUE(press("DebugMenu/MicroGoalLevelButton"));
    EXPECT_EQ(ladder().microgoalLevel, 1);
    EXPECT_EQ(text("DebugMenu/MicroGoalLevelButton/value_label"), "MicroGoal Level: 1");
    EXPECT_EQ(PP::GetInt(PP::CloudId::MICROGOAL_LEVEL), 1);
    // The slots hold the next mission's goals, and the finished mission counts as done.
    EXPECT_EQ(ladder().GetActiveGoal(0), ladder().GetGoalByMission(0, 1));
    EXPECT_EQ(ladder().GetNumGoalsAchieved(), script_microgoalManager::NUM_ACTIVE_GOALS);
    EXPECT_EQ(Money::GetAmount(), coins) << "a developer level-up pays no reward";

    // Far ahead: every mode threshold on the way is passed, one ladder weapon per level.
    const int weaponsBefore = unlocks().GetNumWeaponsUnlocked();
    ASSERT_TRUE(menu().SetMicroGoalLevel(8));
    EXPECT_EQ(ladder().microgoalLevel, 8);
    EXPECT_EQ(PP::GetInt(PP::CloudId::MICROGOAL_LEVEL), 8);
    // Stored states by mode unlock index: classic, massacre (5), hardcore (8), pitch black (12).
    EXPECT_EQ(unlocks().modeUnlockStates, (std::array<int, 4>{1, 1, 1, 0}));
    EXPECT_EQ(PP::GetInt(PP::CloudId::MODE_UNLOCKED_MASSACRE), 1);
    EXPECT_EQ(PP::GetInt(PP::CloudId::MODE_UNLOCKED_HARDCORE), 1);
    EXPECT_EQ(PP::GetInt(PP::CloudId::MODE_UNLOCKED_FLASHLIGHT), 0);
    EXPECT_GT(unlocks().GetNumWeaponsUnlocked(), weaponsBefore);
    EXPECT_LE(unlocks().GetNumWeaponsUnlocked(), weaponsBefore + 7);
    EXPECT_EQ(text("DebugMenu/MicroGoalLevelButton/value_label"), "MicroGoal Level: 8");

    // Back is refused and changes nothing.
    EXPECT_FALSE(menu().SetMicroGoalLevel(2));
    EXPECT_EQ(ladder().microgoalLevel, 8);
    EXPECT_EQ(PP::GetInt(PP::CloudId::MICROGOAL_LEVEL), 8);
}

TEST_F(DeveloperMenuTest, UnlockAllOwnsEveryWeaponDogAndModeAndSurvivesARestart) {
    bootDebug(true);
    // Classic is open from the start. Pinning the other three to 0 here makes the later result the
    // work of the button.
    ASSERT_EQ(unlocks().modeUnlockStates, (std::array<int, 4>{1, 0, 0, 0}));
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    ASSERT_TRUE(press("DebugMenu/UnlockAllButton"));
    // Guards the loop: with an empty weapon table it would check nothing and still pass.
    ASSERT_GT(unlocks().GetNumWeapons(), 2);
    for (int w = 0; w < unlocks().GetNumWeapons(); ++w) EXPECT_TRUE(unlocks().IsWeaponUnlocked(w)) << w;
    ASSERT_FALSE(CompanionData::Instance().Info().empty());
    for (const auto& dog : CompanionData::Instance().Info())
        EXPECT_TRUE(unlocks().IsDogUnlocked(dog->cloudID)) << dog->ID;
    EXPECT_EQ(unlocks().modeUnlockStates, (std::array<int, 4>{1, 1, 1, 1}));
    EXPECT_EQ(ladder().microgoalLevel, 0) << "unlocking leaves the missions where they were";

    // The managers come up again after this restart, so what is checked below has to be read back
    // from what the button stored.
    engine::EngineConfig cfg = defaultConfig();
    cfg.debugBuild = true;
    restart(cfg);
    ASSERT_TRUE(bootTo("UI"));
    for (int w = 0; w < unlocks().GetNumWeapons(); ++w) EXPECT_TRUE(unlocks().IsWeaponUnlocked(w)) << w;
    EXPECT_EQ(unlocks().modeUnlockStates, (std::array<int, 4>{1, 1, 1, 1}));
}

TEST_F(DeveloperMenuTest, TheDailyChallengeToolsStepTheChallengeAndClearItsProgress) {
    bootDebug(true);
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    // The challenge belongs to players who have reached a certain mission level, so the ladder is
    // moved there first. The next check matters because the current challenge is dereferenced
    // further down.
    ASSERT_TRUE(menu().SetMicroGoalLevel(challenges().appearAfterMissionSet));
    ASSERT_NE(challenges().GetCurrentDailyChallenge(), nullptr);
    const int rows = int(challenges().data.size());
    // With a single row, stepping would land on the same index and prove nothing.
    ASSERT_GT(rows, 1);

    const int first = challenges().CurrentDailyChallenge();
    // Progress and reward state are given values other than 0, so that their clearing by the step
    // can be seen.
    PP::SetInt(PP::CloudId::DC_CURRENT_PROGRESS, 7);
    PP::SetInt(PP::CloudId::DC_REWARD_STATS, 1);
    ASSERT_TRUE(press("DebugMenu/ToggleDCButton"));
    EXPECT_EQ(challenges().CurrentDailyChallenge(), (first + 1) % rows);
    EXPECT_EQ(PP::GetInt(PP::CloudId::DC_CURRENT_PROGRESS), 0);
    EXPECT_EQ(PP::GetInt(PP::CloudId::DC_REWARD_STATS), 0);
    EXPECT_EQ(text("DebugMenu/ToggleDCButton/value_label"),
              "Toggle DC " + std::to_string((first + 1) % rows));
    // The label has a line break before the numbers and shows progress against the goal of the
    // challenge just stepped to, not of the one left.
    EXPECT_EQ(text("DebugMenu/ResetDCButton/value_label"),
              "Progress DC \n0/" + std::to_string(challenges().GetCurrentDailyChallenge()->criteria_amount));
    // The last row steps round to the first.
    challenges().SetCurrentDailyChallenge(rows - 1);
    ASSERT_TRUE(press("DebugMenu/ToggleDCButton"));
    EXPECT_EQ(challenges().CurrentDailyChallenge(), 0);

    // The reset goes to the developer index when one is set, and the introduction shows again.
    challenges().HasSeenIntro(true);
    // The current index is 0 at this point, so finding 1 after the reset shows that the developer
    // index was used.
    challenges().DebugCurrentDailyChallenge = 1;
    PP::SetInt(PP::CloudId::DC_CURRENT_PROGRESS, 3);
    ASSERT_TRUE(press("DebugMenu/ResetDCButton"));
    EXPECT_EQ(challenges().CurrentDailyChallenge(), 1);
    EXPECT_EQ(PP::GetInt(PP::CloudId::DC_CURRENT_PROGRESS), 0);
    EXPECT_FALSE(challenges().HasSeenIntro());
}

TEST_F(DeveloperMenuTest, ClearingTheCompletedChallengesTakesBackTheirDogs) {
    bootDebug(true);
    std::vector<std::string> challengeDogs, otherDogs;
    for (const auto& dog : CompanionData::Instance().Info()) {
        // The dogs are keyed by the string ID from their table, not by the CloudId enum, hence the
        // unchecked accessors. All of them are marked owned, then sorted by whether a daily
        // challenge unlocks them.
        PP::SetIntUnsafe(dog->cloudID, 1);
        (dog->UnlockData.IsUnlockedbyDC() ? challengeDogs : otherDogs).push_back(dog->cloudID);
    }
    ASSERT_FALSE(challengeDogs.empty());
    PP::SetInt(PP::CloudId::DC_NUM_CHALLENGES_COMPLETE, 5);
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    ASSERT_TRUE(press("DebugMenu/ClearDCButton"));
    EXPECT_EQ(PP::GetInt(PP::CloudId::DC_NUM_CHALLENGES_COMPLETE), 0);
    EXPECT_EQ(text("DebugMenu/ClearDCButton/value_label"), "NumOfDCCompletedClear: 0");
    for (const std::string& id : challengeDogs) EXPECT_EQ(PP::GetIntUnsafe(id), 0) << id;
    // Dogs gained in another way must keep their 1, so clearing must not simply wipe the whole
    // table.
    for (const std::string& id : otherDogs) EXPECT_EQ(PP::GetIntUnsafe(id), 1) << id;
}

TEST_F(DeveloperMenuTest, CleaningTheCacheForgetsTheDownloadedBundles) {
    bootDebug(true);
    auto& cache = engine::ContentBundleCache::current();
    cache.serve("https://content.test/pack", engine::ContentBundle{});
    // The cache is asked by address and version together. The load takes frames to finish, and the
    // entry is confirmed before the button is pressed, so its absence later means something.
    auto request = cache.loadFromCacheOrDownload("https://content.test/pack", 2);
    ASSERT_TRUE(runUntil([&] { return request->isDone(); }, 10));
    ASSERT_TRUE(cache.isVersionCached("https://content.test/pack", 2));
    ASSERT_TRUE(press("MainMenu/DebugButton"));
    ASSERT_TRUE(press("DebugMenu/CleanCacheButton"));
    EXPECT_FALSE(cache.isVersionCached("https://content.test/pack", 2));

    // A progress reset cleans it too.
    request = cache.loadFromCacheOrDownload("https://content.test/pack", 2);
    ASSERT_TRUE(runUntil([&] { return request->isDone(); }, 10));
    ASSERT_TRUE(cache.isVersionCached("https://content.test/pack", 2));
    ASSERT_TRUE(press("DebugMenu/ResetProgressButton"));
    EXPECT_FALSE(cache.isVersionCached("https://content.test/pack", 2));
}

// The button is hidden here, so the handlers are called directly on the component. Each of them
// has to refuse by itself, and one shared set of checks at the end looks for traces of any of
// them.
TEST_F(DeveloperMenuTest, OutsideADebugBuildItsDebugHandlersLeaveTheProfileAlone) {
    bootDebug(false);
    EXPECT_FALSE(ui::isShown(eng(), "GUICamera/Menus/MainMenu/DebugButton"));
    auto* menu = ui::find(eng(), "GUICamera/Menus/DebugMenu")->getComponent<script_debugMenu>();
    ASSERT_NE(menu, nullptr);
    // Values other than 0 are stored first, because a reset that did go through would otherwise
    // leave nothing to notice.
    PP::SetInt(PP::CloudId::totalDistance, 900);
    PP::SetInt(PP::CloudId::DC_NUM_CHALLENGES_COMPLETE, 3);
    PP::SetInt(PP::CloudId::DC_CURRENT_PROGRESS, 4);
    const int coins = Money::GetAmount();
    auto& cache = engine::ContentBundleCache::current();
    cache.serve("https://content.test/pack", engine::ContentBundle{});
    auto request = cache.loadFromCacheOrDownload("https://content.test/pack", 1);
    ASSERT_TRUE(runUntil([&] { return request->isDone(); }, 10));
    menu->ToggleHUD();
    menu->Invincible();
    menu->ClearNumOfDCAchieved();
    menu->ToggleCurrentDC();
    menu->ResetDCProgress();
    menu->ResetProgress();
    menu->ResetAchievements();
    menu->CleanCache();
    menu->AddCoins();
    menu->NextMicroGoalLevel();
    // Level 5 is ahead of 0, so the refusal here comes from the build flag and not from the rule
    // against stepping back.
    EXPECT_FALSE(menu->SetMicroGoalLevel(5));
    menu->UnlockAll();
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::HUD_OFF), 0);
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::INVINCIBLE), 0);
    EXPECT_EQ(PP::GetInt(PP::CloudId::DC_NUM_CHALLENGES_COMPLETE), 3);
    // The value 4 has to survive both the challenge step and the progress reset, since either
    // would set it to 0 in a debug build.
    EXPECT_EQ(PP::GetInt(PP::CloudId::DC_CURRENT_PROGRESS), 4);
    EXPECT_EQ(PP::GetInt(PP::CloudId::totalDistance), 900);
    EXPECT_EQ(hf::core::manager<SocialManager>(*Hollowfield::Instance())->achievements.resetRequests, 0);
    EXPECT_TRUE(cache.isVersionCached("https://content.test/pack", 1));
    EXPECT_EQ(Money::GetAmount(), coins);
    EXPECT_EQ(ladder().microgoalLevel, 0);
    EXPECT_EQ(unlocks().modeUnlockStates, (std::array<int, 4>{1, 0, 0, 0}));
    EXPECT_FALSE(unlocks().AllCoinWeaponsUnlocked());
}

#else

// Built without the option (the release build): no developer panel and no button to it, even on
// an engine that reports a debug build.
TEST_F(DeveloperMenuTest, ABuildWithoutTheOptionCannotReachTheDeveloperMenu) {
    // The engine reports a debug build on purpose, so the missing panel and button can be put down
    // to the build option alone.
    bootDebug(true);
    EXPECT_EQ(ui::find(eng(), "GUICamera/Menus/DebugMenu"), nullptr);
    EXPECT_EQ(ui::find(eng(), "GUICamera/Menus/MainMenu/DebugButton"), nullptr);
    auto* switcher = ui::find(eng(), "GUICamera/Menus")->getComponent<script_menuTransition>();
    ASSERT_NE(switcher, nullptr);
    // The switcher's own reference must be empty as well, not just the lookup by path.
    EXPECT_EQ(switcher->debugPanel.get(), nullptr);
}

#endif

}  // namespace
