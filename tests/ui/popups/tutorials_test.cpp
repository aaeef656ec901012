// The run's tutorials: which one a run start picks and when it shows, the controller layouts,
// the scheme choice and the funnel steps their dismissals send.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engagement/analytics/Analytics.h"
#include "engine/AppInfo.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteToggle.h"
#include "platform/PressureTouch.h"
#include "run/RunFixture.h"
#include "run/input/ForceTouchManager.h"
#include "run/script_gameGUI.h"
#include "ui/Content.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/popups/GameInfoPopupManager.h"
#include "ui/popups/TutorialPopups.h"
#include "ui/popups/script_popupManager.h"

namespace hftest {
namespace {

using POPUPS = script_popupManager::POPUPS;
using LocalId = PlayerProfile::LocalId;

// Starts runs on a chosen progress and watches the result from outside: the kind of popup on top
// and the funnel events sent. Tests must call startRun before using the tutorials pointer, which
// is looked up in the loaded scene.
class TutorialsTest : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        hf::ui::registerContent(eng());
        popups = script_popupManager::Instance();
    }
    // A run start on the chosen progress: a first run or not, lifetime kills.
    void startRun(bool firstRunDone, int totalKills) {
        // Progress is set before the scene loads, and the kill count after it but before StartRun,
        // which picks the tutorial from both.
        if (firstRunDone) makeReturningPlayer();
        root->introShown = true;  // no intro: the tutorial is picked at the run's set-up
        loadRunScene();
        stats->totalKills = totalKills;
        world->zombiePool.reset();
        ASSERT_TRUE(RunStarter::StartRun());
        // Looked up on every start because the scene has been loaded again; a pointer kept from an
        // earlier run must not be reused.
        tutorials = engine::GameObject::find("GameInfoPopupManager")->getComponent<GameInfoPopupManager>();
    }
    // Returns a name instead of a pointer, so that no popup is simply "none" and a failed
    // comparison prints readable kinds.
    std::string top() const {
        script_popup* p = popups->GetActivePopup();
        return p ? engine::name(popups->KindOf(p)) : "none";
    }
    // Counts over all events sent so far, so a second dismissal in the same test raises the count
    // to 2. The progression is stored as text, hence the conversion.
    static int funnelSteps(int step) {
        int n = 0;
        for (const auto& e : Tavlin::Analytics::Analytics::Sent())
            if (e.Name == "funnel.nuf" && e.Text("Progression") == std::to_string(step)) ++n;
        return n;
    }
    void pastInputDelay() { runSeconds(0.6); }

    script_popupManager* popups = nullptr;
    GameInfoPopupManager* tutorials = nullptr;
};

TEST_F(TutorialsTest, TheFirstRunShowsTheControlsAfterTheDelayThenOffersPressureSteering) {
    auto pressure = std::make_shared<hf::platform::FakePressureTouchSource>();
    pressure->support = true;
    // Installed before the run starts, so that pressure steering counts as supported when the
    // follow-up tutorial is chosen.
    ForceTouchManager::UseSource(pressure);
    PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, 1);
    startRun(false, 0);
    // The task is settled at the run's start, although its popup appears only after popupDelay.
    EXPECT_EQ(tutorials->currentTask, GameInfoPopupType::CONTROLS_MOVEMENT);
    EXPECT_EQ(funnelSteps(5), 1);
    // Brackets the delay: nothing shows 0.1 seconds before it ends, and the popup is up 0.1
    // seconds after.
    runSeconds(tutorials->popupDelay - 0.1);
    EXPECT_EQ(top(), "none");
    runSeconds(0.2);
    ASSERT_EQ(top(), "CONTROLS");
    EXPECT_TRUE(script_gameGUI::gamePaused) << "the tutorial pauses the run";
    EXPECT_TRUE(script_HUDMenu::GetInstance()->pauseButton->IsHidden());

    pastInputDelay();
    popups->GetActivePopup()->Dismiss();
    EXPECT_EQ(funnelSteps(6), 1) << "dismissed before the first completed run";
    runFrames(2);
    EXPECT_FALSE(script_gameGUI::gamePaused);
    EXPECT_FALSE(script_HUDMenu::GetInstance()->pauseButton->IsHidden());
    // The follow-up has a short delay of its own: not yet there after about 0.2 seconds, but
    // showing after about 0.4.
    runSeconds(0.2);
    EXPECT_EQ(top(), "none");
    runSeconds(0.2);
    EXPECT_EQ(top(), "FORCE_TOUCH_NUF");
    EXPECT_EQ(tutorials->currentTask, GameInfoPopupType::FORCE_TOUCH_INTRO);
}

TEST_F(TutorialsTest, LaterRunsShowTheFiringTutorialOnlyUntilAKillHasBeenSaved) {
    for (int kills : {0, 1}) {
        SCOPED_TRACE(kills);
        startRun(true, kills);
        runSeconds(tutorials->popupDelay + 0.1);
        EXPECT_EQ(top(), kills == 0 ? "SHOOTING" : "none");
        // Step 17 is counted once on both passes, whether or not the tutorial shows.
        EXPECT_EQ(funnelSteps(17), 1);
        // Only the pass without kills has a popup to close. It is dismissed here so that the next
        // start does not begin with it still up.
        if (script_popup* p = popups->GetActivePopup()) {
            pastInputDelay();
            p->Dismiss();
            runFrames(2);
        }
    }
}

TEST_F(TutorialsTest, TheFiringTutorialReportsOneStepPerDismissalHoweverItWent) {
    startRun(true, 0);
    runSeconds(tutorials->popupDelay + 0.1);
    auto* shooting = dynamic_cast<ShootingPopup*>(popups->GetActivePopup());
    ASSERT_NE(shooting, nullptr);
    // Closes the popup at once, without the wait for the input delay that precedes the plain
    // Dismiss further down.
    shooting->DismissButton();
    runFrames(2);
    EXPECT_EQ(funnelSteps(18), 1);
    EXPECT_EQ(top(), "none");
    EXPECT_FALSE(script_gameGUI::gamePaused);

    // Shown again (a second Init): still one step for the next dismissal.
    PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, 2);
    // The launch returns the same object as before: the popup is reused, so whatever its first
    // showing set up is still there.
    ASSERT_EQ(popups->LaunchPopup(POPUPS::SHOOTING, true), shooting);
    shooting->Enable();
    // Enabling reads the stored scheme again, so scheme 2 selects state 2 and the label at index
    // 2.
    EXPECT_EQ(shooting->controls->StateNum(), 2);
    EXPECT_TRUE(shooting->labels[2]->getComponent<engine::Renderer>()->enabled());
    pastInputDelay();
    shooting->Dismiss();
    runFrames(2);
    // One step from each of the two dismissals. If the second showing had added another listener,
    // the count would be 3.
    EXPECT_EQ(funnelSteps(18), 2);
}

TEST_F(TutorialsTest, ControlsSchemeButtonsWaitForTheInputDelayAndStoreKeyboardOffThePhones) {
    startRun(false, 0);
    runSeconds(tutorials->popupDelay + 0.1);
    auto* controlsPopup = dynamic_cast<InGameControlsPopup*>(popups->GetActivePopup());
    ASSERT_NE(controlsPopup, nullptr);
    EXPECT_TRUE(controlsPopup->disablesHUD);
    // Set to a known value so that a press wrongly accepted during the delay would show as a
    // changed scheme.
    PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, 1);
    controlsPopup->SetTilt();
    EXPECT_EQ(top(), "CONTROLS") << "pressed during the input delay";
    EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::CONTROL_METHOD), 1);

    pastInputDelay();
    engine::AppInfo::current().setPlatform(engine::RuntimePlatform::WindowsPlayer);
    // On a desktop platform a touch scheme button stores the keyboard scheme, 4, and the running
    // controls switch to it at once.
    controlsPopup->SetVirtualLeft();
    EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::CONTROL_METHOD), 4);
    EXPECT_EQ(controls().GetMode(), TouchControls2::CONTROL_MODE::KEYBOARD);
    runFrames(2);
    EXPECT_EQ(top(), "none");
    EXPECT_FALSE(script_gameGUI::gamePaused);

    // A controller layout confirmed or backed out of stores the touch scheme.
    for (bool back : {false, true}) {
        SCOPED_TRACE(back);
        // Starts from 0 so that the 1 stored on closing is seen to come from the popup.
        PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, 0);
        auto* layout = dynamic_cast<InGameControlsPopup*>(popups->LaunchPopup(POPUPS::MOGA_POCKET, true));
        ASSERT_NE(layout, nullptr);
        // Switched off beforehand so that the check below proves that closing the layout allows
        // pausing again.
        ControllerInputManager::AllowGamePausing(false);
        back ? layout->DismissButton() : layout->SelectButton();
        EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::CONTROL_METHOD), 1);
        EXPECT_TRUE(ControllerInputManager::GamePausingAllowed());
        runFrames(2);
        EXPECT_EQ(top(), "none");
    }
}

TEST_F(TutorialsTest, WithTheKeyboardSchemeAnyKeyDismissesTheControlsOnceReady) {
    makeReturningPlayer();
    PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, 4);
    loadRunScene();
    // Makes the running controls take up the stored keyboard scheme before the popup launches,
    // which is what lets any key dismiss it.
    controls().SwitchControls();
    auto* popup = dynamic_cast<InGameControlsPopup*>(popups->LaunchPopup(POPUPS::CONTROLS, true));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->anyKeyToDismiss);
    engine::Input::state().press(engine::KeyCode::Space);
    runFrames(2);
    // The key is let go so that the later press counts as a new one.
    engine::Input::state().release(engine::KeyCode::Space);
    EXPECT_EQ(top(), "CONTROLS") << "not during the input delay";
    pastInputDelay();
    engine::Input::state().press(engine::KeyCode::Space);
    runFrames(2);
    EXPECT_EQ(top(), "none");
    // For a returning player the dismissal is step 18; on a first run the same popup sends step 6.
    EXPECT_EQ(funnelSteps(18), 1) << "after the first completed run";
}

TEST_F(TutorialsTest, ControllerTypesMapToTheirLayouts) {
    startRun(true, 1);
    const struct {
        CONTROLLER_TYPE type;
        bool mapped;
        POPUPS kind;
    } cases[] = {
        {CONTROLLER_TYPE::MOGA_POCKET, true, POPUPS::MOGA_POCKET},
        {CONTROLLER_TYPE::BLUE_GOJI, true, POPUPS::MOGA_PRO},
        {CONTROLLER_TYPE::KEYBOARD, true, POPUPS::KEYBOARD_CONTROLS},
        {CONTROLLER_TYPE::SHIELD, true, POPUPS::ODIE_CONTROLS},
        {CONTROLLER_TYPE::GENERIC_GAMEPAD, true, POPUPS::ODIE_CONTROLS},
        {CONTROLLER_TYPE::MOGA_PRO, false, POPUPS::CONTROLS},
        {CONTROLLER_TYPE::GREEN_THROTTLE, false, POPUPS::CONTROLS},
        {CONTROLLER_TYPE::NONE, false, POPUPS::CONTROLS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::name(c.type));
        // MappedPopup writes its answer here. Starting from CONTROLS on each pass shows that a
        // type without a mapping leaves the value alone.
        POPUPS kind = POPUPS::CONTROLS;
        EXPECT_EQ(tutorials->MappedPopup(c.type, kind), c.mapped);
        EXPECT_EQ(kind, c.kind);
    }

    // A keyboard-like layout shows its firing or its movement group.
    auto* layout = dynamic_cast<InGameControlsPopup*>(popups->LaunchPopup(POPUPS::ODIE_CONTROLS, true));
    ASSERT_NE(layout, nullptr);
    // True selects the firing group and false the movement group. Calling it twice on the same
    // open popup shows that each call also hides the other group.
    layout->InitPopupForControllerType(CONTROLLER_TYPE::SHIELD, true);
    EXPECT_TRUE(layout->fireGroup->activeSelf());
    EXPECT_FALSE(layout->moveGroup->activeSelf());
    layout->InitPopupForControllerType(CONTROLLER_TYPE::GENERIC_GAMEPAD, false);
    EXPECT_FALSE(layout->fireGroup->activeSelf());
    EXPECT_TRUE(layout->moveGroup->activeSelf());
}

}  // namespace
}  // namespace hftest
