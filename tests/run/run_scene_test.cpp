// The run scene as it is shipped: fences on the roads and fields, the screen effects, music,
// the pitch-black battery bar and player light, the intro set and packs through the content
// cache, the HUD counters, and the gamepad steering at any frame rate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "core/content/script_cacheManager.h"
#include "engine/Animation.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/ui/canvas/Text.h"
#include "progression/perks/PerkBoostManager.h"
#include "run/IntroSequence.h"
#include "run/PlayerDeath.h"
#include "run/RunCounters.h"
#include "run/RunUtil.h"
#include "run/effects/BloodPoolSpawner.h"
#include "run/effects/CameraHelpers.h"
#include "run/effects/script_bloodDripper.h"
#include "run/effects/script_camAction.h"
#include "run/effects/script_flipbookTexture.h"
#include "run/effects/script_musicPlayer.h"
#include "run/input/ControllerInputManager.h"
#include "run/world/TileHazards.h"
#include "run/world/script_zombiePack.h"
#include "ui/script_uiCamera.h"
#include "weapons/BloodShotManager.h"

namespace hftest {
namespace {

using GAME_MODE = Hollowfield::GAME_MODE;
using PERK = script_perkManager::PERK;
using engine::GameObject;

// Adds shortcuts to the shared run fixture. The helpers dereference their lookups without a null
// check, so a test has to load the run scene before it calls them.
class RunSceneTest : public RunFixture {
  protected:
    TileHazards& hazards() { return *GameObject::find("tileHazards")->getComponent<TileHazards>(); }
    script_camAction& roll() {
        return *engine::Camera::main()->gameObject().getComponent<script_camAction>();
    }
    // Runs until the run distance reaches d (or the frame budget is spent).
    bool runTo(float d, int maxFrames = 20000) {
        // The check is for reaching or passing d, so the run stops slightly beyond it by up to one
        // frame of movement. Tests therefore pick targets clear of the fences, such as 61 for the
        // fence at 60.
        return runUntil([&] { return move->distanceCount >= d; }, maxFrames);
    }
};

// The HUD hangs under a UI camera, as every scene's UI does, and the run's taps are never locked.
TEST_F(RunSceneTest, TheHudHangsUnderAnUnlockedUICamera) {
    startPlaying();
    engine::GameObject* gui = engine::GameObject::find("GUICamera");
    ASSERT_NE(gui, nullptr);
    auto* cam = gui->getComponent<script_uiCamera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->disableInputTimer, 0.0f);
    EXPECT_EQ(gui->transform().localScale().x, cam->GetScale());
}

TEST_F(RunSceneTest, FencesStandOnRoadsAndFieldsAndEveryOneIsJumpedWhateverTheSteering) {
    startPlaying();
    // The classic zones from 0: grass, a road into corn at 500, corn from 600, a road back at 1000.
    float all[32];
    // The return value is the number of entries written, so only the first n floats are compared.
    // The same n serves below as the expected jump total.
    const int n = hazards().FencesBetween(0.0f, 1100.0f, all, 32);
    // On grass the fences are 140 apart, from 60 to 480. The road that starts at 500 has one at
    // 530, the corn has 690 and 890, which are 200 apart, and the road at 1000 has one at 1070.
    EXPECT_EQ(std::vector<float>(all, all + n),
              (std::vector<float>{60.0f, 200.0f, 340.0f, 480.0f, 530.0f, 690.0f, 890.0f, 1070.0f}));

    // Steering hard to one side does not get round them.
    controls().left = true;
    // 61 lies just past the first fence and well short of the second at 200, so the count must be
    // exactly one and the jump's sound and animation are still in progress.
    ASSERT_TRUE(runTo(61.0f));
    EXPECT_EQ(stats->currentThingsJumped, 1);
    EXPECT_EQ(attr->deathStopAudioGrass->volume(), 0.0f);  // the grass sound is muted over the jump
    EXPECT_TRUE(move->glanceObject->getComponent<engine::Animation>()->isPlaying("cameraJump"));
    controls().left = false;
    // 1080 is past the last listed fence at 1070 and below the query's end of 1100, so the jump
    // count must equal the whole list.
    ASSERT_TRUE(runTo(1080.0f));
    EXPECT_EQ(stats->currentThingsJumped, n);
    EXPECT_EQ(move->currentState, script_moveAction::GameState::GAME);

    // A new run jumps them afresh.
    move->OnDeathFinished();
    ASSERT_TRUE(RunStarter::StartRun());
    EXPECT_EQ(stats->currentThingsJumped, 0);
    ASSERT_TRUE(runTo(250.0f));
    EXPECT_EQ(stats->currentThingsJumped, 2);  // at 60 and 200
}

TEST_F(RunSceneTest, NoFenceStandsInsideAHeadStart) {
    makeReturningPlayer();
    loadRunScene();
    perks().SetPerkActive(PERK::SKIP_AHEAD, true);
    // With a bonus of 500 the fences at 60, 200, 340 and 480 fall inside the head start and drop
    // out, which leaves 530 and 690. No run is started here, so the list has to follow the perk
    // state at the time of the query.
    perks().startingDistanceBonus = 500.0f;
    float all[32];
    const int n = hazards().FencesBetween(0.0f, 700.0f, all, 32);
    EXPECT_EQ(std::vector<float>(all, all + n), (std::vector<float>{530.0f, 690.0f}));
}

TEST_F(RunSceneTest, OneHeadStartRuleForControllerSpawnerAndReward) {
    makeReturningPlayer();
    struct Case {
        GAME_MODE mode;
        PERK perk;
        bool headStart;
    };
    // Each mode has one perk that gives it a head start. The other mode's perk, though active,
    // must have no effect, so the four rows cover both the matching and the crossed pairs.
    for (const Case c : {Case{GAME_MODE::CLASSIC, PERK::SKIP_AHEAD, true},
                         Case{GAME_MODE::CLASSIC, PERK::HEADSTART750, false},
                         Case{GAME_MODE::PITCHBLACK, PERK::SKIP_AHEAD, false},
                         Case{GAME_MODE::PITCHBLACK, PERK::HEADSTART750, true}}) {
        SCOPED_TRACE(engine::name(c.mode) + " " + engine::name(c.perk));
        loadRunScene(c.mode);
        world->zombiePool.reset();
        // Clears the perk set by the previous row, so that the result depends on this row's perk
        // alone.
        perks().Reset();
        perks().SetPerkActive(c.perk, true);
        perks().perksFree = true;  // the wallet is empty
        ASSERT_TRUE(RunStarter::StartRun());
        runFrames(1);
        EXPECT_EQ(PerkBoostManager::IsHeadStartRunning(move->distanceCount), c.headStart);
        EXPECT_EQ(move->GetIsPerkRunAheadActive(), c.headStart);
        EXPECT_EQ(world->minSpawnWidth, c.headStart ? 1.5f : 0.0f);
        // A negative distance is how HeadStartDistance says that the mode has no head start with
        // the current perks. Zero or more counts as having one.
        EXPECT_EQ(PerkBoostManager::HeadStartDistance(c.mode) >= 0.0f, c.headStart);
        move->OnDeathFinished();
    }
}

TEST_F(RunSceneTest, TheCameraRollFollowsTheSteering) {
    startPlaying();
    controls().right = true;
    runFrames(60);
    EXPECT_EQ(move->steering, 1.0f);
    // The roll has the opposite sign to the steering: full right settles at -10 degrees and full
    // left at +10. Sixty frames are enough even for the whole 20 degree swing from one limit to
    // the other.
    EXPECT_EQ(roll().CurrentRoll(), -10.0f);
    controls().right = false;
    controls().left = true;
    runFrames(60);
    EXPECT_NEAR(roll().CurrentRoll(), 10.0f, 1e-4f);
    // Euler angles are read back in the range 0 to 360, so 355 is a pitch of -5 degrees. Rolling
    // the camera must leave that pitch alone.
    EXPECT_NEAR(engine::Camera::main()->transform().localEulerAngles().x, 355.0f, 1e-3f);
}

TEST_F(RunSceneTest, ScreenEffectsArePlacedAndTheBloodPoolsFilled) {
    loadRunScene();
    GameObject& camera = engine::Camera::main()->gameObject();
    EXPECT_EQ(roll().moveScript.get(), move);
    auto* depth = camera.getComponent<CameraDepth>();
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->thisCam.get(), camera.getComponent<engine::Camera>());
    auto* stretch = attr->vignette->getComponent<script_cameraStretcher>();
    ASSERT_NE(stretch, nullptr);
    EXPECT_EQ(stretch->cam.get(), attr->gameCamera.get());
    auto* dripper = engine::Engine::current().findObjectOfType<script_bloodDripper>(true);
    ASSERT_NE(dripper, nullptr);
    EXPECT_FALSE(dripper->bloodFrames.empty());

    BloodShotManager* shots = BloodShotManager::instance();
    ASSERT_NE(shots, nullptr);
    // The sizes are asserted rather than expected because the lines below index into the lists.
    ASSERT_EQ(shots->pools.size(), 2u);
    EXPECT_EQ(shots->pools[0]->poolID, "Default");
    EXPECT_EQ(shots->pools[1]->poolID, "HalfShot");
    BloodPoolSpawner& pool = *shots->pools[0];
    ASSERT_EQ(pool.SpawnedObjects().size(), 8u);
    EXPECT_EQ(shots->pools[1]->SpawnedObjects().size(), 4u);
    // GetNextNode moves on with each call, so these two checks depend on their order: the first
    // call gives node 0 and the second gives node 1.
    EXPECT_EQ(pool.GetNextNode(), pool.SpawnedObjects()[0].get());
    EXPECT_EQ(pool.GetNextNode(), pool.SpawnedObjects()[1].get());

    // The death splat and its flipbook.
    PlayerDeath& death = *move->deathScript;
    ASSERT_TRUE(death.deathSplat);
    ASSERT_TRUE(death.flipbookScript);
    EXPECT_EQ(&death.flipbookScript->gameObject(), death.deathSplat.get());
}

TEST_F(RunSceneTest, TheDeathSplatComesUpAndPlaysItsFlipbookOnce) {
    startPlaying();
    PlayerDeath& death = *move->deathScript;
    // A zombie model with a long death clip stands in for the killer.
    auto& killer = GameObject::create("killer");
    auto& anim = killer.addComponent<engine::Animation>();
    anim.addClip({"playerDeath", 5.0f, engine::WrapMode::ClampForever});
    death.playerKillerActual = &killer;
    // Sets the state directly instead of staging a collision, so the timing below depends on the
    // killer's clip alone.
    move->currentState = script_moveAction::GameState::DEAD;
    anim.play("playerDeath");
    // Brackets the moment the splat appears. It must still be hidden on the first frame with the
    // clip past 1.5 seconds, then come up within the next 30 frames.
    ASSERT_TRUE(runUntil([&] { return hf::run::clipTime(&killer, "playerDeath") > 1.5f; }));
    EXPECT_FALSE(death.deathSplat->activeSelf());
    ASSERT_TRUE(runUntil([&] { return death.deathSplat->activeSelf(); }, 30));
    EXPECT_TRUE(death.flipbookScript->flipOn);
    runFrames(5);
    EXPECT_TRUE(death.deathSplat->activeSelf());  // stays up
    // The next run starts with it hidden and its flipbook stopped.
    death.Init();
    EXPECT_FALSE(death.deathSplat->activeSelf());
    EXPECT_FALSE(death.flipbookScript->flipOn);
    // The flipbook is also initialised on its own at a run start once it has registered, so its
    // own Init must not switch it on again.
    death.flipbookScript->Init();
    EXPECT_FALSE(death.flipbookScript->flipOn);
}

TEST_F(RunSceneTest, MusicAndItsLoaderAreInTheScene) {
    startPlaying();
    auto* loader = engine::Engine::current().findObjectOfType<script_musicLoader>(true);
    ASSERT_NE(loader, nullptr);
    script_musicPlayer* music = loader->MusicPlayer();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->audioSets.size(), 2u);
    runFrames(3);
    EXPECT_TRUE(music->playing);
    // A negative index would turn into a huge one in the cast to size_t below, so the test stops
    // here if no track has been chosen.
    ASSERT_GE(music->currentIndex, 0);
    EXPECT_TRUE(
        music->currentAudioSet->audioDefinition[std::size_t(music->currentIndex)].audioClip->isPlaying());
}

TEST_F(RunSceneTest, PitchBlackShowsTheBatteryBarAndSwitchesThePlayersLightOff) {
    makeReturningPlayer();
    for (GAME_MODE mode : {GAME_MODE::CLASSIC, GAME_MODE::PITCHBLACK}) {
        SCOPED_TRACE(engine::name(mode));
        loadRunScene(mode);
        ASSERT_TRUE(world->batteryBarObj);
        ASSERT_TRUE(world->regularPlayerSpotlight);
        EXPECT_EQ(world->batteryBarObj->name(), "batteryBar");
        // The two checks are opposites. The bar is shown or hidden as a whole object, while the
        // light is switched through its component's enabled flag.
        const bool pitchBlack = mode == GAME_MODE::PITCHBLACK;
        EXPECT_EQ(world->batteryBarObj->activeSelf(), pitchBlack);
        EXPECT_EQ(world->regularPlayerSpotlight->enabled(), !pitchBlack);
    }
}

TEST_F(RunSceneTest, TheIntroSetAndThePackComeFromTheContentCache) {
    // A new player: the intro is still to be shown, the cache makes its set once.
    loadRunScene();
    EXPECT_NE(script_zombiePack::GetInstance(), nullptr);
    std::vector<IntroSequence*> sets;
    // Passing true includes inactive objects. The set stays switched off until the run starts, so
    // a search without it would miss the set.
    for (auto* o : engine::Engine::current().findObjectsOfType<IntroSequence>(true)) sets.push_back(o);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]->gameObject().name(), "intro_sequence(Clone)");
    EXPECT_EQ(sets[0]->gameObject().tag(), "IntroScene");
    EXPECT_FALSE(sets[0]->gameObject().activeSelf());
    ASSERT_TRUE(RunStarter::StartRun());
    EXPECT_EQ(move->currentState, script_moveAction::GameState::INTRO);
    EXPECT_TRUE(sets[0]->gameObject().activeSelf());

    // A returning player who saw it: no set is made.
    makeReturningPlayer();
    // The load has to come after the player is marked as returning, because the choice to make an
    // intro set is taken while the scene loads.
    loadRunScene();
    EXPECT_TRUE(engine::Engine::current().findObjectsOfType<IntroSequence>(true).empty());
    EXPECT_NE(script_zombiePack::GetInstance(), nullptr);
}

TEST_F(RunSceneTest, TheCameraRigKeepsItsEyeHeightAtEveryRunStart) {
    startPlaying();
    EXPECT_EQ(move->glanceObject->transform().localPosition(), engine::Vec3(0.0f, 1.6f, 0.0f));
    move->OnDeathFinished();
    ASSERT_TRUE(RunStarter::StartRun());
    EXPECT_EQ(move->glanceObject->transform().localPosition(), engine::Vec3(0.0f, 1.6f, 0.0f));
}

TEST_F(RunSceneTest, TheTimeDisplayStartsOverWithEveryRun) {
    startPlaying();
    auto* timeCount = engine::Engine::current().findObjectOfType<script_timeCount>(true);
    ASSERT_NE(timeCount, nullptr);
    auto shown = [&] { return timeCount->debugTimeCounter->getComponent<engine::canvas::Text>()->text(); };
    // The display trails the simulated time by about a second: 8.5 seconds shows 00:07, and 3.5
    // seconds in the second run shows 00:02. A time carried over from the first run would show
    // more than seven seconds.
    runSeconds(8.5);
    EXPECT_EQ(shown(), "00:07");
    move->OnDeathFinished();
    ASSERT_TRUE(RunStarter::StartRun());
    runSeconds(3.5);
    EXPECT_EQ(shown(), "00:02");
}

TEST_F(RunSceneTest, DeveloperKeyNCountsAShiftInTheDistance) {
    auto cfg = defaultConfig();
    cfg.debugBuild = true;
    // A new engine replaces the fixture's own, so the content has to be registered again and root
    // pointed at the new app root before the scene is loaded.
    makeEngine(cfg);
    hf::run::registerContent(eng());
    root = &hf::run::ensureAppRoot();
    startPlaying();
    runFrames(1);
    const float before = move->distanceCount;
    engine::Input::state().press(engine::KeyCode::N);
    runFrames(1);
    engine::Input::state().release(engine::KeyCode::N);
    EXPECT_EQ(move->resetTick, 1);
    runFrames(1);
    // The key was released after one frame, so a further frame must not count a second shift.
    EXPECT_EQ(move->resetTick, 1);
    // The distance jumps by more than 100 while the player's z stays below 100, so distance is not
    // read from position alone: the counted shift is part of it.
    EXPECT_GT(move->distanceCount, before + 100.0f);
    EXPECT_LT(move->transform().position().z, 100.0f);  // the world did not move it back
}

// The parameter is the frame rate in frames per second.
class GamepadSteeringTest : public RunSceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(GamepadSteeringTest, AFullStickSteersFullyAtAnyFrameRate) {
    auto cfg = defaultConfig();
    cfg.frameDelta = 1.0f / float(GetParam());
    makeEngine(cfg);
    // The joystick name is in place before ControllerInputManager::Init runs, so that the
    // controller can be found as connected.
    engine::Input::state().setJoystickNames({"Arcade Stick"});
    hf::run::registerContent(eng());
    root = &hf::run::ensureAppRoot();
    ControllerInputManager::Init();
    startPlaying();
    ASSERT_TRUE(ControllerInputManager::IsControllerConnected());
    ControllerInputManager::SwitchInputMode(INPUT_MODE::GAMEPLAY);
    ControllerInputManager::AllowInputProcessing(true);
    engine::Input::state().setAxis("JoystickX", 1.0f);
    // Lets the full stick take effect before the movement is measured.
    runFrames(2);
    for (int i = 0; i < 5; ++i) {
        const float x = move->transform().position().x;
        runFrames(1);
        EXPECT_EQ(move->steering, 1.0f);
        // The sideways step scales with the frame time. A frame at 60 per second moves half as far
        // as one at 30, which gives the same speed per second at each rate.
        EXPECT_NEAR(move->transform().position().x - x, attr->turnSpeed * cfg.frameDelta, 1e-4f);
    }
    // A single frame takes the steering from full right to exactly half left, so the stick value
    // is used as it is, without easing.
    engine::Input::state().setAxis("JoystickX", -0.5f);
    runFrames(1);
    EXPECT_EQ(move->steering, -0.5f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, GamepadSteeringTest, ::testing::Values(30, 60, 120));

}  // namespace
}  // namespace hftest
