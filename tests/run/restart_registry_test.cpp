/*
 * Tests the list of components that a run restart initialises again, and the developer keys that
 * pause a run or reload its scene. Small probe components register themselves and log each Init by
 * name, which makes the order, the skips and an early end of the walk visible. Scene reloads then
 * show that entries of destroyed components leave the list while the new ones join it. The key
 * tests switch the debug flag and the run state to find out when a key press counts.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "engagement/AdManager.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "progression/perks/PerksCanvasManager.h"
#include "run/PlayStateManager.h"
#include "run/script_gameGUI.h"
#include "run/script_restartable.h"

namespace hftest {
namespace {

// Shared by all the probes and kept between tests, so the fixture clears it before each one.
std::vector<std::string> g_inits;

// Joins the registry in start(), so a frame has to run after a probe is created before Restart can
// reach it. Init logs the name before it throws, and a failing probe therefore still appears in
// the list.
class Probe : public script_restartable {
    HF_BEHAVIOUR(Probe, script_restartable)
    void start() override { AddToRestartList(); }
    void Init() override {
        g_inits.push_back(gameObject().name());
        if (throws) throw std::runtime_error("probe failed");
    }
    bool throws = false;
};

class RestartRegistryTest : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        g_inits.clear();
    }
    Probe& probe(const std::string& name) { return engine::GameObject::create(name).addComponent<Probe>(); }
};

// The names are out of alphabetical order to tell activation order from sorting by name. The
// second Restart shows that the walk leaves the entries in place.
TEST_F(RestartRegistryTest, RestartsEveryEntryInFirstActivationOrderEachTime) {
    probe("b");
    probe("a");
    probe("c");
    runFrames(1);
    registry().Restart();
    registry().Restart();
    EXPECT_EQ(g_inits, (std::vector<std::string>{"b", "a", "c", "b", "a", "c"}));
}

TEST_F(RestartRegistryTest, EmptyRegistryRestartDoesNothing) {
    EXPECT_EQ(registry().Count(), 0u);
    registry().Restart();
    EXPECT_TRUE(g_inits.empty());
}

TEST_F(RestartRegistryTest, AnInitThatThrowsEndsTheWalkAndReachesTheCaller) {
    probe("first");
    // The flag is set after creation but before the first frame, and so long before Restart calls
    // Init. The probe after it is not reached, as the exception leaves the walk at once.
    probe("second").throws = true;
    probe("third");
    runFrames(1);
    EXPECT_THROW(registry().Restart(), std::runtime_error);
    EXPECT_EQ(g_inits, (std::vector<std::string>{"first", "second"}));
}

TEST_F(RestartRegistryTest, AnEntryWhoseComponentIsGoneIsSkipped) {
    probe("kept");
    Probe& gone = probe("gone");
    runFrames(1);
    engine::destroy(&gone.gameObject());
    // Gives the destruction a frame to take effect before the list is walked.
    runFrames(1);
    registry().Restart();
    EXPECT_EQ(g_inits, (std::vector<std::string>{"kept"}));
}

TEST_F(RestartRegistryTest, GamePausedIsSetFromProgramStartUntilARunStarts) {
    EXPECT_TRUE(script_gameGUI::gamePaused);
    makeReturningPlayer();
    loadRunScene();
    EXPECT_TRUE(script_gameGUI::gamePaused);
    ASSERT_TRUE(RunStarter::StartRun());
    EXPECT_FALSE(script_gameGUI::gamePaused);
}

// Leaving the run scene, or reloading it (the pause menu's restart, the developer reload),
// leaves each live component registered exactly once.
TEST_F(RestartRegistryTest, RunSceneReloadAndExitKeepOneEntryPerLiveComponent) {
    loadRunScene();
    const std::size_t n = registry().Count();
    ASSERT_GT(n, 0u);
    // Reloads twice: entries kept from the old scene would raise the count with each reload, and
    // components that failed to register would lower it.
    for (int reload = 0; reload < 2; ++reload) {
        eng().loadScene("fenmarch_dynamic");
        runFrames(2);
        EXPECT_EQ(registry().Count(), n);
        for (auto& entry : registry().objects) EXPECT_TRUE(entry.alive());
    }
    // This scene holds one plain object and nothing restartable, so any entry left afterwards
    // would belong to the scene just closed.
    eng().registerScene("UI", 1, [] { engine::GameObject::create("menus"); });
    eng().loadScene("UI");
    runFrames(1);
    EXPECT_EQ(registry().Count(), 0u);
}

TEST_F(RestartRegistryTest, PauseEventReachesSubscribersOnlyWhenRaised) {
    int heard = 0;
    PlayStateManager::OnGamePaused().add([&] { ++heard; });
    PlayStateManager::GamePaused();
    PlayStateManager::GamePaused();
    EXPECT_EQ(heard, 2);
}

}  // namespace
}  // namespace hftest

namespace hftest {
namespace {

class DeveloperKeysTest : public RunFixture {
  protected:
    // Holds the key for one frame and leaves it up for another, so two taps in a row count as two
    // separate presses.
    void tap(engine::KeyCode k) {
        engine::Input::state().press(k);
        runFrames(1);
        engine::Input::state().release(k);
        runFrames(1);
    }
};

TEST_F(DeveloperKeysTest, PauseKeyActsOnlyInADebugBuildWhileTheRunIsGoing) {
    int pauses = 0;
    PlayStateManager::OnGamePaused().add([&] { ++pauses; });
    startPlaying();
    attr->fadeIn = false;     // no run-start fade over the listener volume
    tap(engine::KeyCode::P);  // release build
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    engine::AppInfo::current().setDebugBuild(true);
    // A debug build alone is not enough: outside the GAME state the key has to leave the time
    // scale as it is.
    move->currentState = script_moveAction::GameState::INACTIVE;
    tap(engine::KeyCode::P);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    move->currentState = script_moveAction::GameState::GAME;
    // One press stops time, sets the paused flag, silences the listener and raises the pause event
    // once; the next press undoes the first three.
    tap(engine::KeyCode::P);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(script_gameGUI::gamePaused);
    EXPECT_EQ(engine::AudioListener::current().volume, 0.0f);
    EXPECT_EQ(pauses, 1);
    tap(engine::KeyCode::P);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(script_gameGUI::gamePaused);
    EXPECT_EQ(engine::AudioListener::current().volume, 1.0f);
}

TEST_F(DeveloperKeysTest, ReloadKeyReloadsTheRunSceneUnpausedWithAFreshRegistry) {
    startPlaying();
    engine::AppInfo::current().setDebugBuild(true);
    const std::size_t entries = registry().Count();
    // The generation goes up with each scene load, so exactly one more at the end proves a single
    // reload from one key press.
    const auto generation = eng().sceneGeneration();
    script_gameGUI::gamePaused = false;
    engine::Input::state().press(engine::KeyCode::R);
    runFrames(1);
    EXPECT_FALSE(script_gameGUI::gamePaused);
    engine::Input::state().release(engine::KeyCode::R);
    runFrames(2);
    EXPECT_EQ(eng().sceneGeneration(), generation + 1);
    // The reloaded scene opens on the perks screen, paused until its play button starts a run.
    ASSERT_NE(PerksCanvasManager::Find(), nullptr);
    EXPECT_EQ(PerksCanvasManager::Find()->CurrentUIMode(), PerksCanvasManager::UIMode::Canvas);
    EXPECT_TRUE(script_gameGUI::gamePaused);
    EXPECT_EQ(AdManager::StopPreloadingCalls(), 1);
    EXPECT_EQ(AdManager::HideBannerCalls(), 1);
    EXPECT_EQ(registry().Count(), entries);
    for (auto& entry : registry().objects) EXPECT_TRUE(entry.alive());
}

}  // namespace
}  // namespace hftest
