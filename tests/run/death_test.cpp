/*
 * Kills the player in a simulated run and follows what comes after: the settling of the run, its
 * analytics events, the fade with its sounds and fog, and the hand-over to the results. The helper
 * dieHeadOn brings a test to the first frame in the DEAD state; from there time is advanced by
 * seconds or frames until the state turns INACTIVE at the end of the fade. The coins earned wait
 * as pending tokens during that time and reach the wallet only after the player continues from the
 * score screen.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RunFixture.h"
#include "engagement/InterstitialManager.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "progression/boards/script_achievements.h"
#include "progression/results/PostGameScoreAnim.h"
#include "progression/results/ResultsManager.h"
#include "run/PlayerDeath.h"
#include "run/RunUtil.h"
#include "run/input/ControllerInputManager.h"
#include "run/script_gameGUI.h"
#include "run/world/script_enemyAction.h"
#include "run/world/script_zombiePack.h"
#include "store/Money.h"
#include "store/RewardsData.h"
#include "weapons/script_weaponAction.h"

namespace hftest {
namespace {

using State = script_moveAction::GameState;
using Tavlin::Analytics::Analytics;

class DeathTest : public RunFixture {
  protected:
    // Puts the first pool zombie a few units straight ahead and runs until it catches the
    // player; returns the time of the first DEAD frame.
    double dieHeadOn() {
        auto* pool = engine::GameObject::find("zombiePool");
        victim = pool->transform().child(0)->gameObject().getComponent<script_enemyAction>();
        // The zombie is a child of the pool, so its position is worked out relative to the pool
        // and not in world coordinates.
        const engine::Vec3 p = move->transform().position() - pool->transform().position();
        victim->Reset({p.x, 0.0f, p.z + 4.0f});
        // The settling test relies on this mark for the achievement it expects at the head of the
        // list.
        victim->SetFirstZombie();
        world->zombiePipeline.push(&victim->gameObject());  // the world arms the zombies it placed
        // A non-fatal check, because the fatal gtest assertions cannot be used in a function that
        // returns a value. On a timeout the time is still returned.
        EXPECT_TRUE(runUntil([&] { return move->currentState == State::DEAD; }, 100));
        return eng().time().time;
    }
    PlayerDeath& death() { return *move->deathScript; }
    int sentCount(const std::string& name) {
        const auto names = eventNames();
        return int(std::count(names.begin(), names.end(), name));
    }

    // Null until dieHeadOn has run; it points at a zombie of the pool and does not own it.
    script_enemyAction* victim = nullptr;
};

TEST_F(DeathTest, ARunIsSettledOnceAndHandedToTheResultsAfterTheFade) {
    startPlaying();
    // The player has to cover some distance first, or the reward for the run would be zero.
    runSeconds(2.0);
    // The count and the wallet may already hold something when the run starts, so the checks
    // compare against these values.
    const int finishedBefore = stats->timesFinished;
    const int coinsBefore = Money::GetAmount();
    const double diedAt = dieHeadOn();

    EXPECT_TRUE(attr->isPlayerDead);
    EXPECT_TRUE(script_gameGUI::gamePaused);
    EXPECT_EQ(death().playerKillerActual.get(), victim->zombie.get());
    EXPECT_TRUE(victim->IsMaulingPlayer());
    EXPECT_TRUE(root->achievements->achievements.front().achieved);  // the first zombie's row
    EXPECT_EQ(stats->timesFinished, finishedBefore + 1);
    EXPECT_EQ(root->playthroughs, 2);
    const int coins =
        RewardsData::GetTokenRewardForRun(stats->currentDistance, 0, Hollowfield::GAME_MODE::CLASSIC);
    // With no coins the payment checks below would pass without proving anything.
    ASSERT_GT(coins, 0);
    EXPECT_EQ(perks().PendingTokens(), coins);
    EXPECT_EQ(Money::GetAmount(), coinsBefore);  // paid by the results, not at death
    EXPECT_FALSE(ControllerInputManager::InputProcessingAllowed());

    ASSERT_TRUE(runUntil([&] { return move->currentState == State::INACTIVE; }, 400));
    // The whole death sequence takes 5.4 simulated seconds, counted from the first DEAD frame.
    EXPECT_NEAR(eng().time().time - diedAt, 5.4, 0.021);
    // The score screen of the results pays once the player continues.
    ASSERT_TRUE(ResultsSelector::IsResultsActive());
    auto* score = ResultsSelector::Results()->transform().getComponentInChildren<PostGameScoreAnim>(true);
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->coinsShown, coins);
    // Showing the score does not pay: the wallet is unchanged until the continue click, after
    // which the pending amount drops to zero.
    EXPECT_EQ(Money::GetAmount(), coinsBefore);
    score->OnContinueClick();
    runFrames(2);
    EXPECT_EQ(Money::GetAmount(), coinsBefore + coins);
    EXPECT_EQ(perks().PendingTokens(), 0);
    EXPECT_EQ(ResultsSelector::Results()->flowsStarted, 1);
    EXPECT_EQ(ControllerInputManager::GetInputMode(), INPUT_MODE::MENU);
    EXPECT_EQ(InterstitialManager::CachedSlots(), std::vector<std::string>{"level_complete"});
    EXPECT_FALSE(TouchControls2::GetInstance()->gameObject().activeSelf());
    EXPECT_FALSE(attr->gameCamera->enabled());
    EXPECT_EQ(attr->weaponObject->getComponent<script_weaponAction>()->unloads, 1);

    // Three more seconds in the INACTIVE state would reveal a settlement that repeats on later
    // frames, so the counts of runs, events, awards and result flows must stand still.
    runSeconds(3.0);
    EXPECT_EQ(stats->timesFinished, finishedBefore + 1);
    EXPECT_EQ(sentCount("Game End"), 1);
    EXPECT_EQ(perks().tokensAwarded, 1);
    EXPECT_EQ(Money::GetAmount(), coinsBefore + coins);
    EXPECT_EQ(ResultsSelector::Results()->flowsStarted, 1);
    EXPECT_FALSE(engine::Log::contains("already pending"));
}

TEST_F(DeathTest, AnalyticsOfARunComeInOrderWithTheirAttributes) {
    makeReturningPlayer();
    loadRunScene();
    world->zombiePool.reset();
    perks().SetPerkActive(script_perkManager::PERK::STARTING_WEAPON, true);
    perks().perksFree = true;  // a wallet without coins would switch the perk off
    // Cleared after the scene and the perk are set up, so that the list begins with the events of
    // the run start.
    Analytics::ClearSent();
    ASSERT_TRUE(RunStarter::StartRun());
    runSeconds(1.0);
    dieHeadOn();
    // The run never picked up, fired, killed or steered: four bad-run reports follow the game end.
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"Game Start", "New User Flow", "Level Start",
                                                      "funnel.nuf", "Level End", "Game End", "Bad Run",
                                                      "Bad Run", "Bad Run", "Bad Run", "funnel.nuf"}));
    const auto& sent = Analytics::Sent();
    // Fatal, because the lines below index up to entry 10.
    ASSERT_EQ(sent.size(), 11u);
    // The four reports sit at entries 6 to 9; checking the first and the last condition fixes the
    // order in which they are sent.
    EXPECT_EQ(sent[6].Text("Failed Condition"), "No weapons collected");
    EXPECT_EQ(sent[9].Text("Failed Condition"), "Didn't steer left or right");
    EXPECT_EQ(sent[0].Text("Game Mode"), "CLASSIC");
    EXPECT_EQ(sent[0].Text("Zombie Pack Name"), "Default");
    EXPECT_EQ(sent[3].Text("Progression"), "16");
    // Entry 5 is the game end. Its numbers travel as text and must match the statistics and the
    // wallet as they stand after the death.
    const auto& end = sent[5];
    EXPECT_EQ(end.Text("Perk Starting Weapon"), "1");
    EXPECT_EQ(end.Text("Run Distance"), std::to_string(stats->currentDistance));
    EXPECT_EQ(end.Text("Total Distance"), std::to_string(stats->totalDistance));
    EXPECT_EQ(end.Text("Total Currency"), std::to_string(Money::GetAmount()));
    EXPECT_EQ(end.Text("ov:LevelEnds"), std::to_string(stats->timesFinished));
    EXPECT_EQ(sent[10].Text("Progression"), "20");  // second play-through of a completed first run
}

TEST_F(DeathTest, FireSkipsTheFadeOnlyAfterItsFirstQuarter) {
    startPlaying();
    runSeconds(1.0);
    const double diedAt = dieHeadOn();
    runSeconds(0.5);
    controls().SetShoot(true);  // in the first quarter (1.5 s): used up, no effect
    // Now 0.5 + 1.3 = 1.8 s after the death, which is past the first quarter.
    runSeconds(1.3);
    ASSERT_GT(death().fadeTimer, 0.25f);
    EXPECT_EQ(move->currentState, State::DEAD);
    // One more frame without a new press shows that the early press was not kept for later.
    runFrames(1);
    EXPECT_EQ(move->currentState, State::DEAD);
    controls().SetShoot(true);
    runFrames(1);
    EXPECT_EQ(move->currentState, State::INACTIVE);
    // About 1.8 s and a few frames, against the 5.4 s of a full sequence.
    EXPECT_LT(eng().time().time - diedAt, 2.0);
}

TEST_F(DeathTest, TheMaulingCuesFollowTheKillersAnimation) {
    startPlaying();
    runSeconds(1.0);
    dieHeadOn();
    auto* hit1 = engine::GameObject::find("AudioZombieHit01")->getComponent<engine::AudioSource>();
    auto* hit2 = engine::GameObject::find("AudioZombieHit02")->getComponent<engine::AudioSource>();
    engine::AudioSource& eating = *attr->zombieEatingAudio;
    EXPECT_FALSE(death().deathscreen->activeSelf());
    runSeconds(0.6);
    EXPECT_TRUE(death().deathscreen->activeSelf());
    // Together 0.6 + 1.6 = 2.2 s after the death: the first hit has sounded and the second is
    // still to come.
    runSeconds(1.6);  // past 2.1 s of the killer's clip and a quarter of the fade
    EXPECT_EQ(hit1->playCount(), 1);
    EXPECT_EQ(hit2->playCount(), 0);
    EXPECT_TRUE(eating.isPlaying());
    EXPECT_EQ(death().deathscreen->getComponent<engine::Renderer>()->sharedMaterial()->mainTexture(),
              death().bloodFrames[2]);
    // At about 4.5 s the second hit has sounded too. The first count stays at 1, so the cue does
    // not fire again on the frames after its moment.
    runSeconds(2.3);
    EXPECT_EQ(hit1->playCount(), 1);
    EXPECT_EQ(hit2->playCount(), 1);
    ASSERT_TRUE(runUntil([&] { return move->currentState == State::INACTIVE; }, 100));
    EXPECT_FALSE(eating.isPlaying());
}

TEST_F(DeathTest, TheFogFadesToBlackFromTheWorldsFogOrFromBlackInPitchBlack) {
    for (auto mode : {Hollowfield::GAME_MODE::CLASSIC, Hollowfield::GAME_MODE::PITCHBLACK}) {
        SCOPED_TRACE(engine::name(mode));
        // The engine is built anew for each mode so that the second one does not start from the
        // fog the first left behind. Content and root have to be set up again before the run
        // starts.
        makeEngine();
        hf::run::registerContent(eng());
        root = &hf::run::ensureAppRoot();
        startPlaying(mode);
        runSeconds(1.0);
        // Taken before the death, as the fade starts from this colour.
        const engine::Color worldFog = world->currentFog;
        dieHeadOn();
        runSeconds(2.0);
        const float a = death().fadeTimer;
        auto& render = engine::RenderSettings::current();
        auto& globals = engine::ShaderGlobals::current();
        const float blend = death().skyMat->getFloat("_Blend");
        if (mode == Hollowfield::GAME_MODE::PITCHBLACK) {
            EXPECT_EQ(render.fogColor, (engine::Color{0, 0, 0, 1}));
            // The two blacks differ in alpha, 1 in the render settings and 0 in the shader global,
            // and both are compared exactly.
            EXPECT_EQ(globals.getColor("_FogColor"), (engine::Color{0, 0, 0, 0}));
            EXPECT_EQ(blend, 0.0f);
        } else {
            // Makes sure that the fade has really advanced; near zero the comparisons would say
            // little.
            EXPECT_GT(a, 0.3f);
            // The fade is linear: at 0.4 the fog keeps 60 percent of the world's colour, and the
            // sky blend stands at 0.6.
            EXPECT_NEAR(render.fogColor.r, worldFog.r * (1.0f - a), 0.01f);
            EXPECT_NEAR(render.fogColor.b, worldFog.b * (1.0f - a), 0.01f);
            EXPECT_NEAR(blend, 1.0f - a, 0.01f);
        }
    }
}

TEST_F(DeathTest, MissingDeathZombiesComeFromTheZombiePackOrAreLogged) {
    startPlaying();
    attr->deathZombieLeft.reset();
    // Fills in the missing left zombie, which must come with its attack clip. The log is checked
    // before the pack is destroyed, since the second load is meant to write that very message.
    death().LoadDeathZombies();
    ASSERT_TRUE(attr->deathZombieLeft);
    EXPECT_TRUE(attr->deathZombieLeft->getComponent<engine::Animation>()->hasClip("deathAttackLeft"));
    EXPECT_FALSE(engine::Log::contains("Failed to find zombie pack"));

    engine::destroy(&script_zombiePack::GetInstance()->gameObject());
    // The frame lets the destruction take effect before the pack is looked for again.
    runFrames(1);
    attr->deathZombieLeft.reset();
    death().LoadDeathZombies();
    EXPECT_TRUE(engine::Log::contains("Failed to find zombie pack"));
    EXPECT_TRUE(engine::Log::contains("Zombie pack selected is: Default"));
}

}  // namespace
}  // namespace hftest
