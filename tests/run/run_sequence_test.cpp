#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "engagement/AnalyticsHelper.h"
#include "run/PickupContent.h"
#include "run/PlayerDeath.h"
#include "run/effects/script_flipbookTexture.h"
#include "run/script_gameGUI.h"
#include "run/world/PropsContent.h"
#include "run/world/script_enemyAction.h"
#include "weapons/script_weaponAction.h"

namespace hftest {
namespace {

using State = script_moveAction::GameState;

class RunSequenceTest : public RunFixture {
  protected:
    std::vector<const script_restartable*> entries() {
        std::vector<const script_restartable*> out;
        for (auto& r : registry().objects) out.push_back(r.get());
        return out;
    }
    // Lets the run go on for a second of play (short of the first placed zombie), then puts
    // a zombie straight ahead.
    void playUntilHandOff() {
        ASSERT_TRUE(runUntil([&] { return move->currentState == State::GAME; }, 600));
        runSeconds(1.0);
        ASSERT_LT(move->distanceCount, world->spawnPosZ);
        auto* pool = engine::GameObject::find("zombiePool");
        const engine::Vec3 p = move->transform().position() - pool->transform().position();
        engine::GameObject& victim = pool->transform().child(0)->gameObject();
        victim.getComponent<script_enemyAction>()->Reset({p.x, 0.0f, p.z + 4.0f});
        world->zombiePipeline.push(&victim);  // the world arms the zombies it placed
        ASSERT_TRUE(runUntil([&] { return move->currentState == State::DEAD; }, 100));
        ASSERT_TRUE(runUntil([&] { return move->currentState == State::INACTIVE; }, 400));
    }
};

TEST_F(RunSequenceTest, TwoRunsInARowReinitialiseEveryRegistrantInTheSameOrder) {
    loadRunScene();
    const auto registered = entries();
    // The run core, the zombie pool, the dog manager, the weapons' blood splats (each with its flip-book),
    // the pickups (the crates and three graves), the barrels and prop placers, the screen effects, music
    // (player and fader) and fences, and the perks screen (hidden at every run start).
    ASSERT_EQ(registered.size(), 8u + std::size_t(hf::run::zombiePoolSize()) +
                                     2u * std::size_t(hf::run::kBloodShotSplats) +
                                     std::size_t(hf::run::kWeaponCrateCount) + 3u +
                                     std::size_t(hf::run::kPropsRegistrants) + 5u + 1u);
    EXPECT_EQ(registered.front(), move);

    ASSERT_TRUE(RunStarter::StartRun());
    EXPECT_EQ(move->currentState, State::INTRO);  // a new player's first run
    playUntilHandOff();
    EXPECT_FALSE(root->HasCompleteFirstGameRun());  // until the results unlock weapon 1
    finishResults();
    EXPECT_TRUE(root->HasCompleteFirstGameRun());
    const auto unlockStep = std::find_if(ResultsLog::steps.begin(), ResultsLog::steps.end(), [](const auto& s) {
        return s.kind == ResultsKind::FIRST_WEAPON_UNLOCK;
    });
    ASSERT_NE(unlockStep, ResultsLog::steps.end());
    EXPECT_EQ(unlockStep->detail, "weapon 1 unlocked");
    const int started = stats->timesStarted;

    // Leftovers of the first run, all of which the second start must clear.
    AnalyticsHelper::GetInstance()->steered = true;
    attr->weaponObject->getComponent<script_weaponAction>()->SwapWeapons(3, 7.0f);
    controls().steering = 0.7f;

    ASSERT_TRUE(RunStarter::StartRun());
    // The same registrants in the same order; the death splat's flipbook, first shown by the
    // death, joined after them.
    auto now = entries();
    ASSERT_EQ(now.size(), registered.size() + 1);
    EXPECT_EQ(now.back(), move->deathScript->flipbookScript.get());
    now.pop_back();
    EXPECT_EQ(now, registered);
    EXPECT_EQ(move->currentState, State::GAME);  // no intro the second time
    EXPECT_EQ(move->distanceCount, 0.0f);
    EXPECT_EQ(move->resetTick, 0);
    EXPECT_FALSE(attr->isPlayerDead);
    EXPECT_EQ(world->camResetCount, 0);
    EXPECT_EQ(stats->timesStarted, started + 1);
    EXPECT_EQ(stats->currentDistance, 0);
    EXPECT_FALSE(AnalyticsHelper::GetInstance()->steered);
    EXPECT_EQ(attr->weaponObject->getComponent<script_weaponAction>()->activeWeapon, 0);
    EXPECT_TRUE(controls().gameObject().activeSelf());
    EXPECT_EQ(controls().steering, 0.0f);
    for (engine::Transform* node : engine::GameObject::find("zombiePool")->transform().children()) {
        auto* actor = node->gameObject().getComponent<script_enemyAction>();
        EXPECT_FALSE(actor->onPlayField);
        EXPECT_FALSE(node->gameObject().activeSelf());
    }
    EXPECT_FALSE(script_gameGUI::gamePaused);
    playUntilHandOff();
    EXPECT_EQ(stats->timesFinished, 2);
}

TEST_F(RunSequenceTest, TheSameSeedAndInputGiveTheSameTrace) {
    auto play = [](std::uint64_t seed) {
        TempDir dir;
        engine::EngineConfig cfg;
        cfg.persistentDataPath = dir.path();
        cfg.frameDelta = 1.0f / 60.0f;
        cfg.seed = seed;
        engine::Engine e(cfg);
        hf::run::registerContent(e);
        Hollowfield& root = hf::run::ensureAppRoot();
        root.SetMode(Hollowfield::GAME_MODE::CLASSIC);
        e.loadSceneNow("fenmarch_dynamic");
        e.step();
        script_moveAction::Instance()->AIControlled = true;
        return hf::run::playRun(e, 45.0);
    };
    engine_.reset();  // one engine at a time
    const hf::run::RunReport a = play(11), b = play(11), c = play(12);
    EXPECT_GT(a.frames, 45 * 60 - 2);
    EXPECT_EQ(a.traceHash, b.traceHash);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.distance, b.distance);
    EXPECT_EQ(a.cause, b.cause);
    EXPECT_NE(a.traceHash, c.traceHash);
}

}  // namespace
}  // namespace hftest
