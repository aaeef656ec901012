/*
 * Plays whole runs in the loaded run scene, frame by frame, and checks how they end. play() starts
 * the run, follows each living zombie from ahead of the player to behind, and stops at the death
 * or the time limit; the tests compare the Outcome it returns for a straight run and a steered
 * one. The last test starts no run and only looks at what the scene contains.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "../RunFixture.h"
#include "run/PlayerDeath.h"
#include "run/world/PropsContent.h"
#include "run/world/script_enemyAction.h"
#include "run/world/script_farmProps.h"
#include "run/world/script_propsSpawner.h"
#include "weapons/script_weaponAction.h"

namespace hftest {
namespace {

using State = script_moveAction::GameState;

class ZombieRunTest : public RunFixture {
  protected:
    // Plays until the player is caught (or the limit) and notes, for every zombie the player
    // ran past alive, how far to the side it stood when the player passed it.
    struct Outcome {
        bool died = false;
        double seconds = 0;
        const script_enemyAction* killer = nullptr;
        float killerSide = 0;
        // Stays at this large value when no zombie was passed, so read it only when passed is
        // above 0.
        float nearestPassedSide = 1e9f;
        int passed = 0;
    };
    // The limit is in seconds of engine time, not of the wall clock. Reaching it leaves died false
    // and killer null.
    Outcome play(bool autoPlay, double limit) {
        makeReturningPlayer();
        loadRunScene();
        move->AIControlled = autoPlay;
        EXPECT_TRUE(RunStarter::StartRun());
        Outcome out;
        std::map<const script_enemyAction*, float> ahead;  // alive zombies still ahead: their side offset
        const double start = eng().time().time;
        engine::GameObject* pool = engine::GameObject::find("zombiePool");
        while (eng().time().time - start < limit) {
            runFrames(1);
            const engine::Vec3 p = move->transform().position();
            for (engine::Transform* node : pool->transform().children()) {
                auto* actor = node->gameObject().getComponent<script_enemyAction>();
                if (!actor || actor->is_barrel || !actor->onPlayField || !actor->is_alive ||
                    !node->gameObject().activeInHierarchy())
                    continue;
                const engine::Vec3 z = node->position();
                if (z.z > p.z) {
                    // Overwritten in each frame while the zombie is ahead, so the value used on
                    // passing is the sideways distance from the last frame before it.
                    ahead[actor] = z.x - p.x;
                } else if (auto it = ahead.find(actor); it != ahead.end()) {
                    // A zombie that falls behind in the frame of the death is not counted, since
                    // the state has already left GAME.
                    if (move->currentState == State::GAME) {
                        out.nearestPassedSide = std::min(out.nearestPassedSide, std::fabs(it->second));
                        ++out.passed;
                    }
                    // Erased whether counted or not, so one pass counts once. A node placed ahead
                    // again later starts a new entry.
                    ahead.erase(it);
                }
            }
            if (move->currentState == State::DEAD) {
                out.died = true;
                // The death script holds the model, while the actor sits on the pool node above
                // it, hence the step to the parent.
                engine::GameObject* model = move->deathScript->playerKillerActual.get();
                if (model)
                    out.killer = model->transform().parent()->gameObject().getComponent<script_enemyAction>();
                if (out.killer) out.killerSide = std::fabs(out.killer->transform().position().x - p.x);
                break;
            }
        }
        out.seconds = eng().time().time - start;
        return out;
    }
};

// The killer must stand less than 1 unit to the side, while zombies passed alive must have been at
// least 0.3 away.
TEST_F(ZombieRunTest, AStraightRunDiesOnTheFirstZombieMetHeadOn) {
    const Outcome run = play(false, 120.0);
    ASSERT_TRUE(run.died);
    ASSERT_NE(run.killer, nullptr);
    EXPECT_LT(run.killerSide, 1.0f);
    // No zombie passed before stood in the player's path.
    if (run.passed > 0) {
        EXPECT_GE(run.nearestPassedSide, 0.3f);
    }
    EXPECT_TRUE(move->deathScript->playerKillerActual);
    EXPECT_TRUE(run.killer->IsMaulingPlayer());
    EXPECT_TRUE(run.killer->alerted) << "it saw the player coming";
}

// Each play() loads the scene again, so the straight run serves as the measure for the steered
// one, which must last longer and pass more zombies.
TEST_F(ZombieRunTest, WithTheAutoPlayTheRunGoesOnUntilAZombieCatchesIt) {
    const Outcome straight = play(false, 120.0);
    ASSERT_TRUE(straight.died);
    const Outcome steered = play(true, 600.0);
    ASSERT_TRUE(steered.died) << "ran " << steered.seconds << " s";
    ASSERT_NE(steered.killer, nullptr);
    EXPECT_GT(steered.seconds, straight.seconds);
    EXPECT_GT(steered.passed, straight.passed);
}

TEST_F(ZombieRunTest, TheRunSceneCarriesThePropPlacersAndBarrels) {
    loadRunScene();
    EXPECT_NE(world->getComponent<script_farmProps>(), nullptr);
    EXPECT_NE(world->getComponent<script_propsSpawner>(), nullptr);
    int barrels = 0, zombies = 0;
    for (engine::Transform* node : engine::GameObject::find("zombiePool")->transform().children()) {
        auto* actor = node->gameObject().getComponent<script_enemyAction>();
        ASSERT_NE(actor, nullptr);
        // The conditional yields a reference to one of the two counters, so each node raises
        // exactly one.
        ++(actor->is_barrel ? barrels : zombies);
        if (!actor->is_barrel) {
            EXPECT_FALSE(actor->zombieSounds.empty());
        }
    }
    EXPECT_EQ(barrels, hf::run::kBarrelCount);
    EXPECT_EQ(zombies, hf::run::zombiePoolSize());
}

}  // namespace
}  // namespace hftest
