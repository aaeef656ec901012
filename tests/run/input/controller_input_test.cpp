// The controller facade and its component: the static set-up, input modes and focus, menu and
// popup targets with their delayed initialisation, the back chain, pause and resume, connection
// events and the saved task.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../RunFixture.h"
#include "RecordingMenu.h"
#include "engagement/InterstitialManager.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/canvas/Text.h"
#include "run/input/ControllerHelper.h"
#include "run/input/ControllerInputManager.h"
#include "run/input/script_controllerInputManager.h"
#include "run/script_gameGUI.h"
#include "support/EngineFixture.h"
#include "ui/BaseMenu.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/hud/script_pauseMenu.h"
#include "ui/popups/script_popupManager.h"

namespace hftest {
namespace {

using Mode = INPUT_MODE;

// Tests here run without a game run. They drive the ControllerInputManager facade, then read back
// the fields of the component behind it and the shared call log menuCalls(). The recording menus
// and popups write entries such as "a:init" to that log; each begins with the object's name, so
// the name given to makeMenu decides the strings a test must expect.
class ControllerFacadeTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The recording objects all write to one log, so it is emptied here and a test compares
        // only entries of its own.
        menuCalls().clear();
    }
    script_controllerInputManager& script() { return ControllerInputManager::Script(); }
    // A popup manager with a popup showing.
    script_popupManager& showPopup(RecordingPopup& p) {
        // The GENERIC popup is taken from slot 8, so the list must have at least nine entries
        // before the launch. The slot only points at the caller's popup, which has to outlive its
        // use by the manager.
        auto& manager = *script_popupManager::Instance();
        manager.popups.resize(9);
        manager.popups[8] = &p;
        manager.LaunchPopup(script_popupManager::POPUPS::GENERIC, false);
        return manager;
    }
};

TEST_F(ControllerFacadeTest, FirstUseMakesOnePersistentComponentWithTouchOnlyDefaults) {
    // This lookup has to come before any facade call, because the first use, even through
    // script(), creates the object.
    EXPECT_EQ(engine::GameObject::find("ControllerInputManager"), nullptr);
    ControllerInputManager::Init();
    engine::GameObject* object = engine::GameObject::find("ControllerInputManager");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->persistent());
    EXPECT_EQ(&script(), object->getComponent<script_controllerInputManager>());
    ControllerInputManager::Init();
    // Counting by component type would also reveal a second component on another object, which the
    // lookup by name could miss.
    EXPECT_EQ(eng().findObjectsOfType<script_controllerInputManager>().size(), 1u);
    EXPECT_FALSE(ControllerInputManager::IsControllerConnected());
    EXPECT_EQ(ControllerInputManager::GetConnectedControllerType(), CONTROLLER_TYPE::NONE);
    EXPECT_EQ(ControllerInputManager::GetInputMode(), Mode::MENU);
    EXPECT_FALSE(ControllerInputManager::GamePausingAllowed());
    EXPECT_TRUE(ControllerInputManager::InputProcessingAllowed());
}

TEST_F(ControllerFacadeTest, ModeSwitchesAndFocus) {
    auto& menu = makeMenu<RecordingMenu>("menu");
    auto& popup = makeMenu<RecordingPopup>("popup");
    // The targets are written straight to the fields, because SetMenuDelegate and SetPopupDelegate
    // would also initialise them, move the focus and change the mode.
    script().currentMenuDelegate = &menu;
    script().currentPopupDelegate = &popup;
    // The old mode is written to the field, the request goes through SwitchInputMode, and the last
    // three members are the expected mode, the name of the focused object and the logged calls.
    struct Case {
        bool popupUp;
        Mode old, request, mode;
        const char* focus;
        std::vector<std::string> calls;
    };
    // Two rules meet in this table. A current popup turns the request into POPUP, whatever was
    // asked for. The focus call depends on whether the request differs from the old mode, not on
    // the resulting mode: POPUP to GAMEPLAY with a popup up stays in POPUP yet logs "popup:focus",
    // while MENU to MENU with a popup ends in POPUP and logs nothing.
    const Case cases[] = {
        {false, Mode::MENU, Mode::GAMEPLAY, Mode::GAMEPLAY, "menu", {"menu:focus"}},
        {false, Mode::MENU, Mode::MENU, Mode::MENU, "menu", {}},
        {false, Mode::GAMEPLAY, Mode::POPUP, Mode::POPUP, "popup", {"popup:focus"}},
        {false, Mode::POPUP, Mode::MENU, Mode::MENU, "menu", {"menu:focus"}},
        {true, Mode::POPUP, Mode::GAMEPLAY, Mode::POPUP, "popup", {"popup:focus"}},
        {true, Mode::POPUP, Mode::POPUP, Mode::POPUP, "popup", {}},
        {true, Mode::MENU, Mode::MENU, Mode::POPUP, "popup", {}},
    };
    script_popupManager& manager = showPopup(popup);
    // The focus carries over from row to row. The rows that log no call expect the same focus as
    // the row before them, so reordering the table can break them.
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::name(c.old) + " -> " + engine::name(c.request) +
                     (c.popupUp ? " with a popup" : ""));
        // Only the current popup is switched on and off here; the popup delegate stays set, so a
        // row without a popup can still ask for POPUP and find a target.
        manager.currentPopup = c.popupUp ? &popup : nullptr;
        script().currentInputMode = c.old;
        menuCalls().clear();
        ControllerInputManager::SwitchInputMode(c.request);
        EXPECT_EQ(ControllerInputManager::GetInputMode(), c.mode);
        ASSERT_NE(script().currentInFocusMenu.get(), nullptr);
        EXPECT_EQ(script().currentInFocusMenu->gameObject().name(), c.focus);
        EXPECT_EQ(menuCalls(), c.calls);
    }
}

TEST_F(ControllerFacadeTest, MenuAndPopupTargetsInitialiseAtOnceOrAfterTheirDelay) {
    auto& a = makeMenu<RecordingMenu>("a");
    auto& b = makeMenu<RecordingMenu>("b");
    auto& p = makeMenu<RecordingPopup>("p");
    // With a delay of zero the menu is initialised inside the call, before any frame runs. The
    // mode is still MENU, so the new target also takes the focus.
    ControllerInputManager::SetMenuDelegate(&a, 0.0f, false, 2, 7);
    EXPECT_EQ(menuCalls(), std::vector<std::string>{"a:init"});
    EXPECT_EQ(script().currentInFocusMenu.get(), &a);
    EXPECT_FALSE(a.useDefaultButton);
    EXPECT_EQ(a.startingTier, 2);
    EXPECT_EQ(a.startingButton, 7);

    // Two quick calls with delays initialise only the later menu, once per call.
    menuCalls().clear();
    // The target is looked up when a delay ends, not when it starts. Both waits therefore find b,
    // which is initialised twice, and a is never reached.
    ControllerInputManager::SetMenuDelegate(&a, 0.5f);
    ControllerInputManager::SetMenuDelegate(&b, 0.5f);
    runSeconds(0.4);
    EXPECT_TRUE(menuCalls().empty());
    engine::Time::setTimeScale(0.0f);  // the delay is in game time
    runSeconds(1.0);
    EXPECT_TRUE(menuCalls().empty());
    engine::Time::setTimeScale(1.0f);
    // The game time that counts is 0.4 + 0.2 = 0.6 seconds, past the 0.5 second delay. The second
    // spent at time scale zero adds nothing.
    runSeconds(0.2);
    EXPECT_EQ(menuCalls(), (std::vector<std::string>{"b:init", "b:init"}));

    // In gameplay a new menu target does not take the focus.
    ControllerInputManager::SwitchInputMode(Mode::GAMEPLAY);
    ControllerInputManager::SetMenuDelegate(&a);
    EXPECT_EQ(script().currentInFocusMenu.get(), &b);

    menuCalls().clear();
    // Setting a popup target also switches the mode to POPUP, and does so before the
    // initialisation, hence "p:focus" ahead of "p:init".
    ControllerInputManager::SetPopupDelegate(&p, 0.0f);
    EXPECT_EQ(ControllerInputManager::GetInputMode(), Mode::POPUP);
    EXPECT_EQ(script().currentInFocusMenu.get(), &p);
    EXPECT_EQ(menuCalls(), (std::vector<std::string>{"p:focus", "p:init"}));
    ControllerInputManager::SetMenuDelegate(nullptr, 0.3f);
    runSeconds(0.4);  // the delayed initialisation finds no target
    EXPECT_EQ(menuCalls().size(), 2u);
}

TEST_F(ControllerFacadeTest, NavigationCommandsGoToTheFocusWhileProcessingIsAllowed) {
    auto& menu = makeMenu<RecordingMenu>("m");
    script_controllerInputManager& s = script();
    s.OnNextButtonPressed();  // no focus: dropped
    EXPECT_TRUE(menuCalls().empty());
    ControllerInputManager::SetMenuDelegate(&menu);
    // Setting the target has already logged its own calls, so they are dropped before the commands
    // are compared.
    menuCalls().clear();
    s.OnNextButtonPressed();
    s.OnPreviousButtonPressed();
    s.OnConfirmButtonPressed();
    s.OnTabLeft();
    s.OnTabRight();
    s.OnMoveUpATier();
    s.OnMoveDownATier();
    // This request reaches the menu as an ordinary "next", which is why that entry appears twice
    // in the expected list.
    ControllerInputManager::ChangeToAvailableButton();
    s.SelectHighlightedButton();
    EXPECT_EQ(menuCalls(),
              (std::vector<std::string>{"m:next", "m:previous", "m:select", "m:tabLeft", "m:tabRight", "m:up",
                                        "m:down", "m:next", "m:highlight"}));
    menuCalls().clear();
    // The switch is tested on a navigation command and on the back button, since both must stop
    // before they reach the focused menu.
    ControllerInputManager::AllowInputProcessing(false);
    s.OnNextButtonPressed();
    s.OnDismissButtonPressed();
    EXPECT_TRUE(menuCalls().empty());
}

TEST_F(ControllerFacadeTest, AnyKeyDismissablePopupNeedsPopupModeAndFocus) {
    auto& popup = makeMenu<RecordingPopup>("p");
    popup.anyKeyToDismiss = true;
    script_controllerInputManager& s = script();
    // Nothing has the focus yet and the mode is MENU, so the query has to cope with an empty
    // focus.
    EXPECT_FALSE(s.IsAnyKeyDismissablePopupPresent());
    ControllerInputManager::SetPopupDelegate(&popup);
    EXPECT_TRUE(s.IsAnyKeyDismissablePopupPresent());
    // Writing the field leaves the popup in focus with its flag set, so only the mode can make the
    // answer false. The next check restores the mode and clears the flag instead.
    s.currentInputMode = Mode::MENU;
    EXPECT_FALSE(s.IsAnyKeyDismissablePopupPresent());
    s.currentInputMode = Mode::POPUP;
    popup.anyKeyToDismiss = false;
    EXPECT_FALSE(s.IsAnyKeyDismissablePopupPresent());
}

TEST_F(ControllerFacadeTest, SavedTaskAndButtonStates) {
    auto& menu = makeMenu<RecordingMenu>("m");
    ControllerInputManager::ContinueSavedTask();  // nothing saved
    ControllerInputManager::SetMenuDelegate(&menu);
    menuCalls().clear();
    ControllerInputManager::UpdateButtonStates();  // no controller: nothing
    EXPECT_TRUE(menuCalls().empty());
    // Saving only remembers the menu and the two numbers. The press happens in ContinueSavedTask,
    // so the log holds a single entry, "m:press 1,3".
    ControllerInputManager::SaveTaskToContinue(&menu, 1, 3);
    ControllerInputManager::ContinueSavedTask();
    EXPECT_EQ(menuCalls(), std::vector<std::string>{"m:press 1,3"});
}

class PadFacadeTest : public ControllerFacadeTest {
  protected:
    void SetUp() override {
        ControllerFacadeTest::SetUp();
        // One joystick name in the engine's input state is enough for the facade to report a
        // connected controller.
        engine::Input::state().setJoystickNames({"Generic Pad"});
    }
};

TEST_F(PadFacadeTest, ButtonStatesAndConnectionReHighlightTheTargetOfTheMode) {
    auto& menu = makeMenu<RecordingMenu>("m");
    auto& popup = makeMenu<RecordingPopup>("p");
    ControllerInputManager::SetMenuDelegate(&menu);
    EXPECT_TRUE(ControllerInputManager::IsControllerConnected());
    menuCalls().clear();
    // Four calls follow but only three entries are expected: two for the menu in MENU mode, one
    // for the popup in POPUP mode and none in GAMEPLAY.
    ControllerInputManager::UpdateButtonStates();
    ControllerInputManager::OnControllerConnected();
    // The fields are set directly, so the popup never receives a focus call; the highlight goes to
    // the delegate that belongs to the mode.
    script().currentPopupDelegate = &popup;
    script().currentInputMode = Mode::POPUP;
    ControllerInputManager::UpdateButtonStates();
    script().currentInputMode = Mode::GAMEPLAY;
    ControllerInputManager::UpdateButtonStates();
    EXPECT_EQ(menuCalls(), (std::vector<std::string>{"m:highlight", "m:highlight", "p:highlight"}));
}

TEST_F(ControllerFacadeTest, DebugOverlayShowsTheLastInputAndClearsASecondLater) {
    auto& helper = engine::GameObject::create("ControllerHelper").addComponent<ControllerHelper>();
    auto& text = engine::GameObject::create("text").addComponent<engine::canvas::Text>();
    auto& state = engine::GameObject::create("state").addComponent<engine::canvas::Text>();
    helper.canvasText = &text;
    helper.stateText = &state;
    engine::Input::state().setAxis("Vertical", 0.25f);
    runFrames(1);
    EXPECT_EQ(text.text(), "V: 0.25");
    // The state line joins the controller type and the input mode.
    EXPECT_EQ(state.text(), "NONE | MENU");
    // The vertical axis is still at 0.25, so this also shows that the horizontal value wins when
    // both axes are off centre.
    engine::Input::state().setAxis("Horizontal", -1.0f);
    runFrames(1);
    EXPECT_EQ(text.text(), "H: -1");
    // Both axes return to zero so that the key press is the only input left to display.
    engine::Input::state().setAxis("Vertical", 0.0f);
    engine::Input::state().setAxis("Horizontal", 0.0f);
    engine::Input::state().press(engine::KeyCode::Space);
    runFrames(1);
    EXPECT_EQ(text.text(), "Key down: Space");
    EXPECT_TRUE(logContains("KeyCode down: Space"));
    runSeconds(1.1);
    EXPECT_EQ(text.text(), "");
    // With this flag set, clearing writes the name of the current selection instead of an empty
    // text. Nothing is selected here, which gives "None".
    helper.prefixWithCurrentSelectionName = true;
    helper.ClearText();
    EXPECT_EQ(text.text(), "None");
}

// ---------------------------------------------------------------- in a run

class ControllerRunTest : public RunFixture {
  protected:
    // The run is started first and the menu target set before the switch, because a target set in
    // GAMEPLAY does not take the focus. Pausing is off by default and must be allowed explicitly.
    // The log is emptied last, so the calls made by this set-up do not reach the tests.
    void SetUp() override {
        RunFixture::SetUp();
        menuCalls().clear();
        startPlaying();
        hud = script_HUDMenu::instance();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use hud
        // without checking it again.
        ASSERT_NE(hud, nullptr);
        menu = &makeMenu<RecordingMenu>("menu");
        ControllerInputManager::SetMenuDelegate(menu);
        ControllerInputManager::SwitchInputMode(Mode::GAMEPLAY);  // the menu takes the focus
        ControllerInputManager::AllowGamePausing(true);
        menuCalls().clear();
    }
    script_controllerInputManager& script() { return ControllerInputManager::Script(); }
    bool paused() const { return script_gameGUI::gamePaused; }
    // The panel is checked separately from the paused flag, so a test can notice a menu that is
    // open over a running game or a pause without its menu.
    bool pauseMenuShowing() const { return hud->pauseMenu->getComponent<engine::SpritePanel>()->isShowing(); }

    script_HUDMenu* hud = nullptr;
    RecordingMenu* menu = nullptr;
};

TEST_F(ControllerRunTest, PauseButtonPausesAGoingRunAndResumesAPausedOne) {
    script_controllerInputManager& s = script();
    ASSERT_EQ(s.GetInputMode(), Mode::GAMEPLAY);
    ASSERT_FALSE(paused());
    // The mode decides what the button does: GAMEPLAY asks for a pause, other modes for a resume.
    // Pausing touches the clock, the audio listener, the controls object, the mode and the menu
    // panel, and the resume below has to undo each of them.
    s.OnPauseButtonPressed();
    EXPECT_TRUE(paused());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(engine::AudioListener::current().paused);
    EXPECT_FALSE(controls().gameObject().activeSelf());
    EXPECT_EQ(s.GetInputMode(), Mode::MENU);
    EXPECT_TRUE(s.isInPauseMenu);
    EXPECT_TRUE(pauseMenuShowing());

    s.OnPauseButtonPressed();  // in MENU: resume
    EXPECT_FALSE(paused());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::current().paused);
    EXPECT_TRUE(controls().gameObject().activeSelf());
    EXPECT_EQ(s.GetInputMode(), Mode::GAMEPLAY);
    EXPECT_FALSE(s.isInPauseMenu);
    EXPECT_TRUE(logContains("[ControllerInputMan] UnpauseTheGame"));

    // POPUP is not GAMEPLAY, so the press counts as a resume request. With nothing paused, it must
    // leave the HUD panel showing.
    s.currentInputMode = Mode::POPUP;  // a resume request while not paused does nothing
    s.OnPauseButtonPressed();
    EXPECT_FALSE(paused());
    EXPECT_FALSE(pauseMenuShowing());
    EXPECT_TRUE(hud->getComponent<engine::SpritePanel>()->isShowing());

    ControllerInputManager::AllowGamePausing(false);
    // The mode is put back to GAMEPLAY so that the press is a real pause request and only the
    // permission can refuse it.
    s.currentInputMode = Mode::GAMEPLAY;
    s.OnPauseButtonPressed();
    EXPECT_FALSE(paused());
    EXPECT_TRUE(logContains("[Keyboard] Allow game pausing is false"));
}

TEST_F(ControllerRunTest, PauseRefusedWhileAPopupIsUpLeavesNoPauseMenu) {
    auto& popup = makeMenu<RecordingPopup>("popup");
    auto& manager = *script_popupManager::Instance();
    // The popup is made current without being launched, so the mode can stay GAMEPLAY and the
    // press gets as far as the popup check. After the refusal isInPauseMenu must be false, or
    // later input would be handled as if the menu were open.
    manager.currentPopup = &popup;
    script_controllerInputManager& s = script();
    s.currentInputMode = Mode::GAMEPLAY;
    s.OnPauseButtonPressed();
    EXPECT_FALSE(paused());
    EXPECT_FALSE(s.isInPauseMenu);
    EXPECT_TRUE(logContains("[Facebook] Popups are active cannot pause."));
}

TEST_F(ControllerRunTest, BackChain) {
    script_controllerInputManager& s = script();
    struct Case {
        const char* name;
        bool adShowing, pauseFirst, processing;
        bool pausedAfter;
        std::vector<std::string> calls;
    };
    // The order of the chain shows in what stays untouched. With an advert over a paused run, the
    // press leaves the run paused and the menu uncalled; without the advert, the same press
    // resumes the run.
    const Case cases[] = {
        {"the focus backs out", false, false, true, false, {"menu:dismiss"}},
        {"an interstitial is closed first", true, true, true, true, {}},
        // The pause menu took the controller when it opened, so the resume focuses it, not the menu.
        {"the pause menu resumes the run", false, true, true, false, {}},
        {"nothing while processing is off", false, true, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterstitialManager::currentInterstitial.reset();
        if (c.adShowing) {
            InterstitialManager::currentInterstitial = std::make_shared<Tavlin::Advertising::Interstitial>();
            // Having an interstitial object is not the condition being set up; it is also put in
            // the Showing state.
            InterstitialManager::currentInterstitial->State(
                Tavlin::Advertising::Interstitial::AdState::Showing);
        }
        if (c.pauseFirst) {
            s.PauseTheGame();
            ASSERT_TRUE(paused());
        }
        // Processing is set after the pause, so the last row tests the back press alone and not
        // whether the pause went through.
        ControllerInputManager::AllowInputProcessing(c.processing);
        menuCalls().clear();
        s.OnDismissButtonPressed();
        EXPECT_EQ(paused(), c.pausedAfter);
        EXPECT_EQ(menuCalls(), c.calls);
        // Back to a going, unpaused run with the menu in focus.
        InterstitialManager::currentInterstitial.reset();
        ControllerInputManager::AllowInputProcessing(true);
        s.UnPauseTheGame();
        ControllerInputManager::SetMenuDelegate(menu);
    }
    EXPECT_TRUE(logContains("[Facebook] isInpauseMenu so we will unpause the game."));
}

TEST_F(ControllerRunTest, ControllerLossPausesTheRunAndShowsTheLostPopup) {
    auto& manager = *script_popupManager::Instance();
    // A real GenericPopup is used instead of a recording one because the test reads the message it
    // was given.
    auto& popup = engine::GameObject::create("GenericPopup").addComponent<GenericPopup>();
    manager.popups.resize(9);
    manager.popups[8] = &popup;
    hud->Enable();
    // Fire and right are held when the controller goes, since no release event would follow. The
    // last two checks make sure the loss itself lets go of them.
    controls().SetShoot(true);
    controls().right = true;
    script().OnControllerDisconnected(true);
    EXPECT_TRUE(logContains("Current panel is: HUD"));
    EXPECT_TRUE(pauseMenuShowing());
    EXPECT_EQ(manager.currentPopup.get(), &popup);
    EXPECT_EQ(popup.message(),
              "CONTROLLER DISCONNECTED. RECONNECT IT TO KEEP PLAYING.");  // shown in capitals
    // The pause menu and the popup are both up, and the mode must belong to the popup so that
    // input goes there first.
    EXPECT_EQ(script().GetInputMode(), Mode::POPUP);
    EXPECT_FALSE(controls().shooting);
    EXPECT_FALSE(controls().right);
}

TEST_F(ControllerRunTest, ALossWhileThePauseMenuIsTheCurrentPanelDoesNotPauseAgain) {
    hud->Enable();
    script().PauseTheGame();
    ASSERT_TRUE(pauseMenuShowing());
    runFrames(1);
    script().OnControllerDisconnected(true);
    EXPECT_TRUE(logContains("Current panel is: PauseMenu"));
    EXPECT_TRUE(paused());
    // Resuming through the facade brings the HUD panel back in.
    script().UnPauseTheGame();
    // A single resume is enough, which confirms that the loss did not add a second pause on top of
    // the first.
    EXPECT_FALSE(paused());
    EXPECT_TRUE(hud->getComponent<engine::SpritePanel>()->isShowing());
    EXPECT_FALSE(pauseMenuShowing());
}

}  // namespace
}  // namespace hftest
