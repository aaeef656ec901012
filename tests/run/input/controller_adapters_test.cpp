// The controller adapters: detection and priority from the joystick names, gameplay steering and
// fire (with the hold-back after a menu), menu navigation with stick repeats, the keyboard's keys,
// the pulse-driven adapter, and the adapter over the vendor's gamepad service.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RecordingMenu.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/ui/SpriteUIManager.h"
#include "platform/GamepadService.h"
#include "run/Content.h"
#include "run/input/ControllerAdapters.h"
#include "run/input/ControllerInputManager.h"
#include "run/input/QXMogaController.h"
#include "run/input/TouchControls2.h"
#include "run/input/script_controllerInputManager.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "support/EngineFixture.h"
#include "ui/popups/script_popupManager.h"

namespace hftest {
namespace {

using engine::Input;
using K = engine::KeyCode;
using Mode = INPUT_MODE;

// Common ground for the adapter tests: a fresh engine with the game's content registered, and
// start() to bring up the controller input with a chosen list of pads.
class AdapterTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        hf::run::registerContent(eng());  // the frame order: adapters before the touch controls
        // The list is static and would otherwise still hold the calls of the test before.
        menuCalls().clear();
    }
    // The pads listed at start, the controller input woken, touch controls and a focused menu.
    script_controllerInputManager& start(std::vector<std::string> names) {
        // The names must be in place before Init, because a pad that appears later is not
        // detected.
        Input::state().setJoystickNames(std::move(names));
        ControllerInputManager::Init();
        controls = &engine::GameObject::create("TouchControls").addComponent<TouchControls2>();
        menu = &makeMenu<RecordingMenu>("m");
        ControllerInputManager::SetMenuDelegate(menu);
        // One frame lets the new objects settle. What the menu records during it belongs to the
        // setup and is cleared next, so tests begin with an empty list.
        runFrames(1);
        menuCalls().clear();
        return ControllerInputManager::Script();
    }
    void frames(int n) { runFrames(n); }
    // Counts exact matches only, so "m:next" does not include the calls of a menu with another id.
    std::size_t count(const std::string& call) const {
        return std::size_t(std::count(menuCalls().begin(), menuCalls().end(), call));
    }

    // Both stay null until start() has run. A test that calls makeEngine has to call start() again
    // before it uses them.
    TouchControls2* controls = nullptr;
    RecordingMenu* menu = nullptr;
};

TEST_F(AdapterTest, DetectionAndPriorityFromJoystickNames) {
    struct Case {
        std::vector<std::string> names;
        // More than one flag can be true for the same names; the type tells which adapter wins.
        // With "Samsung Game Pad" and "Wireless Gamepad" the Samsung, Odie and generic adapters
        // all report a connection, and THUNDER is chosen.
        bool samsung, shield, odie, generic;
        CONTROLLER_TYPE type;
    };
    // Every listed pad also counts as a generic one, so GENERIC_GAMEPAD results only when no more
    // specific adapter matches, as with "Arcade Stick".
    const Case cases[] = {
        {{}, false, false, false, false, CONTROLLER_TYPE::NONE},
        {{"Samsung Game Pad", "Wireless Gamepad"}, true, false, true, true, CONTROLLER_TYPE::THUNDER},
        {{"Moga Pro HID"}, true, false, false, true, CONTROLLER_TYPE::THUNDER},
        {{"NVIDIA Controller v01.03"}, false, true, false, true, CONTROLLER_TYPE::SHIELD},
        {{"Odie Game Controller"}, false, false, true, true, CONTROLLER_TYPE::ODIE_CONTROLLER},
        {{"Wireless Gamepad"}, false, false, true, true, CONTROLLER_TYPE::ODIE_CONTROLLER},
        {{"Arcade Stick"}, false, false, false, true, CONTROLLER_TYPE::GENERIC_GAMEPAD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.empty() ? std::string("no pads") : c.names.front());
        makeEngine();  // detection happens once per application run
        // Set before the first call of Script(), which is what leads to the detection here.
        Input::state().setJoystickNames(c.names);
        script_controllerInputManager& s = ControllerInputManager::Script();
        EXPECT_EQ(s.samsungController->IsConnected(), c.samsung);
        EXPECT_EQ(s.shieldController->IsConnected(), c.shield);
        EXPECT_EQ(s.odieController->IsConnected(), c.odie);
        EXPECT_EQ(s.genericController->IsConnected(), c.generic);
        // No name in the table connects these two; the keyboard tests set its flag by hand.
        EXPECT_FALSE(s.appleGameController->IsConnected());
        EXPECT_FALSE(s.keyboardController->IsConnected());
        EXPECT_EQ(ControllerInputManager::GetConnectedControllerType(), c.type);
        EXPECT_EQ(ControllerInputManager::IsControllerConnected(), c.type != CONTROLLER_TYPE::NONE);
        for (const std::string& name : c.names) EXPECT_TRUE(logContains("Controller found: " + name));
        // The text is compared exactly as it is logged, spelling included.
        EXPECT_EQ(logContains("NVIDA Sheild controller detected!"), c.shield);
    }
}

TEST_F(AdapterTest, PadsListedAfterStartAreNotSeenAndAConnectedPadSelectsTheControllerLayout) {
    start({"Arcade Stick"});
    EXPECT_EQ(controls->GetMode(), TouchControls2::CONTROL_MODE::CONTROLLER);
    EXPECT_GT(controls->leftSection, 0.0f);  // the touch zones stay beside the pad
    // Choosing the controller layout also writes the control method to the local profile.
    EXPECT_EQ(PlayerProfile::GetLocalInt(PlayerProfile::LocalId::CONTROL_METHOD), 1);

    makeEngine();
    hf::run::registerContent(eng());
    ControllerInputManager::Init();
    // The pad is named only after Init. Three frames pass without a connection, so the names are
    // not looked at again.
    Input::state().setJoystickNames({"NVIDIA Controller v01"});
    frames(3);
    EXPECT_FALSE(ControllerInputManager::IsControllerConnected());
}

TEST_F(AdapterTest, OnlyTheAdapterOfTheConnectedTypeRuns) {
    // Both pads are connected, but the Samsung adapter has priority and has to be the only one to
    // act.
    script_controllerInputManager& s = start({"Samsung Game Pad", "Wireless Gamepad"});
    s.SwitchInputMode(Mode::GAMEPLAY);
    // Full deflection on the other adapters' axis, and button 7 with it, must leave the steering
    // at 0.
    Input::state().setAxis("JoystickX", 1.0f);  // what the Odie and generic adapters steer with
    Input::state().press(engine::joystickButton(7));
    frames(1);
    EXPECT_EQ(controls->steering, 0.0f);
    Input::state().setAxis("Horizontal", 0.5f);
    // The two axes are added: 0.5 + 0.75 = 1.25, which is cut to 1.
    Input::state().setAxis("Axis5", 0.75f);  // the Samsung steering, limited to 1
    frames(1);
    EXPECT_EQ(controls->steering, 1.0f);  // written after the ramps: read as it is
}

TEST_F(AdapterTest, CentredStickLeavesTheLastSteeringForTheRampsToBringBack) {
    start({"Arcade Stick"});
    ControllerInputManager::SwitchInputMode(Mode::GAMEPLAY);
    Input::state().setAxis("JoystickX", -0.7f);
    frames(1);
    EXPECT_EQ(controls->steering, -0.7f);  // the stick's value as it is
    // A centred stick writes nothing, so the last value of -0.7 remains and the touch controls'
    // ramps take over.
    Input::state().setAxis("JoystickX", 0.0f);
    frames(1);
    EXPECT_FLOAT_EQ(controls->steering, -0.7f + 0.16f);  // both ramps pull it back each frame
    frames(3);
    // Four frames at 0.16 leave -0.06. The comparison allows a small error because the value comes
    // from repeated float additions.
    EXPECT_NEAR(controls->steering, -0.7f + 0.64f, 1e-6f);
    // Only 0.06 is left and a full step would overshoot to 0.10, so the ramp has to stop at
    // exactly 0.
    frames(1);
    EXPECT_EQ(controls->steering, 0.0f);
}

TEST_F(AdapterTest, FireFromTheMenuIsHeldBackUntilReleasedOnlyForSamsungAndKeyboard) {
    struct Case {
        const char* name;
        std::vector<std::string> pads;
        bool keyboard;
        K fire;
        // True where a fire button still down from the menu must not shoot until it has been let
        // go once.
        bool heldBack;
    };
    const Case cases[] = {
        {"samsung", {"Samsung Game Pad"}, false, engine::KeyCode::JoystickButton5, true},
        {"keyboard", {}, true, K::Space, true},
        {"shield", {"NVIDIA Controller v01"}, false, engine::KeyCode::JoystickButton0, false},
        {"odie", {"Odie Game Controller"}, false, engine::KeyCode::JoystickButton0, false},
        {"generic", {"Arcade Stick"}, false, engine::KeyCode::JoystickButton5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeEngine();
        hf::run::registerContent(eng());
        script_controllerInputManager& s = start(c.pads);
        // Joystick names cannot connect the keyboard, so its case switches the adapter on
        // directly.
        if (c.keyboard) s.keyboardController->controllerConnected = true;
        // The button goes down while the menu still has the input and stays down across the switch
        // to gameplay. That is the situation the hold-back exists for.
        Input::state().press(c.fire);  // the press that confirms the menu and starts the run
        frames(1);
        s.SwitchInputMode(Mode::GAMEPLAY);
        frames(1);
        EXPECT_EQ(controls->Shooting(), !c.heldBack);
        // One frame with the button up ends the hold-back, so the press that follows has to fire
        // for all five adapters.
        Input::state().release(c.fire);
        frames(1);
        EXPECT_FALSE(controls->Shooting());
        Input::state().press(c.fire);
        frames(1);
        EXPECT_TRUE(controls->Shooting());
        EXPECT_TRUE(controls->HasShot());
    }
}

TEST_F(AdapterTest, TriggerAxisFiresForTheStickAdapters) {
    start({"Arcade Stick"});
    ControllerInputManager::SwitchInputMode(Mode::GAMEPLAY);
    // Half way is not yet a shot and 0.6 is, so the limit lies between them and 0.5 itself does
    // not count.
    Input::state().setAxis("JoystickTriggers", 0.5f);
    frames(1);
    EXPECT_FALSE(controls->Shooting());
    Input::state().setAxis("JoystickTriggers", 0.6f);
    frames(1);
    EXPECT_TRUE(controls->Shooting());
}

TEST_F(AdapterTest, SamsungButtonThreeFreezesTheRunWhileHeldAndPauseButtonsAskToPause) {
    start({"Samsung Game Pad"});
    ControllerInputManager::SwitchInputMode(Mode::GAMEPLAY);
    Input::state().press(engine::KeyCode::JoystickButton3);
    // Frames go on and input is still read at time scale 0; otherwise the release below could
    // never set the time going again.
    frames(2);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    Input::state().release(engine::KeyCode::JoystickButton3);
    frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    Input::state().press(engine::KeyCode::JoystickButton10);
    frames(1);
    // No run is in progress, so the request is turned down, and the log line is the proof that it
    // was made. It carries the keyboard's prefix for this pad too.
    EXPECT_TRUE(logContains("[Keyboard] Allow game pausing is false"));
}

TEST_F(AdapterTest, HeldStickRepeatsHorizontalMovesAndMovesAtOnceAfterCentring) {
    start({"Arcade Stick"});
    Input::state().setAxis("JoystickX", 1.0f);
    // The first frame off centre moves at once; only the repeats wait.
    frames(1);
    EXPECT_EQ(count("m:next"), 1u);
    frames(12);  // 0.24 s held
    EXPECT_EQ(count("m:next"), 1u);
    // At 0.02 s a frame, 13 frames make 0.26 s and pass the limit that 12 frames, at 0.24 s, do
    // not reach. The next repeat again takes 13 frames.
    frames(1);  // more than 0.25 s
    EXPECT_EQ(count("m:next"), 2u);
    frames(13);
    EXPECT_EQ(count("m:next"), 3u);
    Input::state().setAxis("JoystickX", 0.0f);
    // A single centred frame resets the wait. Without it the move to the other side would have to
    // sit out the repeat time.
    frames(1);
    Input::state().setAxis("JoystickX", -0.8f);
    frames(1);
    EXPECT_EQ(count("m:previous"), 1u);
}

TEST_F(AdapterTest, StickHeldUpMovesATierOnceThenRepeatsPreviousAfterAWhile) {
    start({"Odie Game Controller"});
    Input::state().setAxis("JoystickY", 1.0f);
    frames(1);
    EXPECT_EQ(menuCalls(), std::vector<std::string>{"m:up"});
    frames(86);  // 1.74 s off centre
    EXPECT_EQ(menuCalls().size(), 1u);
    // The 88th frame makes it 1.76 s, so the wait ends between 1.74 and 1.76 s. From then on a
    // repeat follows every 13 frames, as for sideways moves.
    frames(1);
    // The repeat of a stick held up is a step to the previous button and not another tier move.
    EXPECT_EQ(count("m:previous"), 1u);
    frames(13);
    EXPECT_EQ(count("m:previous"), 2u);
    EXPECT_EQ(count("m:up"), 1u);  // tier moves never repeat
}

TEST_F(AdapterTest, MenuButtonsPerAdapter) {
    struct Press {
        // The button to press, and the one entry that press must leave in the list.
        K key;
        const char* call;
    };
    struct Case {
        const char* name;
        std::vector<std::string> pads;
        std::vector<Press> presses;
    };
    auto jb = [](int n) { return engine::joystickButton(n); };
    // The Shield pad has two buttons for each command, the other adapters mostly one. Every button
    // listed is tried on its own.
    const Case cases[] = {
        {"samsung", {"Samsung Game Pad"}, {{jb(0), "m:select"}, {jb(1), "m:dismiss"}, {jb(10), "m:dismiss"}}},
        {"shield",
         {"NVIDIA Controller v01"},
         {{jb(9), "m:select"},
          {jb(0), "m:select"},
          {jb(8), "m:dismiss"},
          {jb(1), "m:dismiss"},
          {jb(6), "m:tabLeft"},
          {jb(3), "m:tabLeft"},
          {jb(7), "m:tabRight"},
          {jb(2), "m:tabRight"}}},
        {"odie",
         {"Odie Game Controller"},
         {{jb(0), "m:select"}, {jb(6), "m:tabLeft"}, {jb(7), "m:tabRight"}}},
        {"generic", {"Arcade Stick"}, {{jb(0), "m:select"}, {jb(4), "m:tabLeft"}, {jb(5), "m:tabRight"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeEngine();
        hf::run::registerContent(eng());
        start(c.pads);
        for (const Press& p : c.presses) {
            SCOPED_TRACE(engine::name(p.key));
            menuCalls().clear();
            Input::state().press(p.key);
            frames(1);
            // The release gets a frame of its own before the comparison, so a command sent on
            // letting go, or sent twice, would show up as an extra entry.
            Input::state().release(p.key);
            frames(1);
            EXPECT_EQ(menuCalls(), std::vector<std::string>{p.call});
        }
    }
    // The dismiss of the Odie and generic adapters is the named button "Fire2".
    menuCalls().clear();
    // The engine of the last case is still running, so it is the generic adapter that answers
    // here.
    Input::state().setButton("Fire2", true);
    frames(1);
    EXPECT_EQ(menuCalls(), std::vector<std::string>{"m:dismiss"});
}

TEST_F(AdapterTest, MenuStepsWaitWhileTheUiBlocksInput) {
    start({"Arcade Stick"});
    // Blocked only after start(), so the setup runs normally. Stick and button are then both
    // active for two frames, and neither may reach the menu.
    engine::SpriteUIManager::current().blockInput = true;
    Input::state().setAxis("JoystickX", 1.0f);
    Input::state().press(engine::KeyCode::JoystickButton0);
    frames(2);
    EXPECT_TRUE(menuCalls().empty());
}

TEST_F(AdapterTest, KeyboardMenuKeys) {
    script_controllerInputManager& s = start({});
    // Start was given no pads and the keyboard is not detected by name, so the adapter has to be
    // switched on here.
    s.keyboardController->controllerConnected = true;
    struct Case {
        K key;
        const char* call;
    };
    const Case cases[] = {
        {K::D, "m:next"},         {K::RightArrow, "m:next"},  {K::Keypad6, "m:next"},
        {K::A, "m:previous"},     {K::Keypad4, "m:previous"}, {K::W, "m:up"},
        {K::UpArrow, "m:up"},     {K::S, "m:down"},           {K::Keypad2, "m:down"},
        {K::Return, "m:select"},  {K::Space, "m:select"},     {K::KeypadEnter, "m:select"},
        {K::Escape, "m:dismiss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::name(c.key));
        menuCalls().clear();
        Input::state().press(c.key);
        frames(1);
        Input::state().release(c.key);
        // The frame after the release must add nothing, and it clears the way for the next key to
        // count as a new press.
        frames(1);
        EXPECT_EQ(menuCalls(), std::vector<std::string>{c.call});
    }
    EXPECT_TRUE(logContains("[Keyboard] Cancel = true, DismissButtonPressed."));

    // A tap-to-dismiss popup takes any key as its dismissal and nothing else happens.
    auto& popup = makeMenu<RecordingPopup>("p");
    popup.anyKeyToDismiss = true;
    auto& manager = *script_popupManager::Instance();
    manager.popups.resize(9);
    // Slot 8 is where LaunchPopup looks for GENERIC, so the list must have at least nine entries.
    manager.popups[8] = &popup;
    manager.LaunchPopup(script_popupManager::POPUPS::GENERIC, false);
    // Stops the test if the popup did not open, since the checks below would then pass or fail for
    // the wrong reason.
    ASSERT_TRUE(script_popupManager::PopupsActive());
    menuCalls().clear();
    // D would normally be a step to the next button. Here it must close the popup and be used up
    // by that.
    Input::state().press(K::D);
    frames(1);
    EXPECT_FALSE(script_popupManager::PopupsActive());
    EXPECT_EQ(count("m:next"), 0u);
}

TEST_F(AdapterTest, KeyboardGameplaySteersWithTheAxisAndEscapeAsksToPause) {
    script_controllerInputManager& s = start({});
    s.keyboardController->controllerConnected = true;
    s.SwitchInputMode(Mode::GAMEPLAY);
    Input::state().setAxis("Horizontal", 0.5f);
    Input::state().press(K::Escape);
    frames(1);
    EXPECT_TRUE(logContains("[Keyboard] Escape Button Pushed"));
    // The Escape key reaches the pause request, which is refused because no run is in progress.
    EXPECT_TRUE(logContains("[Keyboard] Allow game pausing is false"));
    // Only the direction is checked, not how far the axis value of 0.5 carries in one frame.
    EXPECT_GT(controls->steering, 0.0f);
}

TEST_F(AdapterTest, PulseAdapterActsOnRisingEdgesOneCommandAtATime) {
    script_controllerInputManager& s = start({});
    // No pad is connected, so the test sets the adapter's flags itself and calls its processing
    // directly, one call standing for one frame.
    QXAppleGameController& a = *s.appleGameController;
    // Two directions rise in the same call and only one command may come out: right is taken and
    // left is dropped.
    a.rightPressed = a.leftPressed = true;
    a.ProcessInputForMenuNavigation();
    EXPECT_EQ(menuCalls(), std::vector<std::string>{"m:next"});
    a.rightPressed = true;  // still held: no new edge
    a.ProcessInputForMenuNavigation();
    EXPECT_EQ(menuCalls().size(), 1u);
    // A call without a new press sends nothing; the confirm after it is a fresh edge and does.
    a.ProcessInputForMenuNavigation();
    a.confirmPressed = true;
    a.ProcessInputForMenuNavigation();
    EXPECT_EQ(menuCalls(), (std::vector<std::string>{"m:next", "m:select"}));

    s.SwitchInputMode(Mode::GAMEPLAY);
    // In gameplay the flags do not exclude each other: shooting and the left side both take effect
    // in the same call.
    a.shootPressed = a.leftPressed = true;
    a.extendedProfile = true;
    // With the extended profile set, the analogue value arrives at the controls unchanged.
    a.steering = -0.4f;
    a.ProcessInputForGameplay();
    EXPECT_TRUE(controls->Shooting());
    EXPECT_TRUE(controls->left);
    EXPECT_EQ(controls->steering, -0.4f);
}

TEST_F(AdapterTest, PulseAdapterNavigatesThePauseMenuOfAPausedRun) {
    script_controllerInputManager& s = start({});
    QXAppleGameController& a = *s.appleGameController;
    auto& move = engine::GameObject::create("player").addComponent<script_moveAction>();
    // A run in the GAME state together with the paused flag is what makes this a paused run for
    // the adapter.
    move.currentState = script_moveAction::GameState::GAME;
    script_gameGUI::gamePaused = true;
    // While paused, dismiss is not a command, and the directions still are.
    a.dismissPressed = a.rightPressed = true;
    // Dismiss and right rise together. Outside a pause one command could shut out the other, but
    // here dismiss is passed over and right still gets through.
    a.ProcessInputForMenuNavigation();
    EXPECT_EQ(menuCalls(), std::vector<std::string>{"m:next"});
    a.dismissPressed = false;
    // An empty call between two commands, so that the next flag is clearly a new edge.
    a.ProcessInputForMenuNavigation();
    a.downPressed = true;
    a.ProcessInputForMenuNavigation();
    a.confirmPressed = true;
    a.ProcessInputForMenuNavigation();
    EXPECT_EQ(menuCalls(), (std::vector<std::string>{"m:next", "m:down", "m:select"}));
    // The pause edge comes first.
    a.pausePressed = true;
    // Left rises in the same call as pause. The count of zero below shows that the pause edge ends
    // the processing before the directions are looked at.
    a.leftPressed = true;
    a.ProcessInputForMenuNavigation();
    EXPECT_TRUE(logContains("[Keyboard] Allow game pausing is false") ||
                logContains("[Keyboard] Unpause the game"));
    EXPECT_EQ(count("m:previous"), 0u);
}

// ---------------------------------------------------------------- over the vendor's service

class MogaAdapterTest : public AdapterTest {
  protected:
    void SetUp() override {
        AdapterTest::SetUp();
        // The test and the adapter share this fake service, so changing its fields here is how a
        // test plays the part of the pad.
        service = std::make_shared<hf::platform::FakeGamepadService>();
        // Started without pads, so the adapters that go by joystick names stay out of the way and
        // the recorded calls come from the adapter under test.
        script_controllerInputManager& s = start({});
        moga = std::make_unique<QXMogaController>(service);
        moga->Init(s);
    }
    // The fixture built this adapter itself, so it also polls it itself: first a frame to bring
    // the input up to date, then one pass of the adapter.
    void step() {
        frames(1);
        moga->ProcessControllerState();
    }
    std::shared_ptr<hf::platform::FakeGamepadService> service;
    std::unique_ptr<QXMogaController> moga;
};

TEST_F(MogaAdapterTest, BindsTheServiceCodesAndFollowsItsConnection) {
    // Init has already bound the buttons and axes in SetUp; this samples the table of service
    // codes. The key on the left is the engine's button and the number is the service's own code.
    EXPECT_EQ(service->keys.at(engine::joystickButton(0)), 96);
    EXPECT_EQ(service->keys.at(engine::joystickButton(7)), 108);
    EXPECT_EQ(service->keys.at(engine::joystickButton(15)), 22);
    EXPECT_EQ(service->axes.at("RightTrigger"), 18);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);

    step();
    EXPECT_FALSE(moga->IsConnected());
    // Connecting is a state of its own: the adapter follows it but does not yet count as
    // connected.
    service->state = hf::platform::GamepadService::kConnecting;
    step();
    EXPECT_EQ(moga->controller_state, QXMogaController::ControllerState::CONNECTING);
    service->state = hf::platform::GamepadService::kConnected;
    // The version decides the controller type. Left at its default, as in the next test, the type
    // is MOGA_POCKET.
    service->version = hf::platform::GamepadService::kVersionPro;
    step();
    EXPECT_TRUE(moga->IsConnected());
    EXPECT_EQ(moga->GetControllerType(), CONTROLLER_TYPE::MOGA_PRO);
    // The three steps leave this one entry, so neither waiting nor connecting touches the menu
    // before the connection is made.
    EXPECT_EQ(menuCalls(), std::vector<std::string>{"m:highlight"});  // the connection event

    auto& manager = *script_popupManager::Instance();
    auto& lost = engine::GameObject::create("GenericPopup").addComponent<GenericPopup>();
    // As above, slot 8 holds the generic popup, which the adapter opens when the connection is
    // lost.
    manager.popups.resize(9);
    manager.popups[8] = &lost;
    service->state = hf::platform::GamepadService::kDisconnected;
    step();
    EXPECT_FALSE(moga->IsConnected());
    EXPECT_EQ(manager.currentPopup.get(), &lost);
    EXPECT_EQ(lost.message(), "TXT_CONTROLLERLOST");
}

TEST_F(MogaAdapterTest, GameplayAndMenuInput) {
    service->state = hf::platform::GamepadService::kConnected;
    step();
    ASSERT_EQ(moga->GetControllerType(), CONTROLLER_TYPE::MOGA_POCKET);
    // Drops the highlight entry that the connection has just caused.
    menuCalls().clear();
    Input::state().press(engine::joystickButton(15));  // D-pad right: one move per press
    step();
    // A second step with the D-pad still down must not move again; unlike the stick of the other
    // adapters, it does not repeat here.
    step();
    Input::state().press(engine::joystickButton(0));
    step();
    EXPECT_EQ(menuCalls(), (std::vector<std::string>{"m:next", "m:select"}));

    ControllerInputManager::SwitchInputMode(Mode::GAMEPLAY);
    // Lets go of the D-pad first, so that only the sticks can steer in this step.
    Input::state().release(engine::joystickButton(15));
    Input::state().press(engine::joystickButton(4));  // L1 fires
    // Both sticks are off centre in opposite directions. The left one's -0.6 is what arrives,
    // neither the right one's 0.3 nor the sum of the two.
    Input::state().setAxis("RightStickHorizontal", 0.3f);
    Input::state().setAxis("LeftStickHorizontal", -0.6f);
    step();
    EXPECT_TRUE(controls->Shooting());
    EXPECT_TRUE(controls->usedStickToSteer);
    EXPECT_EQ(controls->steering, -0.6f);
    Input::state().release(engine::joystickButton(4));
    // The sticks are still off centre at this point, so the cleared usedStickToSteer shows that
    // the D-pad goes before them.
    Input::state().press(engine::joystickButton(14));  // D-pad left steers through the side flag
    step();
    EXPECT_FALSE(controls->Shooting());
    EXPECT_TRUE(controls->left);
    EXPECT_FALSE(controls->usedStickToSteer);
}

}  // namespace
}  // namespace hftest
