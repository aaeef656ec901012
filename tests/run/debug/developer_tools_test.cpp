// The run's developer tools: the run controller's developer keys and, in a build with the
// developer menu, the in-run panel and readouts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/AppInfo.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteToggle.h"
#include "run/RunFixture.h"
#include "ui/Driver.h"
#include "weapons/script_weaponAction.h"
#ifdef HF_DEVELOPER_MENU
#include "run/debug/DebugGame.h"
#endif

namespace {

class DeveloperToolsTest : public hftest::RunFixture {
  protected:
    // The kind of build is part of the engine's configuration, so changing it takes a new engine.
    // The content and the root belong to that engine and must be set up again, in this order,
    // before the run starts.
    void startPlayingIn(bool debugBuild) {
        auto cfg = defaultConfig();
        cfg.debugBuild = debugBuild;
        makeEngine(cfg);
        hf::run::registerContent(eng());
        root = &hf::run::ensureAppRoot();
        startPlaying();
        runFrames(1);
    }
    // Down for a frame, then up for a frame.
    void key(engine::KeyCode k) {
        // The key is held for exactly one frame. The frame after the release matters as well:
        // without it a second call with the same key would not count as a new press.
        engine::Input::state().press(k);
        runFrames(1);
        engine::Input::state().release(k);
        runFrames(1);
    }
};

TEST_F(DeveloperToolsTest, TheSpeedAndDeathKeysActOnlyInADebugBuild) {
    // Each key changes different fields, so a case carries its own check for the debug build; the
    // release build shares one check that nothing has changed.
    struct Case {
        const char* name;
        engine::KeyCode key;
        std::function<void(script_moveAction&)> check;
    };
    const Case cases[] = {
        {"O switches death off", engine::KeyCode::O,
         [](script_moveAction& m) {
             EXPECT_EQ(m.keyToggle, 1);
             EXPECT_FALSE(m.attr->deathOn);
         }},
        {"= speeds up", engine::KeyCode::Equals,
         [](script_moveAction& m) {
             // One press adds 26 to both speeds: 26 + 26 = 52 and 17 + 26 = 43.
             EXPECT_EQ(m.attr->maxSpeed, 52.0f);
             EXPECT_EQ(m.attr->startSpeed, 43.0f);
         }},
        {"- slows down", engine::KeyCode::Minus,
         [](script_moveAction& m) {
             // One press takes 26 off both speeds: 26 - 26 = 0 and 17 - 26 = -9, so the start
             // speed is not held at zero.
             EXPECT_EQ(m.attr->maxSpeed, 0.0f);
             EXPECT_EQ(m.attr->startSpeed, -9.0f);
         }},
        {"[ stops", engine::KeyCode::LeftBracket,
         [](script_moveAction& m) {
             EXPECT_EQ(m.attr->maxSpeed, 0.0f);
             EXPECT_EQ(m.forwardSpeed, 0.0f);
         }},
    };
    for (const Case& c : cases) {
        for (bool debug : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (debug ? " (debug)" : " (release)"));
            // A fresh start for each key and build, because the speeds changed by one key would
            // spoil the numbers expected for the next.
            startPlayingIn(debug);
            // The expected values of the cases are worked out from these two defaults.
            ASSERT_EQ(attr->maxSpeed, 26.0f);
            ASSERT_EQ(attr->startSpeed, 17.0f);
            key(c.key);
            if (debug) {
                c.check(*move);
            } else {
                EXPECT_EQ(move->keyToggle, 0);
                EXPECT_TRUE(attr->deathOn);
                EXPECT_EQ(attr->maxSpeed, 26.0f);
                EXPECT_EQ(attr->startSpeed, 17.0f);
                EXPECT_GT(move->forwardSpeed, 0.0f);
            }
        }
    }
}

TEST_F(DeveloperToolsTest, TheKeysToggleBack) {
    startPlayingIn(true);
    key(engine::KeyCode::O);
    key(engine::KeyCode::O);
    EXPECT_EQ(move->keyToggle, 0);
    EXPECT_TRUE(attr->deathOn);
    key(engine::KeyCode::LeftBracket);
    ASSERT_EQ(attr->maxSpeed, 0.0f);
    // The second press must bring back the speeds from before the stop, and the player has to be
    // moving again by the end of its two frames.
    key(engine::KeyCode::LeftBracket);
    EXPECT_EQ(attr->maxSpeed, 26.0f);
    EXPECT_EQ(attr->startSpeed, 17.0f);
    EXPECT_GT(move->forwardSpeed, 0.0f);
}

#ifdef HF_DEVELOPER_MENU

constexpr const char* kPanel = "GUICamera/UIRoot/DeveloperOverlay/DebugGame";

TEST_F(DeveloperToolsTest, TheInRunPanelIsShownOnlyInADebugBuild) {
    for (bool debug : {true, false}) {
        SCOPED_TRACE(debug ? "debug" : "release");
        startPlayingIn(debug);
        const engine::GameObject* overlay = ui::find(eng(), "GUICamera/UIRoot/DeveloperOverlay");
        // The overlay exists in both builds and only its active state differs, so a null result is
        // a failure even in release.
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->activeInHierarchy(), debug);
        const engine::GameObject* panel = ui::find(eng(), kPanel);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->activeInHierarchy(), debug);
        // The run controller's developer labels are the overlay's.
        EXPECT_NE(move->debugDeathCounter.get(), nullptr);
        // The labels must be wired in the release build too, although the overlay is hidden there.
        EXPECT_NE(move->debugSpeedObject.get(), nullptr);
    }
}

TEST_F(DeveloperToolsTest, TheImmortalToggleSwitchesDeathAndFollowsTheKey) {
    startPlayingIn(true);
    auto* panel = ui::find(eng(), kPanel)->getComponent<DebugGame>();
    ASSERT_NE(panel, nullptr);
    auto& toggle = *panel->immortalToggle;
    EXPECT_EQ(toggle.StateName(), "Normal");
    // The death label is red while the player can die and white while death is switched off.
    EXPECT_EQ(move->debugDeathCounter->color, (engine::Color{1, 0, 0, 1}));
    // Fire is set before the tap so that the release caused by the toggle can be seen.
    controls().SetShoot(true);
    ASSERT_TRUE(ui::tap(eng(), std::string(kPanel) + "/ImmortalToggle"));
    EXPECT_FALSE(attr->deathOn);
    EXPECT_EQ(toggle.StateName(), "Active");
    EXPECT_EQ(move->debugDeathCounter->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_FALSE(controls().shooting) << "fire is released";
    // The developer key flips it back; the panel shows it on its next frame.
    key(engine::KeyCode::O);
    EXPECT_TRUE(attr->deathOn);
    EXPECT_EQ(toggle.StateName(), "Normal");
    // The panel keeps its own copy of the flag, which must follow a change made outside the panel.
    EXPECT_TRUE(panel->deathOn);
}

TEST_F(DeveloperToolsTest, TheWeaponButtonsCycleTheHolderAndNameTheWeapon) {
    startPlayingIn(true);
    auto* panel = ui::find(eng(), kPanel)->getComponent<DebugGame>();
    ASSERT_NE(panel, nullptr);
    script_weaponAction& weapons = *panel->weaponAction;
    // With only two weapons the last index would be 1, the same as after one step forward, and the
    // wrap could not be told apart.
    ASSERT_GT(weapons.weaponList.size(), 2u);
    ASSERT_TRUE(ui::tap(eng(), std::string(kPanel) + "/WeaponCycleButton"));
    EXPECT_EQ(weapons.keyToggle, 1);
    EXPECT_EQ(panel->labelWeaponName->text, weapons.GetWeaponName());
    EXPECT_FALSE(panel->labelWeaponName->text.empty());
    // Starting from index 1, the first tap goes back to 0 and the second wraps to the end of the
    // list.
    ASSERT_TRUE(ui::tap(eng(), std::string(kPanel) + "/WeaponCycleBackButton"));
    ASSERT_TRUE(ui::tap(eng(), std::string(kPanel) + "/WeaponCycleBackButton"));
    EXPECT_EQ(weapons.keyToggle, int(weapons.weaponList.size()) - 1)
        << "back from the first wraps to the last";
    EXPECT_EQ(panel->labelWeaponName->text, weapons.GetWeaponName());
    // The game-over button does nothing to the run.
    ASSERT_TRUE(ui::tap(eng(), std::string(kPanel) + "/GameOverButton"));
    // A frame is run so that a change of state caused by the button would have time to show.
    runFrames(1);
    EXPECT_EQ(move->currentState, script_moveAction::GameState::GAME);
}

TEST_F(DeveloperToolsTest, TheFrameRateIsShownOnceASecondAsAWholeNumber) {
    startPlayingIn(true);
    auto* panel = ui::find(eng(), kPanel)->getComponent<DebugGame>();
    ASSERT_NE(panel, nullptr);
    // Just longer than the one-second refresh, so at least one reading has been taken.
    runSeconds(1.1);
    // The rate is cut, not rounded: a smoothed frame time of 0.03 s gives 33.3 and is shown as 33.
    EXPECT_EQ(panel->avgFramerate, std::trunc(1.0f / engine::Time::smoothDeltaTime()));
    EXPECT_EQ(panel->labelFPS->text, std::to_string(int(panel->avgFramerate)) + " FPS");
    // The timer holds the time left until the next reading, so after a refresh it lies above 0 and
    // at most at 1.
    EXPECT_GT(panel->timeToRefrsh, 0.0f);
    EXPECT_LE(panel->timeToRefrsh, 1.0f);
    // The speed label is the run controller's, every half second.
    EXPECT_EQ(move->debugSpeedObject->text.substr(move->debugSpeedObject->text.size() - 3), "m/s");
}

#endif

}  // namespace
