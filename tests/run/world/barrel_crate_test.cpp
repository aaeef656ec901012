/*
 * Checks exploding barrels in a going run and the lid of a weapon crate. Killing a barrel, or
 * calling SetShouldExplodeNow, sets a flag, and a later frame step turns that flag into the
 * explosion if the run is neither paused nor over. The blast searches the pool that barrels and
 * zombies share: zombies in reach are hurt, while barrels in reach die and schedule their own flag
 * after a delay, which makes chains. Time here is counted in frames of 0.02 seconds, so frame
 * counts in the tests stand for exact delays.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../RunFixture.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Physics.h"
#include "run/script_gameGUI.h"
#include "run/world/script_barrel.h"
#include "run/world/script_crate.h"
#include "run/world/script_enemyAction.h"
#include "weapons/BloodShotManager.h"

namespace hftest {
namespace {

using engine::GameObject;
using engine::Vec3;
using State = script_moveAction::GameState;

// Barrels and zombies of a pool of their own, far ahead of the player, in a going run.
class BarrelTest : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        startPlaying();
        pool = &GameObject::create("testPool");
        shake = &GameObject::create("shake");
        auto& a = shake->addComponent<engine::Animation>();
        // Nothing plays by itself, so a playing "barrelblast" proves that the explosion started
        // it.
        a.playAutomatically = false;
        a.addClip({"idle", 1.0f, engine::WrapMode::Loop});
        a.addClip({"barrelblast", 0.6f, engine::WrapMode::Once});
        blood = engine::Engine::current().findObjectOfType<BloodShotManager>();
        ASSERT_NE(blood, nullptr);
    }

    // Builds an actor with its model, sound and clips and places it in the play field. For a
    // barrel the script is added and filled in before the actor is reset, and the barrel's own
    // Reset follows. Leaving out that last step would leave the barrel not prepared for its
    // placement.
    script_enemyAction& node(Vec3 pos, bool barrel) {
        GameObject& n = GameObject::create(barrel ? "barrel" : "zombie");
        n.transform().setParent(&pool->transform(), false);
        n.addComponent<engine::AudioSource>().playOnAwake = false;
        GameObject& model = GameObject::create("model");
        model.transform().setParent(&n.transform(), false);
        auto& anim = model.addComponent<engine::Animation>();
        anim.playAutomatically = false;
        for (const char* name : {"idle", "death01", "shot01"})
            anim.addClip({name, 1.0f, engine::WrapMode::Loop});
        auto& actor = n.addComponent<script_enemyAction>();
        actor.is_barrel = barrel;
        actor.zombie = &model;
        actor.idleAnimNames = {"idle"};
        // With no chance to moan, sounds and play counts depend on the test alone.
        actor.chanceToMoan = actor.chanceToMoanAfterDistance = 0.0f;
        if (barrel) {
            auto& b = n.addComponent<script_barrel>();
            b.blastRadius = 5.0f;
            // The blast looks for its targets in this pool, so barrels find each other here as
            // well as the zombies.
            b.zombiePool = pool;
            b.glanceObject = shake;
            b.impactSound = engine::AudioClip::make("boom", 2.0f);
            b.enemyHitter.deathAnimNames = {"death01"};
            GameObject& mesh = GameObject::create("barrel_mesh");
            mesh.transform().setParent(&n.transform(), false);
            b.barrel_mesh = &mesh;
        }
        // The shift keeps the distances between actors: barrels at 0 and 4 stand at 200 and 204,
        // still 4 apart.
        actor.Reset(pos + Vec3(0, 0, 200));
        if (barrel) n.getComponent<script_barrel>()->Reset();
        return actor;
    }
    script_enemyAction& barrelAt(Vec3 pos) { return node(pos, true); }
    script_enemyAction& zombieAt(Vec3 pos, float health = 1.0f) {
        auto& z = node(pos, false);
        // Set after node, whose Reset prepares the actor for its placement.
        z.currentHealth = health;
        return z;
    }
    static script_barrel& barrel(script_enemyAction& a) { return *a.getComponent<script_barrel>(); }

    GameObject* pool = nullptr;
    GameObject* shake = nullptr;
    BloodShotManager* blood = nullptr;
};

TEST_F(BarrelTest, AKilledBarrelExplodesOnceInItsNextAfterFrameStep) {
    auto& b = barrelAt({0, 0, 0});
    runFrames(1);  // first activation: the low or high effect is made from its template
    ASSERT_TRUE(barrel(b).explosionEffect);
    EXPECT_EQ(barrel(b).explosionEffect->transform().parent(), &b.transform());
    EXPECT_FALSE(barrel(b).explosionEffect->activeSelf());

    b.Kill("");
    EXPECT_TRUE(barrel(b).should_explode_now);
    EXPECT_FALSE(barrel(b).HasExploded());
    runFrames(1);
    EXPECT_TRUE(barrel(b).HasExploded());
    EXPECT_FALSE(barrel(b).should_explode_now);
    EXPECT_TRUE(barrel(b).explosionEffect->activeSelf());
    EXPECT_FALSE(barrel(b).barrel_mesh->activeSelf());
    EXPECT_TRUE(b.getComponent<engine::AudioSource>()->isPlaying());
    EXPECT_EQ(b.getComponent<engine::AudioSource>()->clip()->name, "boom");
    EXPECT_TRUE(shake->getComponent<engine::Animation>()->isPlaying("barrelblast"));

    const int plays = b.getComponent<engine::AudioSource>()->playCount();
    // A spent barrel is set off again in both ways, by the flag and by a kill. The unchanged play
    // count shows that neither starts a second blast.
    barrel(b).SetShouldExplodeNow();
    b.Kill("");
    runFrames(3);
    EXPECT_EQ(b.getComponent<engine::AudioSource>()->playCount(), plays) << "it explodes once";

    barrel(b).Reset();  // intact for its next placement
    EXPECT_FALSE(barrel(b).HasExploded());
    EXPECT_TRUE(barrel(b).barrel_mesh->activeSelf());
    EXPECT_FALSE(barrel(b).explosionEffect->activeSelf());
}

// With a radius of 5, the first barrel at 0 reaches the one at 4 but not the one at 8, which the
// second barrel sets off in turn. A barrel caught in a blast is dead at once but explodes 20
// frames later, 20 x 0.02 = 0.4 seconds, so 19 frames are not enough and one more is.
TEST_F(BarrelTest, ChainedBarrelsGoOffFourTenthsOfASecondApart) {
    auto& a = barrelAt({0, 0, 0});
    auto& b = barrelAt({0, 0, 4});
    auto& c = barrelAt({0, 0, 8});  // beyond the first barrel's reach
    runFrames(1);
    a.Kill("");
    runFrames(1);
    ASSERT_TRUE(barrel(a).HasExploded());
    EXPECT_FALSE(b.is_alive);
    EXPECT_FALSE(barrel(b).should_explode_now) << "the chain waits";
    EXPECT_TRUE(c.is_alive);

    runFrames(19);
    EXPECT_FALSE(barrel(b).HasExploded());
    runFrames(1);
    EXPECT_TRUE(barrel(b).HasExploded());
    EXPECT_FALSE(c.is_alive);
    runFrames(19);
    EXPECT_FALSE(barrel(c).HasExploded());
    runFrames(1);
    EXPECT_TRUE(barrel(c).HasExploded());
}

// Waiting must not lose the explosion. The flag set during the pause survives both the pause and
// the inactive state, and the barrel goes off in the first frame of the going run.
TEST_F(BarrelTest, TheFlagAndTheChainWaitWhileTheRunIsPausedOrOver) {
    auto& a = barrelAt({0, 0, 0});
    auto& b = barrelAt({0, 0, 4});
    runFrames(1);
    script_gameGUI::gamePaused = true;
    a.Kill("");
    runFrames(50);
    EXPECT_FALSE(barrel(a).HasExploded());
    move->currentState = State::INACTIVE;  // the run is over
    script_gameGUI::gamePaused = false;
    runFrames(50);
    EXPECT_FALSE(barrel(a).HasExploded());
    move->currentState = State::GAME;
    runFrames(1);
    ASSERT_TRUE(barrel(a).HasExploded());

    // A stopped clock holds the chained call; the pause flag holds what it sets.
    engine::Time::setTimeScale(0.0f);
    runFrames(100);
    EXPECT_FALSE(barrel(b).HasExploded());
    engine::Time::setTimeScale(1.0f);
    script_gameGUI::gamePaused = true;
    // 30 frames are 0.6 seconds, longer than the delay of 0.4, so the chained call comes due and
    // sets the flag. The explosion itself waits until the pause ends.
    runFrames(30);
    EXPECT_TRUE(barrel(b).should_explode_now);
    EXPECT_FALSE(barrel(b).HasExploded());
    script_gameGUI::gamePaused = false;
    runFrames(1);
    EXPECT_TRUE(barrel(b).HasExploded());
}

TEST_F(BarrelTest, ResetAndRestartDropAPendingExplosion) {
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "Init" : "Reset");
        auto& a = barrelAt({0, 0, 0});
        auto& b = barrelAt({0, 0, 4});
        runFrames(1);
        a.Kill("");
        runFrames(1);
        // Makes sure that a chained call is really pending, or the checks after Reset and Init
        // would pass without proving anything.
        ASSERT_TRUE(barrel(b).isInvoking("BlowUpChainBarrel"));
        if (restart) {
            barrel(b).Init();
        } else {
            barrel(b).Reset();
        }
        EXPECT_FALSE(barrel(b).isInvoking("BlowUpChainBarrel"));
        // Twice the 20 frames of the delay, so a call that was not dropped would have shown by
        // now.
        runFrames(40);
        EXPECT_FALSE(barrel(b).HasExploded());
        // The second pass puts its barrels in the same places, so the old ones have to leave the
        // pool first.
        destroy(a.gameObject());
        destroy(b.gameObject());
        runFrames(1);
    }
}

// Places one actor on each side of every condition. The reach is strict: 4.99 is hit and exactly 5
// is not. Actors that are already dead or parked are passed over although they stand 1 unit away.
// The survivor starts with 2 health and keeps 1, so the blast takes one point.
TEST_F(BarrelTest, TheBlastHitsHarmfulActorsStrictlyInsideItsRadius) {
    stats->currentKills = 0;
    auto& b = barrelAt({0, 0, 0});
    auto& near = zombieAt({4.99f, 0, 0});
    auto& edge = zombieAt({0, 0, 5});
    auto& above = zombieAt({0, 3, 3.99f});  // the distance counts all three axes: 4.99
    auto& dead = zombieAt({1, 0, 0});
    dead.Kill("death01");
    auto& parked = zombieAt({-1, 0, 0});
    parked.Init();  // off the play field
    auto& survivor = zombieAt({0, 0, -2}, 2.0f);
    runFrames(1);
    // Drops earlier requests, so the size checked below counts the blast alone.
    blood->requests.clear();
    barrel(b).SetShouldExplodeNow();  // set off by name, not killed
    runFrames(1);

    EXPECT_TRUE(barrel(b).HasExploded());
    EXPECT_FALSE(b.causeDeath) << "a spent barrel is harmless";
    EXPECT_FALSE(near.is_alive);
    EXPECT_TRUE(near.GetAnimation()->isPlaying("death01"));
    EXPECT_TRUE(edge.is_alive);
    EXPECT_FALSE(above.is_alive);
    EXPECT_TRUE(parked.is_alive);
    EXPECT_TRUE(survivor.is_alive);
    EXPECT_TRUE(survivor.GetAnimation()->isPlaying("shot01"));
    EXPECT_EQ(survivor.currentHealth, 1.0f);

    ASSERT_EQ(blood->requests.size(), 1u) << "only the survivor bleeds";
    EXPECT_EQ(blood->requests[0].target.get(), &survivor.transform());
    EXPECT_EQ(blood->requests[0].source.get(), &b.transform());
    EXPECT_EQ(blood->requests[0].poolId, "Default");
    EXPECT_FALSE(blood->requests[0].halfShot);
    EXPECT_FALSE(blood->requests[0].thrownBack);

    // The blast hands its kills to the statistics, which count them in their own frame step. The
    // zombie killed by hand before the blast is not among the two.
    runFrames(2);
    EXPECT_EQ(stats->currentKills, 2) << "the two killed, counted as barrel kills";
    EXPECT_EQ(stats->CurrentNumBarrelKills, 2);
}

// The zombie has 2 health and survives, which is the case that asks for blood on a fast device.
// Here the explosion still happens and just the request is left out.
TEST_F(BarrelTest, SlowDevicesShowNoSplatForASurvivor) {
    Hollowfield::deviceFast = false;
    auto& b = barrelAt({0, 0, 0});
    zombieAt({0, 0, 2}, 2.0f);
    runFrames(1);
    blood->requests.clear();
    b.Kill("");
    runFrames(1);
    EXPECT_TRUE(barrel(b).HasExploded());
    EXPECT_TRUE(blood->requests.empty());
}

class CrateTest : public EngineFixture {};

// The name has to match exactly: another case or a "(Clone)" suffix leaves the lid closed.
TEST_F(CrateTest, OnlyThePlayersRigOpensTheLid) {
    GameObject& model = GameObject::create("crateModel");
    auto& anim = model.addComponent<engine::Animation>();
    anim.playAutomatically = false;
    anim.addClip({"idle", 1.0f, engine::WrapMode::Loop});
    anim.addClip({"open", 0.8f, engine::WrapMode::ClampForever});
    auto& crate = model.addComponent<script_crate>();
    crate.Reset();
    EXPECT_TRUE(anim.isPlaying("idle"));

    for (const char* name : {"death", "camera_move", "Camera_Move(Clone)", "glance"}) {
        GameObject& other = GameObject::create(name);
        // The handler is called directly, so no physics step or real overlap is needed.
        crate.onTriggerEnter(other.addComponent<engine::BoxCollider>());
        EXPECT_TRUE(anim.isPlaying("idle")) << name;
    }
    GameObject& rig = GameObject::create("Camera_Move");
    crate.onTriggerEnter(rig.addComponent<engine::BoxCollider>());
    EXPECT_TRUE(anim.isPlaying("open"));
    // "open" holds its last pose when it ends, so Reset has to stop it and return to "idle" before
    // the crate is used again.
    crate.Reset();
    EXPECT_TRUE(anim.isPlaying("idle"));
    EXPECT_FALSE(anim.isPlaying("open"));
}

}  // namespace
}  // namespace hftest
