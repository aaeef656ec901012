// The run's pause menu: what it offers, the steering schemes, the toggles, the tabs and the
// three ways out (resume, quit to the front end, restart).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "core/localisation/StringTable.h"
#include "engagement/AdManager.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/boards/script_achievements.h"
#include "progression/missions/script_microgoalManager.h"
#include "run/RunFixture.h"
#include "run/script_gameGUI.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/hud/script_pauseMenu.h"

namespace hftest {
namespace {

using LocalId = PlayerProfile::LocalId;

// Starts a run and opens the menu through the HUD, the way a player gets there. The hud and menu
// pointers are null until pause() has run, so a test calls it before touching either.
class PauseMenuTest : public RunFixture {
  protected:
    void pause() {
        startPlaying();
        hud = script_HUDMenu::GetInstance();
        ASSERT_NE(hud, nullptr);
        hud->Pause();
        ASSERT_TRUE(script_gameGUI::gamePaused);
        menu = hud->pauseMenu.get();
        ASSERT_NE(menu, nullptr);
    }
    // The buttons of a grid tier, by object name.
    std::vector<std::string> tier(int t) {
        // Slots for which GetButton() gives null are skipped, so the list can be shorter than
        // NumOfButtonsInTier() says.
        std::vector<std::string> out;
        for (int i = 0; i < menu->NumOfButtonsInTier(t); ++i)
            if (auto* b = menu->GetButton(t, i)) out.push_back(b->gameObject().name());
        return out;
    }
    // Reads the file on disk instead of asking the profile, so a key found here proves that the
    // value was saved and not merely set. A file that cannot be opened gives an empty string.
    std::string savedPrefs() const {
        std::ifstream in(dir_.path() / "persistent" / "prefs.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    script_HUDMenu* hud = nullptr;
    script_pauseMenu* menu = nullptr;
};

TEST_F(PauseMenuTest, TheGridOffersExitOnlyAfterAFirstCompletedRunAndNoLanguageInRussian) {
    pause();
    EXPECT_TRUE(menu->exitButton->activeSelf());
    EXPECT_EQ(tier(0),
              (std::vector<std::string>{"ButtonExit", "ButtonLanguage", "ButtonSound", "ButtonPlay"}));
    EXPECT_EQ(tier(1), (std::vector<std::string>{"ButtonMissions", "ButtonControls"}));

    // The menu looks at the count when Init() runs, so changing it has to be followed by another
    // Init().
    root->playthroughs = 0;  // a first run: the player cannot leave it
    menu->Init();
    EXPECT_FALSE(menu->exitButton->activeSelf());

    StringTable::LanguageDefinitons russianLanguage;
    russianLanguage.systemLangauge = engine::SystemLanguage::Russian;
    russianLanguage.stringtableName = "Russian";
    russianLanguage.cultureID = "ru-RU";
    root->strings->SetLanguageByLanguageDefinition(russianLanguage);
    // Confirms that the language really changed. Otherwise a failure further down could not be
    // told from a menu that ignores the language.
    ASSERT_EQ(root->strings->CurrentLangaugeDefinition().systemLangauge, engine::SystemLanguage::Russian);
    menu->Init();
    EXPECT_FALSE(menu->langaugeToggle->gameObject().activeSelf());
    // The language button drops out and the rest keep their order. playthroughs is still 0, yet
    // ButtonExit is listed, because tier() names buttons without asking whether they are active.
    EXPECT_EQ(tier(0), (std::vector<std::string>{"ButtonExit", "ButtonSound", "ButtonPlay"}));
}

TEST_F(PauseMenuTest, ASchemeChoiceIsStoredSavedAndShownAndOffThePhonesIsTheKeyboard) {
    pause();
    struct Case {
        const char* name;
        engine::RuntimePlatform platform;
        const char* button;  // the method the scheme button calls
        int stored;
    };
    // The rows run in order on one menu, so the second row presses a scheme that is already chosen
    // and must leave it chosen. The last row stores 4 because of its platform, although the method
    // called is SetTouch.
    const Case cases[] = {
        {"stick on the left", engine::RuntimePlatform::Android, "SetVirtualRight", 2},
        {"the same again", engine::RuntimePlatform::Android, "SetVirtualRight", 2},
        {"tilt", engine::RuntimePlatform::IPhonePlayer, "SetTilt", 0},
        {"touch on a desktop", engine::RuntimePlatform::WindowsPlayer, "SetTouch", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::AppInfo::current().setPlatform(c.platform);
        // Moves the mode away from the expected value before the call. Without this the repeated
        // row would pass even if the button did nothing.
        controls().mode = TouchControls2::CONTROL_MODE::CONTROLLER;  // the steering is laid out again
        menu->callMethod(c.button);
        EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::CONTROL_METHOD), c.stored);
        EXPECT_EQ(int(controls().GetMode()), c.stored);
        EXPECT_NE(savedPrefs().find("CONTROL_METHOD"), std::string::npos);
        // A stored value can lie past the end of the image array, as the keyboard's 4 may. Such a
        // scheme has no picture to check, and the guard keeps the index in range.
        if (c.stored < int(menu->controlButtonsImages.size())) {
            EXPECT_EQ(menu->previousState, c.stored);
            for (int j = 0; j < int(menu->controlButtonsImages.size()); ++j) {
                // Image and button at one index are opposites. With 2 stored, image 2 is on and
                // button 2 is off, while at the other indices the button is on and the image off.
                EXPECT_EQ(menu->controlButtonsImages[std::size_t(j)]->activeSelf(), j == c.stored) << j;
                EXPECT_EQ(menu->controlButtons[std::size_t(j)]->gameObject().activeSelf(), j != c.stored)
                    << j;
            }
        }
    }
}

TEST_F(PauseMenuTest, TheStoredSchemeIsReappliedAtEveryPause) {
    // Stored before pause(), because opening the menu is what reads it.
    PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, 3);
    pause();
    EXPECT_EQ(menu->previousState, 3);
    EXPECT_TRUE(menu->controlButtonsImages[3]->activeSelf());
    // Changes the mode behind the menu's back, so finding STICK_RIGHT a frame later proves that
    // the pause applied the stored 3 itself.
    controls().mode = TouchControls2::CONTROL_MODE::TOUCH;
    runFrames(1);  // the scheme button's method runs as a timed call
    EXPECT_EQ(controls().GetMode(), TouchControls2::CONTROL_MODE::STICK_RIGHT);
}

TEST_F(PauseMenuTest, SoundAndMusicTogglesStoreTheirSwitchAndKeepTheirHighlight) {
    pause();
    engine::SpriteToggle& sound = *menu->soundToggle;
    EXPECT_EQ(sound.StateName(), "On");
    menu->ToggleSound();
    EXPECT_EQ(sound.StateName(), "Off");
    // The stored number runs against its name: 1 goes with "Off" and volume 0, while 0 goes with
    // "On" and volume 1. Code that reads it as a plain enabled flag gets the opposite.
    EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::SOUND_ENABLED), 1);
    EXPECT_EQ(engine::AudioListener::current().volume, 0.0f);
    // Passing true selects the highlighted form of the present state, so "Off" becomes
    // "OFFHIGHLIGHT". The toggle that follows has to change the switch and keep the highlight,
    // which gives "ONHIGHLIGHT".
    script_pauseMenu::UpdateButtonState(&sound, true);
    EXPECT_EQ(sound.StateName(), "OFFHIGHLIGHT");
    menu->ToggleSound();
    EXPECT_EQ(sound.StateName(), "ONHIGHLIGHT");
    EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::SOUND_ENABLED), 0);
    EXPECT_EQ(engine::AudioListener::current().volume, 1.0f);

    menu->ToggleMusic();
    EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::MUSIC_ENABLED), 1);
    menu->Init();  // the next pause shows the stored switches
    EXPECT_EQ(menu->musicToggle->StateName(), "Off");
    // Init() also drops the highlight: the state was "ONHIGHLIGHT" before it and is plain "On"
    // now.
    EXPECT_EQ(sound.StateName(), "On");
}

TEST_F(PauseMenuTest, TabsSwitchByTheirButtonsButNotByTheShoulderButtons) {
    pause();
    EXPECT_FALSE(menu->showingControls);
    EXPECT_TRUE(menu->microgoalGroup->activeSelf());
    EXPECT_EQ(menu->missionCounter->text(), "1");
    menu->OnControlsPressed();
    EXPECT_TRUE(menu->showingControls);
    EXPECT_FALSE(menu->microgoalGroup->activeSelf());
    EXPECT_TRUE(menu->controlGroup->activeSelf()) << "no controller: the touch schemes";
    menu->TabLeft();
    menu->TabRight();
    EXPECT_TRUE(menu->showingControls);
    menu->Init();
    EXPECT_TRUE(menu->showingControls) << "the tab is kept between pauses";
    menu->OnMicroGoalPressed();
    EXPECT_FALSE(menu->controlGroup->activeSelf());
}

TEST_F(PauseMenuTest, QuitLeavesForTheFrontEndsMainMenuWithNothingOfTheRunLeft) {
    eng().registerScene("Loading", 3, [] { engine::GameObject::create("loadingScreen"); });
    pause();
    // Checking is switched on so that Quit() has something to stop.
    root->achievements->StartCheckingAchievements(*stats);
    // The request count is a running total, so it is noted beforehand and compared as a difference
    // of one.
    const int banners = AdManager::BannerRequests();
    // The registry must hold something now, or the zero count after Quit() would prove nothing.
    ASSERT_GT(registry().Count(), 0u);
    menu->Quit();
    EXPECT_FALSE(script_gameGUI::gamePaused);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::current().paused);
    EXPECT_EQ(registry().Count(), 0u);
    EXPECT_FALSE(root->microgoalManager->checkGoals);
    EXPECT_FALSE(root->achievements->checking);
    EXPECT_EQ(PlayerProfile::GetLocalString(LocalId::SHOW_PANEL), "MainMenu");
    EXPECT_EQ(AdManager::BannerRequests(), banners + 1);
    EXPECT_FALSE(engine::Input::state().multiTouchEnabled());
    // The front end's scene name is kept in the root while "Loading" is the scene that comes up
    // first, as the next frame shows.
    EXPECT_EQ(root->GetNextScene(), "UI");
    // Quit() cleans up within the call, but the scene changes with the next frame. The checks
    // above therefore run while the old scene is still there.
    runFrames(1);
    EXPECT_NE(engine::GameObject::find("loadingScreen"), nullptr);
    EXPECT_EQ(script_HUDMenu::GetInstance(), nullptr);
}

TEST_F(PauseMenuTest, ResetEmptiesTheRegistryAndReloadsTheRunSceneAtOnce) {
    pause();
    // The Ref turns false once its object is destroyed, so it can still be asked after the reload,
    // when the raw hud pointer must no longer be used.
    engine::Ref<script_HUDMenu> old(hud);
    menu->Reset();
    EXPECT_EQ(registry().Count(), 0u) << "emptied before the scene goes";
    EXPECT_FALSE(script_gameGUI::gamePaused);
    EXPECT_FALSE(engine::AudioListener::current().paused);
    // Multi-touch stays on here because play goes on, whereas Quit() turns it off for the front
    // end.
    EXPECT_TRUE(engine::Input::state().multiTouchEnabled());
    runFrames(2);
    ASSERT_NE(script_HUDMenu::GetInstance(), nullptr);
    EXPECT_FALSE(old) << "the old scene's HUD is gone";
    // Only the new scene's components are registered, once each.
    std::set<const void*> seen;
    for (const auto& entry : registry().objects) {
        ASSERT_TRUE(entry);
        // insert() reports false in second when the pointer is already in the set, so a component
        // registered twice fails here.
        EXPECT_TRUE(seen.insert(entry.get()).second);
    }
    EXPECT_GT(registry().Count(), 0u);
    // Last proof that the reload is complete: a run can be started in the new scene.
    EXPECT_TRUE(RunStarter::StartRun());
}

TEST_F(PauseMenuTest, ThePlayButtonBringsTheHudBackAndResumes) {
    pause();
    // Goes through the button instead of calling the menu, so the button's wiring is covered too.
    // The pause ends within the call, while the swap of menu and HUD is looked at a frame later.
    menu->playButton->Activate();
    EXPECT_FALSE(script_gameGUI::gamePaused);
    runFrames(1);
    EXPECT_TRUE(hud->gameObject().activeSelf());
    EXPECT_FALSE(menu->gameObject().activeSelf());
}

}  // namespace
}  // namespace hftest
