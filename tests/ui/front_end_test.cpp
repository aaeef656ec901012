// The boot decision, the panel switcher, the main menu, settings, credits and splash, driven
// through the UI driver from a real boot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "backend/OmbrelLeaderboard.h"
#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/AdManager.h"
#include "engagement/FacebookPlugin.h"
#include "engagement/InterstitialManager.h"
#include "engagement/analytics/Analytics.h"
#include "engagement/script_orvekExtras.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/ContentBundles.h"
#include "engine/FileSystem.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/ui/SpriteText.h"
#include "progression/boards/LeaderboardManager.h"
#include "progression/perks/script_perkManager.h"
#include "run/HeadlessRun.h"
#include "run/input/ControllerInputManager.h"
#include "run/script_moveAction.h"
#include "store/SpecialsData.h"
#include "ui/FrontEndFixture.h"
#include "ui/frontend/script_mainMenu.h"
#include "ui/frontend/script_settingsMenu.h"
#include "ui/frontend/script_splashMenu.h"
#include "ui/hud/HUDContent.h"
#include "ui/popups/script_popupManager.h"
#include "ui/script_firstBootMenu.h"
#include "ui/script_menuTransition.h"
#include "weapons/WeaponDLCManager.h"

using PP = PlayerProfile;
using Tavlin::Analytics::Analytics;

namespace {

// The funnel steps sent so far.
std::vector<std::string> funnelSteps() {
    // Keeps the order in which the steps were sent and returns them as text. The list reaches back
    // to the last time the sent events were cleared.
    std::vector<std::string> steps;
    for (const auto& e : Analytics::Sent())
        if (e.Name == "funnel.nuf") steps.push_back(e.Text("Progression"));
    return steps;
}

// Adds short paths below the menu root, access to the panel switcher and a simulated back key to
// the shared fixture. The device tests at the end derive from it to use the same helpers.
class FrontEndTest : public hftest::FrontEndFixture {
  protected:
    // Looked up on each call because a reload of the front end replaces the object. EXPECT is used
    // since ASSERT can't stand in a function that returns a value.
    script_menuTransition& switcher() {
        auto* s = ui::find(eng(), "GUICamera/Menus")->getComponent<script_menuTransition>();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    std::string text(const std::string& path) { return ui::text(eng(), "GUICamera/Menus/" + path); }
    bool shown(const std::string& path) { return ui::isShown(eng(), "GUICamera/Menus/" + path); }
    // The device's back key: down for a frame, then up.
    void backKey() {
        // The frame after the release matters: it lets the key be seen as up, so that a second
        // backKey() counts as a new press and not as the same one held down.
        engine::Input::state().press(engine::KeyCode::Escape);
        runFrames(1);
        engine::Input::state().release(engine::KeyCode::Escape);
        runFrames(1);
    }
};

// ---------------------------------------------------------------- boot

TEST_F(FrontEndTest, ANewPlayerBootsStraightIntoTheRunAndAReturningOneToTheFrontEnd) {
    // With an untouched profile the boot goes directly to the run scene, sends the single funnel
    // step "0", turns multi-touch on and stops the ad preloading.
    ASSERT_TRUE(bootTo("fenmarch_dynamic"));
    EXPECT_EQ(funnelSteps(), std::vector<std::string>{"0"});
    EXPECT_TRUE(engine::Input::multiTouchEnabled());
    EXPECT_EQ(AdManager::StopPreloadingCalls(), 1);
    EXPECT_TRUE(logContains("Launching first boot flow"));

    completeFirstRun();
    // Turned on by hand, so that finding it off below shows the front end switched it off.
    engine::Input::setMultiTouchEnabled(true);
    ASSERT_TRUE(bootTo("UI"));
    EXPECT_TRUE(funnelSteps().empty());
    EXPECT_FALSE(engine::Input::multiTouchEnabled());
    EXPECT_EQ(panel(), "SplashPanel");
    // The social SDK was started and the cross-promotion prepared on the way.
    Hollowfield* root = Hollowfield::Instance();
    ASSERT_TRUE(root && hf::core::manager<FacebookPlugin>(*root) &&
                hf::core::manager<script_orvekExtras>(*root));
    // Exactly one call is expected of each, so a boot that started the social SDK or prepared the
    // promotion twice would fail.
    EXPECT_EQ(hf::core::manager<FacebookPlugin>(*root)->initCalls, 1);
    EXPECT_EQ(hf::core::manager<script_orvekExtras>(*root)->prepCalls, 1);
}

// Builds the boot menu by hand instead of loading the boot scene, so that the state of the pack
// and the network can be set before the menu makes its decision.
TEST_F(FrontEndTest, TheBootWaitsForTheWeaponPackOnlyWhenAskedAndActive) {
    struct Case {
        const char* name;
        bool online, downloadWeapons, downloaded;
        bool waits;
        int downloads;
    };
    // With the pack asked for, the boot waits if the device is online or already holds the pack. A
    // download is started in the first row alone; offline without the pack there is nothing to
    // wait for, so the run starts.
    const Case cases[] = {
        {"online, not downloaded", true, true, false, true, 1},
        {"online, downloaded", true, true, true, true, 0},
        {"offline, downloaded", false, true, true, true, 0},
        {"offline, not downloaded", false, true, false, false, 0},
        {"not asked, online", true, false, false, false, 0},
        {"not asked, offline", false, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // The root has to exist before the boot menu, because its pack manager is changed below
        // and the menu decides on that state as soon as it is activated.
        Hollowfield& root = hf::core::makeAppRoot(eng());
        WeaponDLCManager& dlc = *hf::core::manager<WeaponDLCManager>(root);
        dlc.DLCActive = true;
        if (c.downloaded) {
            // The pack's current revision sits in the bundle cache.
            auto& bundles = engine::ContentBundleCache::current();
            bundles.serve(dlc.GetBundleURL(), engine::ContentBundle{}, 1);
            bundles.loadFromCacheOrDownload(dlc.GetBundleURL(), dlc.revision);
            // The cached load needs frames to finish; the check that follows makes sure the case
            // really starts with the pack in place.
            runFrames(2);
            ASSERT_TRUE(dlc.IsDownloaded());
        }
        engine::AppInfo::current().internetReachability =
            c.online ? engine::NetworkReachability::ViaLocalArea : engine::NetworkReachability::NotReachable;
        eng().registerScene("fenmarch_dynamic_test", 9, [] {});
        engine::GameObject& go = engine::GameObject::create("FirstBootMenu");
        // Kept inactive while the component is added and its fields are set. Activated first, it
        // would decide with its default values.
        go.setActive(false);
        auto& boot = go.addComponent<script_firstBootMenu>();
        boot.downloadWeapons = c.downloadWeapons;
        boot.minFrames = 2;
        go.setActive(true);
        // Read without running a frame in between, so the decision has to be made during
        // activation.
        EXPECT_EQ(boot.waitingOnDLC, c.waits);
        const auto steps = funnelSteps();
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "1"), c.downloads);  // the download's own step
        // The social SDK depends on the network alone, not on whether the pack is wanted.
        EXPECT_EQ(hf::core::manager<FacebookPlugin>(root)->initCalls, c.online ? 1 : 0);
        // Five frames are more than the minimum of two, so a scene that still has not changed is
        // being held back by the pack.
        runFrames(5);
        EXPECT_EQ(eng().activeSceneName() == "fenmarch_dynamic", !c.waits);
        if (!c.waits) continue;
        // Clears the earlier steps, so that the list after the event holds nothing but the step
        // for the finished wait.
        Analytics::ClearSent();
        // Fires the pack's completion by hand. The waiting flag must fall at once, while the scene
        // change may take the two frames that follow.
        dlc.DLCCompleteEvent.invoke();
        EXPECT_FALSE(boot.waitingOnDLC);
        EXPECT_EQ(funnelSteps(), std::vector<std::string>{"2"});
        runFrames(2);
        EXPECT_EQ(eng().activeSceneName(), "fenmarch_dynamic");
    }
}

// ---------------------------------------------------------------- switcher and splash

TEST_F(FrontEndTest, TheSplashMovesToTheMainMenuAfterItsDelay) {
    completeFirstRun();
    ASSERT_TRUE(bootTo("UI"));
    // The clock is read after the scene has loaded, so a little of the 3 seconds may already be
    // gone. That explains the small allowance below the delay; the larger one above it leaves room
    // for the panel change.
    const double opened = eng().time().time;
    ASSERT_TRUE(runUntil([&] { return panel() == "MainMenu"; }, 400));
    EXPECT_GE(eng().time().time - opened, 3.0 - 0.05);
    EXPECT_LE(eng().time().time - opened, 3.0 + 0.3);
    // The panel counts as current while it is still coming in, so visibility is checked after the
    // transition has ended.
    settle();
    EXPECT_TRUE(shown("MainMenu/PlayButton"));
    EXPECT_FALSE(shown("SplashPanel"));
    EXPECT_EQ(text("MainMenu/TXT_PLAY"), "");  // the caption sits under the button
    EXPECT_EQ(text("MainMenu/PlayButton/TXT_PLAY"), "Play");
}

TEST_F(FrontEndTest, AContentDownloadDuringTheSplashReplacesItsPicture) {
    completeFirstRun();
    ASSERT_TRUE(bootTo("UI"));
    runFrames(1);
    ASSERT_EQ(panel(), "SplashPanel");
    auto* splash = ui::find(eng(), "GUICamera/Menus/SplashPanel")->getComponent<script_splashMenu>();
    ASSERT_NE(splash, nullptr);
    // Kept so that the built-in picture can be told from its replacement after the download.
    engine::GameObject* builtIn = splash->defaultLoadingScreen.get();
    ASSERT_EQ(splash->splashRoot.get(), builtIn);
    EXPECT_EQ(text("SplashPanel/DefaultSplash/TXT_SPLASH_TITLE"), "HOLLOWFIELD");

    // The pack brings the rare set's splash, a picture with its own texts.
    eng().registerTemplate("DLC/splash_night", [](engine::GameObject& root) {
        engine::createChild(root, "TXT_SPLASH_SUBTITLE").addComponent<engine::SpriteText>();
        engine::createChild(root, "picture");
    });
    // The same name links three things: the override here, the entry in the served bundle, and
    // through that entry the template "DLC/splash_night". If one of them differs, the picture is
    // not found.
    SpecialsData::Instance().SplashScreenOverride = "splash_night";
    WeaponDLCManager& dlc = *hf::core::manager<WeaponDLCManager>(*Hollowfield::Instance());
    engine::ContentBundleCache::current().serve(
        dlc.GetBundleURL(), engine::ContentBundle{{{"splash_night", "DLC/splash_night"}}}, 3);
    // Started while the splash is still up, since the swap has to happen before the panel moves
    // on.
    dlc.DownloadWeaponPack();
    ASSERT_TRUE(runUntil([&] { return dlc.IsDone(); }, 20));
    runFrames(1);

    engine::GameObject* shown = splash->splashRoot.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, builtIn);
    // The built-in picture is switched off and not destroyed, which is why the old pointer can
    // still be asked.
    EXPECT_FALSE(builtIn->activeSelf());
    EXPECT_TRUE(shown->activeInHierarchy());
    // The new picture must hang below the splash panel at its origin, or it would not be hidden
    // and moved together with it.
    EXPECT_EQ(shown->transform().parent(), &splash->transform());
    EXPECT_EQ(shown->transform().localPosition(), engine::Vec3(0.0f));
    auto* subtitle = shown->transform().find("TXT_SPLASH_SUBTITLE");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->gameObject().getComponent<engine::SpriteText>()->text(), "RUN. SHOOT. SURVIVE.");
    // The timed move to the main menu still comes.
    EXPECT_TRUE(runUntil([&] { return panel() == "MainMenu"; }, 400));
}

TEST_F(FrontEndTest, AStoredPanelOpensWithoutTransitionAndIsInitialisedOnTheNextFrame) {
    completeFirstRun();
    PP::SetLocalString(PP::LocalId::SHOW_PANEL, "SettingsMenu");
    ASSERT_TRUE(bootTo("UI"));
    auto* settings = ui::find(eng(), "GUICamera/Menus/SettingsMenu")->getComponent<script_settingsMenu>();
    ASSERT_NE(settings, nullptr);
    // The language is noted when the menu is initialised, so an empty value shows that this has
    // not happened yet, and "en-US" after the next frame shows that it has.
    EXPECT_TRUE(settings->languageOnEnter.empty());
    runFrames(1);  // the switcher's start, then its first update
    // The request is used once and then removed; left in place it would open the same panel on the
    // next visit to the front end.
    EXPECT_FALSE(PP::HasLocalKey(PP::LocalId::SHOW_PANEL));
    EXPECT_EQ(panel(), "SettingsMenu");
    EXPECT_FALSE(transitioning());
    EXPECT_EQ(settings->languageOnEnter, "en-US");
    // The splash never moves on by itself, and no connect offer is started.
    runSeconds(5);
    EXPECT_EQ(panel(), "SettingsMenu");
    EXPECT_FALSE(script_popupManager::Instance()->IsPopupLaunched(script_popupManager::POPUPS::DIVIZAVIDO));

    // A name that is no panel is dropped and the splash goes on as usual.
    PP::SetLocalString(PP::LocalId::SHOW_PANEL, "NoSuchMenu");
    // Loads the scene again within the same engine, so the profile value written just before is
    // what the new front end finds.
    eng().loadSceneNow("UI");
    runFrames(2);
    EXPECT_FALSE(PP::HasLocalKey(PP::LocalId::SHOW_PANEL));
    EXPECT_EQ(panel(), "SplashPanel");
}

TEST_F(FrontEndTest, PanelSwitchesWaitForTheDismissTransitionOrHappenInTheSameFrame) {
    bootToMainMenu();
    switcher().Settings();
    // No panel is current while the old one is fading, so an empty name is the expected state here
    // and not a failed switch.
    EXPECT_EQ(panel(), "");  // the main menu fades out first
    settle();
    EXPECT_EQ(panel(), "SettingsMenu");
    // Without a forward-dismiss transition the next panel comes in at once.
    ui::currentPanel(eng())
        ->transitions[std::size_t(engine::SpritePanel::TRANSITIONS::DISMISS_FORWARD)]
        .steps.clear();
    // Going from the settings to the credits is a forward move and uses the transition just
    // emptied. The panel is read with no frame in between, so the switch must happen inside the
    // call.
    switcher().Credits();
    EXPECT_EQ(panel(), "CreditsMenu");
}

TEST_F(FrontEndTest, MainFromTheMainMenuDoesNothingAndLeavingTheLeaderboardsShowsTheInterstitial) {
    bootToMainMenu();
    // The banner counter serves as a witness: an unchanged count shows that Main() left before
    // doing any of its work.
    const int hides = AdManager::HideBannerCalls();
    switcher().Main();
    EXPECT_EQ(AdManager::HideBannerCalls(), hides);
    EXPECT_EQ(panel(), "MainMenu");

    // Settings and back: no interstitial.
    ASSERT_TRUE(press("MainMenu/SettingsButton"));
    ASSERT_TRUE(press("SettingsMenu/BackButton"));
    EXPECT_EQ(panel(), "MainMenu");
    EXPECT_TRUE(InterstitialManager::ShowRequests().empty());

    ASSERT_TRUE(press("MainMenu/LeaderboardsButton"));
    EXPECT_EQ(panel(), "LeaderboardsMenu");
    ASSERT_TRUE(press("LeaderboardsMenu/BackButton"));
    EXPECT_EQ(panel(), "MainMenu");
    // Compares the whole list, so a second request, or one made when opening the leaderboards,
    // would fail as well.
    EXPECT_EQ(InterstitialManager::ShowRequests(), std::vector<std::string>{"return_from_leaderboards"});
}

TEST_F(FrontEndTest, PlayGoesThroughLoadingIntoTheRun) {
    bootToMainMenu();
    const int stops = AdManager::StopPreloadingCalls();
    // Switched off first, because it must be the play button that turns it on for the run.
    engine::Input::setMultiTouchEnabled(false);
    ASSERT_TRUE(press("MainMenu/PlayButton"));
    Hollowfield* root = Hollowfield::Instance();
    // The run's scene is noted on the root while the loading scene is shown in between, so both
    // the note here and the visit to "Loading" further down are checked.
    EXPECT_EQ(root->GetNextScene(), "fenmarch_dynamic");
    EXPECT_EQ(AdManager::StopPreloadingCalls(), stops + 1);
    EXPECT_TRUE(engine::Input::multiTouchEnabled());
    // The score to beat: the classic board, two lines, asked of the backend.
    const auto& board = hf::core::manager<LeaderboardManager>(*root)->GetOmbrelLeaderboard();
    EXPECT_EQ(board->id, "distance");
    EXPECT_EQ(board->numEntries, 2);
    // The request has gone out but no answer has been taken in, so the board must not claim to
    // have results.
    EXPECT_FALSE(board->resultsFilled);
    EXPECT_EQ(hf::core::manager<Zentro>(*root)->backend.received,
              std::vector<std::string>{"leaderboards/get"});
    // Remembered inside the wait, because the loading scene is already gone by the time the wait
    // ends.
    bool sawLoading = false;
    ASSERT_TRUE(runUntil(
        [&] {
            sawLoading = sawLoading || eng().activeSceneName() == "Loading";
            return eng().activeSceneName() == "fenmarch_dynamic";
        },
        600));
    EXPECT_TRUE(sawLoading);
}

TEST_F(FrontEndTest, TheWholeRoadBootSplashMainPlayRunDeathAndBackToTheFrontEnd) {
    bootToMainMenu();
    ASSERT_TRUE(press("MainMenu/PlayButton"));
    ASSERT_TRUE(runUntil([&] { return eng().activeSceneName() == "fenmarch_dynamic"; }, 600));
    runFrames(1);
    ASSERT_NE(script_moveAction::Instance(), nullptr);
    // Lets the run play itself. It can be set only once the scene has had a frame to bring up the
    // instance checked above.
    script_moveAction::Instance()->AIControlled = true;
    // The auto-play taps away the tutorials that pause the run.
    const hf::run::RunReport r = hf::run::playRun(eng(), 600.0, [] {
        hf::ui::TapAwayPopup();
        return false;
    });
    // The run must end by death and be handed on, not merely use up the 600 seconds it is given.
    ASSERT_TRUE(r.died);
    ASSERT_TRUE(r.handedOff);
    // The results screen stands in: its way back is the front end.
    eng().loadScene("UI");
    ASSERT_TRUE(runUntil([&] { return eng().activeSceneName() == "UI"; }, 10));
    ASSERT_TRUE(runUntil([&] { return panel() == "MainMenu"; }, 400));
    // A distance other than "0m" shows that the run's result reached the lifetime total and was
    // read again by the new front end.
    EXPECT_NE(text("MainMenu/value_totalDistance"), "0m");
}

TEST_F(FrontEndTest, TheConnectOfferComesTwoSecondsAfterTheFrontEndOpensWhenItsRulesAllow) {
    struct Case {
        const char* name;
        int timesPlayed;
        bool alreadyShown, online, loggedIn, sdkLate;
        bool offered;
    };
    // The rows after the first change one condition each against the offered case, so a failing
    // row names the rule that broke.
    const Case cases[] = {
        {"offered", 4, false, true, false, false, true},
        {"too few games", 1, false, true, false, false, false},
        {"already shown", 4, true, true, false, false, false},
        {"offline", 4, false, false, false, false, false},
        {"logged in", 4, false, true, true, false, false},
        // The SDK is not up at the 2 s mark and the main menu is not showing after the wait.
        {"late SDK, no main menu", 4, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        PP::SetInt(PP::CloudId::timesPlayed, c.timesPlayed);
        PP::SetLocalInt(PP::LocalId::FACEBOOK_POPUP_SHOWN, c.alreadyShown ? 1 : 0);
        completeFirstRun();
        engine::AppInfo::current().internetReachability =
            c.online ? engine::NetworkReachability::ViaLocalArea : engine::NetworkReachability::NotReachable;
        ASSERT_TRUE(bootTo("UI"));
        FacebookPlugin& social = *hf::core::manager<FacebookPlugin>(*Hollowfield::Instance());
        // Set after the boot, because the plugin belongs to the root that the boot creates.
        social.loggedIn = c.loggedIn;
        if (c.sdkLate) social.initialized = false;
        // At 1.5 seconds, short of the 2-second mark, no case may show the offer yet.
        runSeconds(1.5);
        auto* popups = script_popupManager::Instance();
        EXPECT_FALSE(popups->IsPopupLaunched(script_popupManager::POPUPS::DIVIZAVIDO));
        // The late SDK comes up after 1.5 + 1.5 = 3 seconds, past the mark, and the check follows
        // at 4 seconds. The other cases are checked at 1.5 + 1 = 2.5 seconds.
        if (c.sdkLate) {
            runSeconds(1.5);
            social.initialized = true;
        }
        runSeconds(1);
        EXPECT_EQ(popups->IsPopupLaunched(script_popupManager::POPUPS::DIVIZAVIDO), c.offered);
        // The conditional applies to both flags together: 1 if the offer came now or had been
        // shown before, otherwise 0. A refused offer must not use up the one showing.
        EXPECT_EQ(PP::GetLocalInt(PP::LocalId::FACEBOOK_POPUP_SHOWN), c.offered || c.alreadyShown ? 1 : 0);
    }
}

TEST_F(FrontEndTest, FromPlayTheControllerGoesDownToAchievementsElseToSettings) {
    bootToMainMenu();
    auto* menu = ui::find(eng(), "GUICamera/Menus/MainMenu")->getComponent<script_mainMenu>();
    ASSERT_NE(menu, nullptr);
    // Turns the menu's tier and button position into an object name, with an empty string where
    // the grid has no button, so that a bad position fails the comparison instead of crashing.
    auto current = [&] {
        BaseMenu::Button* b = menu->GetButton(menu->currentTier, menu->currentButton);
        return b ? b->gameObject().name() : std::string();
    };
    EXPECT_EQ(current(), "PlayButton");
    ui::next();
    EXPECT_EQ(current(), "AchievementsButton");
    // Up from a small button lands on the play button's tier.
    ui::tierUp();
    EXPECT_EQ(menu->currentTier, 1);

    // Without the game-services button the move goes to the settings button.
    menu->achievementsButton = nullptr;
    // The grid is built in Init(), so removing the button takes effect only after this call, which
    // also puts the selection back on the play button.
    menu->Init();
    EXPECT_EQ(current(), "PlayButton");
    ui::next();
    EXPECT_EQ(current(), "SettingsButton");
}

// ---------------------------------------------------------------- main menu

TEST_F(FrontEndTest, OnATelevisionThePlayButtonIsItsVariantAndTheUpdateRequestNeverShows) {
    completeFirstRun();
    // Set before the front end loads, because the main menu chooses its buttons while it is being
    // set up.
    engine::AppInfo::current().isTV = true;
    // On a phone this value would bring up the update request, so its absence below is due to the
    // television.
    PP::SetLocalString(PP::LocalId::UPDATE_MESSAGE_SENT, "False");
    ASSERT_TRUE(bootTo("UI"));
    ASSERT_TRUE(runUntil([&] { return panel() == "MainMenu" && !transitioning(); }, 400));
    EXPECT_TRUE(shown("MainMenu/PlayButtonTV"));
    EXPECT_FALSE(shown("MainMenu/PlayButton"));
    EXPECT_FALSE(shown("MainMenu/TavlinButton"));
    EXPECT_FALSE(shown("MainMenu/MerchButton"));
    EXPECT_FALSE(shown("MainMenu/LeaderboardsButton"));
    EXPECT_FALSE(
        script_popupManager::Instance()->IsPopupLaunched(script_popupManager::POPUPS::UPGRADE_MESSAGE));
    // The stored value stays as it was, so the request is skipped and not marked as shown.
    EXPECT_EQ(PP::GetLocalString(PP::LocalId::UPDATE_MESSAGE_SENT), "False");
    auto* menu = ui::find(eng(), "GUICamera/Menus/MainMenu")->getComponent<BaseMenu>();
    // The controller's starting position must follow the swap too; otherwise it would point at the
    // hidden play button.
    EXPECT_EQ(menu->GetButton(menu->defaultTier, menu->defaultButton)->gameObject().name(), "PlayButtonTV");
}

TEST_F(FrontEndTest, TheUpdateRequestShowsOncePerAnnouncedVersion) {
    struct Case {
        const char* stored;
        bool shows;
    };
    // A text that can't be read as a bool counts like "False" and shows the request. "True" means
    // it has been shown, and with no key there is no announcement to show.
    for (const Case& c :
         {Case{"False", true}, Case{"not a bool", true}, Case{"True", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        restart();
        if (c.stored) PP::SetLocalString(PP::LocalId::UPDATE_MESSAGE_SENT, c.stored);
        bootToMainMenu();
        auto* popups = script_popupManager::Instance();
        EXPECT_EQ(popups->IsPopupLaunched(script_popupManager::POPUPS::UPGRADE_MESSAGE), c.shows);
        if (c.stored) {
            EXPECT_EQ(PP::GetLocalString(PP::LocalId::UPDATE_MESSAGE_SENT), c.shows ? "True" : c.stored);
        }
        if (!c.shows) continue;
        // Asked once, even when nothing else is saved afterwards.
        engine::IoResult read;
        // Reads the preferences file itself and not the profile in memory, so the mark has to be
        // on disk the moment the request is shown.
        const auto saved =
            engine::ReadWholeFile(eng().fileSystem(), engine::Prefs::store().filePath().string(), read);
        ASSERT_TRUE(saved) << read.message;
        const std::size_t at = saved->find("UPDATE_MESSAGE_SENT");
        ASSERT_NE(at, std::string::npos) << *saved;
        // Searches 40 characters from the start of the key. The key takes 19 of them, which leaves
        // 21 for the separator and the value.
        EXPECT_NE(saved->substr(at, 40).find("True"), std::string::npos) << saved->substr(at, 40);
        popups->DismissPopup();
        runSeconds(1);
        // Leaves the main menu and enters it again, because entering is what could bring the
        // request up a second time.
        switcher().Settings();
        settle();
        switcher().Main();
        settle();
        EXPECT_FALSE(popups->IsPopupLaunched(script_popupManager::POPUPS::UPGRADE_MESSAGE));
    }
}

TEST_F(FrontEndTest, TheMainMenuShowsTheLifetimeTotalsAndHidesTheDeveloperButtonInRelease) {
    PP::SetInt(PP::CloudId::totalDistance, 12345);
    PP::SetInt(PP::CloudId::totalKills, 678);
    // Left as if by an earlier debug session. A release front end must set both back to 0, since
    // it offers no button to undo them.
    PP::SetLocalInt(PP::LocalId::HUD_OFF, 1);
    PP::SetLocalInt(PP::LocalId::INVINCIBLE, 1);
    bootToMainMenu();
    // The distance gets a thousands separator and its unit, 12345 becoming "12,345m", while the
    // kills are shown as a bare number.
    EXPECT_EQ(text("MainMenu/value_totalDistance"), "12,345m");
    EXPECT_EQ(text("MainMenu/value_totalKills"), "678");
    EXPECT_FALSE(shown("MainMenu/DebugButton"));
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::HUD_OFF), 0);
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::INVINCIBLE), 0);
    // A hidden button must refuse the tap too, not just be invisible.
    EXPECT_FALSE(ui::tap(eng(), "GUICamera/Menus/MainMenu/DebugButton"));
}

TEST_F(FrontEndTest, TheBackKeyQuitsOnlyWhenNoPopupTookIt) {
    bootToMainMenu();
    // With this popup open, the first back key has to close it and go no further. Once it is gone,
    // the second reaches the main menu and quits.
    script_popupManager::Instance()->LaunchInternetConnectionPopup();
    runSeconds(1);
    backKey();
    EXPECT_FALSE(engine::AppInfo::current().quitRequested());
    runSeconds(1);
    EXPECT_EQ(script_popupManager::Instance()->GetActivePopupCount(), 0);
    EXPECT_TRUE(ui::isShown(eng(), "GUICamera/Menus/MainMenu")) << panel();
    // Checked before the second press, because a back key still blocked by the popup would make
    // the quit fail for another reason.
    EXPECT_TRUE(Hollowfield::Instance()->CanHitBack());
    backKey();
    EXPECT_TRUE(engine::AppInfo::current().quitRequested());
}

// ---------------------------------------------------------------- settings and credits

TEST_F(FrontEndTest, TheFirstSettingsVisitStoresTouchAndShowsItSelected) {
    bootToMainMenu();
    // The key must be missing at first, as it is the visit to the settings that stores the
    // default.
    EXPECT_FALSE(PP::HasLocalKey(PP::LocalId::CONTROL_METHOD));
    ASSERT_TRUE(press("MainMenu/SettingsButton"));
    runFrames(2);  // the scheme is re-applied through a timed call
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::CONTROL_METHOD), 1);
    EXPECT_TRUE(shown("SettingsMenu/Schemes/TouchButtonSelected"));
    EXPECT_FALSE(shown("SettingsMenu/Schemes/TouchButton"));
    EXPECT_TRUE(shown("SettingsMenu/Schemes/TiltButton"));
    EXPECT_TRUE(shown("SettingsMenu/TXT_CHOOSE_A_SCHEME"));
    EXPECT_FALSE(shown("SettingsMenu/Keyboard"));

    // Another layout: the old one's button comes back, the new one shows selected.
    ASSERT_TRUE(press("SettingsMenu/Schemes/StickLeftButton"));
    // A scheme has two objects, a plain button and a selected one, and exactly one of them is
    // visible. Going from 1 to 2 must therefore change both pairs, which the next three lines
    // check.
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::CONTROL_METHOD), 2);
    EXPECT_TRUE(shown("SettingsMenu/Schemes/TouchButton"));
    EXPECT_TRUE(shown("SettingsMenu/Schemes/StickLeftButtonSelected"));
    EXPECT_FALSE(shown("SettingsMenu/Schemes/TouchButtonSelected"));
}

TEST_F(FrontEndTest, TheSettingsShowTheCoinDoublerOnlyWhenOwnedAndTheirButtonsAreHeard) {
    bootToMainMenu();
    const engine::AudioListener& audio = engine::AudioListener::current();
    ASSERT_TRUE(press("MainMenu/SettingsButton"));
    EXPECT_FALSE(shown("SettingsMenu/CoinDoublerIcon"));
    // A count of 1 also means that the tap was not heard twice, once from the button and once from
    // the panel change.
    EXPECT_EQ(audio.count("ui_CLICK"), 1u) << "a tap on a plain button clicks";
    ASSERT_TRUE(press("SettingsMenu/BackButton"));
    EXPECT_EQ(audio.count("ui_BACK"), 1u);

    ASSERT_NE(script_perkManager::instance(), nullptr);
    // Grants the doubler directly without going through the store. The menu is opened again
    // afterwards, so the icon is decided anew on entry.
    script_perkManager::instance()->DoublerPurchased();
    ASSERT_TRUE(press("MainMenu/SettingsButton"));
    EXPECT_TRUE(shown("SettingsMenu/CoinDoublerIcon"));
}

TEST_F(FrontEndTest, SoundAndMusicTogglesStoreTheChoiceAndSetTheVolume) {
    bootToMainMenu();
    ASSERT_TRUE(press("MainMenu/SettingsButton"));
    ASSERT_TRUE(press("SettingsMenu/SoundButton"));
    // Despite its name the key holds 1 when the sound is off, together with a volume of 0; 0 means
    // on. The music key further down works the same way.
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::SOUND_ENABLED), 1);
    EXPECT_EQ(engine::AudioListener::current().volume, 0.0f);
    EXPECT_EQ(text("SettingsMenu/SoundButton/SoundToggle"), "");
    ASSERT_TRUE(press("SettingsMenu/SoundButton"));
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::SOUND_ENABLED), 0);
    EXPECT_EQ(engine::AudioListener::current().volume, 1.0f);

    // The music source sits on the settings panel's own object, so the toggle is checked by
    // whether that source is playing.
    auto* music = ui::find(eng(), "GUICamera/Menus/SettingsMenu")->getComponent<engine::AudioSource>();
    ASSERT_TRUE(press("SettingsMenu/MusicButton"));
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::MUSIC_ENABLED), 1);
    EXPECT_FALSE(music->isPlaying());
    ASSERT_TRUE(press("SettingsMenu/MusicButton"));
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::MUSIC_ENABLED), 0);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(FrontEndTest, ALanguageChangeReloadsTheFrontEndOnlyThroughTheBackButton) {
    bootToMainMenu();
    ASSERT_TRUE(press("MainMenu/SettingsButton"));
    ASSERT_TRUE(press("SettingsMenu/SoundButton"));  // a setting that must survive the reload
    ASSERT_TRUE(press("SettingsMenu/LanguageButton"));
    EXPECT_EQ(text("SettingsMenu/BackButton/TXT_BACK"), "Retour");
    // The back key returns without a reload.
    backKey();
    settle();
    EXPECT_EQ(panel(), "MainMenu");
    // Taken after the return by back key, so that the comparison below concerns the reload alone.
    const auto* menus = ui::find(eng(), "GUICamera/Menus");

    ASSERT_TRUE(press("MainMenu/SettingsButton"));
    // The second step starts from French, the choice made on the first visit, and so reaches
    // German. This also shows that leaving by the back key keeps the choice.
    ASSERT_TRUE(press("SettingsMenu/LanguageButton"));
    ASSERT_TRUE(ui::tap(eng(), "GUICamera/Menus/SettingsMenu/BackButton"));
    // Both taps come with no frame in between, while the old menu still stands. The second must
    // not start another reload, as the count of 1 shows.
    ASSERT_TRUE(ui::tap(eng(), "GUICamera/Menus/SettingsMenu/BackButton"));  // once only
    auto* settings = ui::find(eng(), "GUICamera/Menus/SettingsMenu")->getComponent<script_settingsMenu>();
    EXPECT_EQ(settings->frontEndReloads, 1);
    ASSERT_TRUE(runUntil([&] { return ui::find(eng(), "GUICamera/Menus") != menus; }, 20));
    runFrames(2);
    EXPECT_EQ(Hollowfield::Instance()->strings->CurrentLangaugeDefinition().stringtableName, "German");
    EXPECT_EQ(PP::GetLocalString(PP::LocalId::LANGUAGE), "de-DE");
    EXPECT_EQ(PP::GetLocalInt(PP::LocalId::SOUND_ENABLED), 1);
    EXPECT_EQ(text("MainMenu/PlayButton/TXT_PLAY"), "Spielen");
}

TEST_F(FrontEndTest, AnUnknownStoredLanguageFallsBackToEnglish) {
    // The system language is set to French to show that an unknown stored code leads to English
    // and not to the language of the device.
    engine::AppInfo::current().systemLanguage = engine::SystemLanguage::French;
    PP::SetLocalString(PP::LocalId::LANGUAGE, "xx-XX");
    bootToMainMenu();
    EXPECT_EQ(Hollowfield::Instance()->strings->CurrentLangaugeDefinition().stringtableName, "English");
}

TEST_F(FrontEndTest, TheCreditsShowTheSupportIdOnlyWhenLoggedInAndTheirListWraps) {
    bootToMainMenu();
    ASSERT_TRUE(press("MainMenu/SettingsButton"));
    ASSERT_TRUE(press("SettingsMenu/CreditsButton"));
    EXPECT_EQ(panel(), "CreditsMenu");
    EXPECT_FALSE(shown("CreditsMenu/value_zentroID"));
    auto* list = ui::find(eng(), "GUICamera/Menus/CreditsMenu")->getComponent<script_textList>();
    ASSERT_NE(list, nullptr);
    // The scroll checks below need a list long enough to have an extent of its own.
    ASSERT_GT(list->lines().size(), 3u);
    EXPECT_EQ(ui::text(eng(), "GUICamera/Menus/CreditsMenu/TextList/CreditsLine(Clone)"), "HOLLOWFIELD");
    // The offset is negative and grows downwards with the lines. An empty list stands at minus two
    // gaps, so a filled one must lie below that.
    EXPECT_LT(list->maxYOffset, -2.0f * list->yGapOffset);
    // Past the end the list goes back by its extent.
    auto& t = list->TextList->transform();
    // Starts half a unit short of the turning point: with a maxYOffset of -10 the list would stand
    // at 9.5. The scroll that follows carries it over the edge.
    t.setLocalPosition(engine::Vec3(0.0f, -list->maxYOffset - 0.5f, 0.0f));
    list->UpdateScrolling(1.0f);
    EXPECT_LT(t.localPosition().y, -list->maxYOffset);
    EXPECT_LT(t.localPosition().y, 10.0f);
    // Back to the settings, and a logged-in player sees the id.
    ASSERT_TRUE(press("CreditsMenu/BackButton"));
    EXPECT_EQ(panel(), "SettingsMenu");
    hf::core::manager<Zentro>(*Hollowfield::Instance())->userId = 4242;
    // Scrolling is switched off so that the position read at the end is the one set on entry and
    // has not moved since.
    list->autoScroll = false;
    ASSERT_TRUE(press("SettingsMenu/CreditsButton"));
    EXPECT_TRUE(shown("CreditsMenu/value_zentroID"));
    EXPECT_EQ(text("CreditsMenu/value_zentroID"), "DIVIZAVIDO ID: 4242");
    // The list was left at a scrolled position above, so this shows that entering the credits puts
    // it back to the start.
    EXPECT_EQ(list->TextList->transform().localPosition().y, list->yStartOffset);
}

TEST_F(FrontEndTest, AnEmptyCreditsFileGivesTwoGapsAndNoLines) {
    auto& go = engine::GameObject::create("credits");
    auto& list = go.addComponent<script_textList>();
    list.TextList = &engine::createChild(go, "TextList");
    // Names that lead to no text stand in for an empty file. The list is built by hand, as no
    // front end is needed for this.
    list.textData = std::make_unique<TextDataLoader>("nothing", "here", false);
    list.PopulateTextList();
    EXPECT_TRUE(list.lines().empty());
    // With a gap g and no lines the extent is exactly -2g, the same base that the filled list is
    // compared with in the credits test.
    EXPECT_EQ(list.maxYOffset, -2.0f * list.yGapOffset);
}

}  // namespace

namespace {

// Runs the settings on differing devices. Beside visibility it looks at the controller's grid,
// because a hidden button that stayed in the grid could still be selected.
class SettingsDeviceTest : public FrontEndTest {
  protected:
    BaseMenu& settingsMenu() {
        return *ui::find(eng(), "GUICamera/Menus/SettingsMenu")->getComponent<BaseMenu>();
    }
    bool inGrid(const std::string& button) {
        auto* b = ui::find(eng(), "GUICamera/Menus/SettingsMenu/" + button)->getComponent<engine::UIButton>();
        // Searches from tier 0; a negative result means that the button is not part of the grid.
        return settingsMenu().FindBaseMenuButtonId(0, b) >= 0;
    }
};

TEST_F(SettingsDeviceTest, TheGraphicsButtonIsLeftOutOnIOSAndTheContactButtonOnTelevisions) {
    struct Case {
        const char* name;
        engine::RuntimePlatform platform;
        bool tv, graphics, contact;
    };
    // The television is an Android device with the TV flag set, so the contact button depends on
    // the flag while the graphics button depends on the platform.
    const Case cases[] = {
        {"phone", engine::RuntimePlatform::Android, false, true, true},
        {"iOS", engine::RuntimePlatform::IPhonePlayer, false, false, true},
        {"television", engine::RuntimePlatform::Android, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::EngineConfig cfg = defaultConfig();
        cfg.platform = c.platform;
        restart(cfg);
        completeFirstRun(cfg);
        // The platform travels in the configuration, but the TV flag is set on the running engine.
        // It therefore has to follow the restart and come before the front end loads.
        engine::AppInfo::current().isTV = c.tv;
        ASSERT_TRUE(bootTo("UI"));
        ASSERT_TRUE(runUntil([&] { return panel() == "MainMenu" && !transitioning(); }, 400));
        // Goes through the switcher and not through a button, so the cases don't depend on which
        // main menu buttons a device shows.
        switcher().Settings();
        settle();
        ASSERT_EQ(panel(), "SettingsMenu");
        EXPECT_EQ(shown("SettingsMenu/GraphicsButton"), c.graphics);
        EXPECT_EQ(inGrid("GraphicsButton"), c.graphics);
        EXPECT_EQ(shown("SettingsMenu/ContactUsButton"), c.contact);
        EXPECT_EQ(inGrid("ContactUsButton"), c.contact);
    }
}

TEST_F(SettingsDeviceTest, AGameControllerShowsItsOwnLayoutInsteadOfTheTouchSchemes) {
    bootToMainMenu();
    ASSERT_TRUE(press("MainMenu/SettingsButton"));
    runFrames(2);
    auto& settings = *ui::find(eng(), "GUICamera/Menus/SettingsMenu")->getComponent<script_settingsMenu>();
    struct Case {
        CONTROLLER_TYPE type;
        const char* layout;  // the panel group shown, "" for none
        std::vector<std::pair<std::string, std::string>> texts;
    };
    const Case cases[] = {
        {CONTROLLER_TYPE::MOGA_PRO,
         "MogaPro",
         {{"txt_moga_pro", "MOGA PRO Controls"},
          {"txt_fire_weapon", "Fire"},
          {"txt_menu_back", "Back"},
          {"txt_menu_player", "Move"},
          {"txt_menu_select", "Select"}}},
        {CONTROLLER_TYPE::MOGA_POCKET, "MogaPocket", {{"txt_moga_pocket", "MOGA POCKET Controls"}}},
        {CONTROLLER_TYPE::BLUE_GOJI,
         "Goji",
         {{"txt_goji", "GOJI Controls"},
          {"txt_menu_left", "Left"},
          {"txt_menu_right", "Right"},
          {"txt_menu_select", "Select / Fire"},
          {"txt_menu_dismiss", "Back / Fire"},
          {"txt_menu_pause", "Pause : X + A"}}},
        {CONTROLLER_TYPE::SHIELD, "Odie", {}},
        {CONTROLLER_TYPE::GENERIC_GAMEPAD, "Odie", {}},
    };
    const char* layouts[] = {"MogaPro", "MogaPocket", "Goji", "Odie", "Keyboard"};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::name(c.type));
        // Goes straight from one controller to the next without returning to touch, so each swap
        // also has to hide the layout before it.
        settings.SwapToControllerScheme(true, c.type);
        for (const char* l : layouts) {
            // The "Odie" layout is looked up by its own object, the other four by the group inside
            // them.
            const std::string shownPath =
                std::string("SettingsMenu/") + l + (std::string(l) == "Odie" ? "" : "/panel_grp");
            // Compares all five layouts with the expected one, so a layout left over from the
            // previous case fails here.
            EXPECT_EQ(shown(shownPath), std::string(l) == c.layout) << l;
        }
        for (const auto& [name, value] : c.texts)
            EXPECT_EQ(text(std::string("SettingsMenu/") + c.layout + "/panel_grp/" + name), value) << name;
        EXPECT_FALSE(shown("SettingsMenu/Schemes/TouchButtonSelected"));
        EXPECT_FALSE(shown("SettingsMenu/Schemes/TiltButton"));
        EXPECT_FALSE(shown("SettingsMenu/TXT_CHOOSE_A_SCHEME"));
        EXPECT_FALSE(shown("SettingsMenu/TXT_WEAPON_ONLY"));
    }
    // The Goji's fire and weapon hints stay hidden; no fader shows over a layout.
    settings.SwapToControllerScheme(true, CONTROLLER_TYPE::BLUE_GOJI);
    EXPECT_FALSE(shown("SettingsMenu/Goji/panel_grp/txt_fire_weapon"));
    EXPECT_FALSE(shown("SettingsMenu/Goji/panel_grp/txt_howToUseWeapons"));
    for (const char* l : {"MogaPro", "MogaPocket", "Goji"})
        EXPECT_FALSE(shown(std::string("SettingsMenu/") + l + "/bkg_fader")) << l;

    // The controller goes: the touch schemes come back with the stored one selected.
    settings.SwapToControllerScheme(false);
    for (const char* l : layouts) EXPECT_FALSE(shown(std::string("SettingsMenu/") + l)) << l;
    EXPECT_TRUE(shown("SettingsMenu/Schemes/TouchButtonSelected"));
    EXPECT_TRUE(shown("SettingsMenu/Schemes/TiltButton"));
    EXPECT_TRUE(shown("SettingsMenu/TXT_CHOOSE_A_SCHEME"));
}

TEST_F(SettingsDeviceTest, TheKeyboardSchemeShowsTheKeyboardLayoutInsteadOfTheTouchSchemes) {
    // Scheme 4 is stored before the boot, so the first visit to the settings finds a choice and
    // must not replace it with touch.
    PP::SetLocalInt(PP::LocalId::CONTROL_METHOD, 4);
    bootToMainMenu();
    ASSERT_TRUE(press("MainMenu/SettingsButton"));
    runFrames(2);
    EXPECT_TRUE(shown("SettingsMenu/Keyboard"));
    EXPECT_EQ(text("SettingsMenu/Keyboard/panel_grp/txt_select"), "Fire");
    // No controller is connected here, so it is the stored scheme alone that hides the touch
    // buttons and their heading.
    EXPECT_FALSE(shown("SettingsMenu/Schemes/TouchButton"));
    EXPECT_FALSE(shown("SettingsMenu/TXT_CHOOSE_A_SCHEME"));
}

}  // namespace
