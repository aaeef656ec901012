/*
 * Plays the opening scene of a run and checks when it ends, who may skip it and what it leaves
 * behind. StartRun puts the run into the INTRO state, and frames then count down the intro until
 * it gives way to GAME, by itself after about 8 s or earlier through a touch or fire once the 3 s
 * fade-in is over. A new player has to watch it all. The scene's set goes away when the intro ends
 * or is not wanted, and a run that starts without the set must go straight into play. The times
 * are game time, so the order of the waits in each test matters.
 */
#include <gtest/gtest.h>

#include "RunFixture.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "run/GameIntro.h"
#include "run/IntroSequence.h"
#include "run/RunUtil.h"
#include "run/script_gameGUI.h"
#include "ui/hud/script_HUDMenu.h"

namespace hftest {
namespace {

using State = script_moveAction::GameState;

class IntroTest : public RunFixture {
  protected:
    GameIntro& intro() { return *move->introScript; }
    // Looked up afresh on each call, so a null result means that the set is gone, and no test
    // holds a pointer to a removed object.
    engine::GameObject* introSet() { return hf::run::findTagged("IntroScene"); }
};

TEST_F(IntroTest, ANewPlayersIntroCannotBeSkippedAndEndsAfterItsLength) {
    loadRunScene();
    ASSERT_TRUE(RunStarter::StartRun());
    ASSERT_EQ(move->currentState, State::INTRO);
    int introFunnels = 0;  // the reset and the run starter both ask for it: reported once
    for (const auto& e : Tavlin::Analytics::Analytics::Sent())
        if (e.Name == "funnel.nuf" && e.Text("Progression") == "4") ++introFunnels;
    EXPECT_EQ(introFunnels, 1);
    runFrames(2);
    ASSERT_NE(introSet(), nullptr);
    EXPECT_TRUE(introSet()->activeInHierarchy());
    EXPECT_FALSE(attr->gameCamera->enabled());
    auto& input = engine::Input::state();
    // Waiting past the fade matters: a skip during it is refused for returning players too, so an
    // earlier try would not show that new players are treated differently.
    runSeconds(4.0);  // past the fade-in
    controls().SetShoot(true);
    input.touchBegin(1, 900, 500);
    runSeconds(1.0);
    EXPECT_EQ(move->currentState, State::INTRO);
    input.touchEnd(1);
    // Two frames and 4 + 1 + 2.8 s make 7.84 s, just short of the full length, so the intro must
    // still be running.
    runSeconds(2.8);
    EXPECT_EQ(move->currentState, State::INTRO);
    ASSERT_TRUE(runUntil([&] { return move->currentState == State::GAME; }, 20));
    EXPECT_NEAR(eng().time().time, 8.0 + 0.02 * 2, 0.05);
    EXPECT_TRUE(root->introShown);
    EXPECT_TRUE(attr->gameCamera->enabled());
    EXPECT_TRUE(attr->HUDMenu->gameActive);
    // The set is checked one frame after the switch to play, which gives its removal time to take
    // effect.
    runFrames(1);
    EXPECT_EQ(introSet(), nullptr);  // the set is gone for this load of the scene

    // The flames keep fading through the first seconds of play and stop at 0.
    engine::AudioSource& flames = *intro().introAudioFlames;
    ASSERT_TRUE(flames.isPlaying());
    EXPECT_LT(flames.volume(), 0.5f);
    runSeconds(3.4);
    EXPECT_FALSE(flames.isPlaying());
}

TEST_F(IntroTest, AReturningPlayerSkipsOnlyOnceTheFadeInIsOver) {
    makeReturningPlayer(false);
    loadRunScene();
    ASSERT_TRUE(RunStarter::StartRun());
    ASSERT_EQ(move->currentState, State::INTRO);
    runSeconds(1.0);
    engine::Input::state().touchBegin(1, 900, 500);
    // The finger stays down from 1 s on. At 2.9 s it must not have skipped anything, but it must
    // do so as soon as the fade ends. The change near 3 s, far from the full 8, shows that a held
    // touch counts without a new press.
    runSeconds(1.9);  // the fade takes 3 s
    EXPECT_EQ(move->currentState, State::INTRO);
    EXPECT_TRUE(attr->fadeIn);
    ASSERT_TRUE(runUntil([&] { return move->currentState == State::GAME; }, 15));
    EXPECT_NEAR(eng().time().time, 3.0, 0.1);
    EXPECT_TRUE(root->introShown);
}

TEST_F(IntroTest, FireAfterTheFadeSkipsAndIsUsedUp) {
    makeReturningPlayer(false);
    loadRunScene();
    ASSERT_TRUE(RunStarter::StartRun());
    runSeconds(3.5);
    ASSERT_EQ(move->currentState, State::INTRO);
    controls().SetShoot(true);
    // One frame is enough for the skip, and it must use up the press. Otherwise the fire that
    // ended the intro would also be the first shot of the run.
    runFrames(1);
    EXPECT_EQ(move->currentState, State::GAME);
    EXPECT_FALSE(controls().HasShot());
    EXPECT_FALSE(controls().Shooting());
}

TEST_F(IntroTest, PauseAndTimeScaleZeroFreezeTheIntro) {
    loadRunScene();
    ASSERT_TRUE(RunStarter::StartRun());
    runSeconds(1.0);
    // The countdown and the fade overlay are both recorded, since each of them has to stand still
    // during a pause.
    const float remaining = intro().introTimeRemaining;
    const float alpha = hf::run::overlayAlpha(attr->fadeIntro.get());
    script_gameGUI::gamePaused = true;
    runSeconds(2.0);
    EXPECT_EQ(intro().introTimeRemaining, remaining);
    EXPECT_EQ(hf::run::overlayAlpha(attr->fadeIntro.get()), alpha);
    script_gameGUI::gamePaused = false;
    // The second way to stop the game: the pause flag is off again and time alone stands still, so
    // each cause is tested without the other.
    engine::Time::setTimeScale(0.0f);
    runSeconds(2.0);
    EXPECT_EQ(intro().introTimeRemaining, remaining);
    engine::Time::setTimeScale(1.0f);
    // The intro has now run for 1.5 s in all, so it goes on from where it stopped and is still far
    // from its end.
    runSeconds(0.5);
    EXPECT_LT(intro().introTimeRemaining, remaining);
    EXPECT_EQ(move->currentState, State::INTRO);
}

// A first run of a player whose intro set already ended in this load of the scene starts
// without it instead of waiting for a set that will not come back.
TEST_F(IntroTest, AFirstRunWithoutTheIntroSetStartsPlay) {
    root->playthroughs = 1;  // weapon 1 still locked: the first run counts as not complete
    // The count is written to the stored profile as well as to the root object, so both agree
    // whichever of them is read.
    PlayerProfile::SetInt(PlayerProfile::CloudId::PLAYTHROUGHS, 1);
    // Marks the intro as already played, which makes the scene load without its set.
    root->introShown = true;
    loadRunScene();
    ASSERT_EQ(introSet(), nullptr);
    ASSERT_FALSE(root->HasCompleteFirstGameRun());
    ASSERT_TRUE(RunStarter::StartRun());
    EXPECT_EQ(move->currentState, State::GAME);
    // No intro routine may be left running, as one that ended later could still act on a run that
    // is already being played.
    EXPECT_EQ(intro().runningRoutines(), 0u);
    runSeconds(1.0);
    EXPECT_EQ(move->currentState, State::GAME);
    // The state alone could say GAME while the player stands still, so the distance shows that the
    // run really moves.
    EXPECT_GT(move->distanceCount, 15.0f);
}

// No run is started and no frame is asked for after the load, so the set and its last terrain row
// must already be gone and the vignette already on when loading returns.
TEST_F(IntroTest, NoIntroThisTimeRemovesTheSetAtOnce) {
    makeReturningPlayer(true);
    loadRunScene();
    EXPECT_EQ(introSet(), nullptr);
    EXPECT_FALSE(engine::GameObject::find("lastTerrainRow"));
    EXPECT_TRUE(attr->vignette->activeSelf());
    EXPECT_TRUE(engine::Log::contains("CROSSPROMO: PAUSED"));
}

}  // namespace
}  // namespace hftest
