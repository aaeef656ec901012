/*
 * Exercises zombie and barrel actors inside a going run: placement, damage, alerting, turning,
 * moaning and model swaps. Tests build actors through the fixture, which wires a node and model
 * and then calls Reset, so each actor starts as a placed one. From there a test either calls
 * Alert, Kill or DamageEnemy directly, or moves the actor and runs frames so that its own update
 * reacts to the distance from the rig. Moaning goes through static state shared by the actors (a
 * count, a cool-down and a bag of clip indices), so tests that loop over moans clear or wait out
 * that state between rounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../RunFixture.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Rendering.h"
#include "run/world/script_barrel.h"
#include "run/world/script_enemyAction.h"

namespace hftest {
namespace {

using engine::GameObject;
using engine::Vec3;
using State = script_moveAction::GameState;

// Zombie actors in a going run, measured against a rig of their own that stays where it is put.
class EnemyActionTest : public RunFixture {
  protected:
    // The base set-up comes first because startPlaying needs the run that it builds. The clips
    // last 3 seconds, so several moans started about 0.6 s apart still overlap.
    void SetUp() override {
        RunFixture::SetUp();
        startPlaying();
        rig = &GameObject::create("testRig");
        clips = {engine::AudioClip::make("moan0", 3.0f), engine::AudioClip::make("moan1", 3.0f),
                 engine::AudioClip::make("moan2", 3.0f)};
    }

    // Builds an actor and places it. Reset has to come last: it picks an idle clip from the lists
    // filled here and treats a barrel differently, so the names, the model, the rig and is_barrel
    // must already be set. Since Reset also draws health and alert radius at random, tests that
    // need fixed values set them after this returns.
    script_enemyAction& actorAt(Vec3 pos, bool barrel = false) {
        GameObject& node = GameObject::create("actor");
        auto& source = node.addComponent<engine::AudioSource>();
        // With automatic play off, a playing source can only mean that a moan was started, which
        // is what moaning() relies on.
        source.playOnAwake = false;
        GameObject& model = GameObject::create("model");
        model.transform().setParent(&node.transform(), false);
        auto& anim = model.addComponent<engine::Animation>();
        anim.playAutomatically = false;
        // The clips loop, so isPlaying(name) stays true however many frames a test runs after the
        // clip was started.
        for (const char* name :
             {"idle01", "idle02", "alert01", "alert02", "stand01", "death01", "shot01", "playerDeath"})
            anim.addClip({name, 2.0f, engine::WrapMode::Loop});
        auto& actor = node.addComponent<script_enemyAction>();
        actor.is_barrel = barrel;
        if (barrel) node.addComponent<script_barrel>();
        actor.zombie = &model;
        actor.cameraToTrack = rig;
        actor.idleAnimNames = {"idle01", "idle02"};
        actor.alertAnimNames = {"alert01", "alert02"};
        actor.standAnimNames = {"stand01"};
        actor.zombieSounds = clips;
        actor.Reset(pos);
        return actor;
    }

    static engine::Animation& anim(script_enemyAction& a) { return *a.GetAnimation(); }
    static engine::AudioSource& source(script_enemyAction& a) {
        return *a.getComponent<engine::AudioSource>();
    }
    static bool moaning(script_enemyAction& a) { return source(a).isPlaying(); }

    // A zombie that always moans when the budget allows.
    script_enemyAction& eagerMoaner(Vec3 pos) {
        // Both chances are raised because Alert uses one or the other depending on the run
        // distance, so the result does not hinge on how far the run has come.
        auto& a = actorAt(pos);
        a.chanceToMoan = a.chanceToMoanAfterDistance = 1.0f;
        return a;
    }

    GameObject* rig = nullptr;
    std::vector<engine::AudioClipRef> clips;
};

TEST_F(EnemyActionTest, PlacementMakesAZombieHarmfulAliveAndCountedButLeavesABarrelUnprepared) {
    auto& zombie = actorAt({1, 0, 30});
    zombie.SetFirstZombie();
    // Killing the zombie and marking it as the first one gives the next Reset something to undo.
    zombie.Kill("death01");
    // Taken after the first placement, so the later checks see just the one added by the second
    // Reset and show that the barrel adds none.
    const int counted = stats->currentZombiesGonePassed;
    zombie.Reset({2, 0, 40});
    EXPECT_EQ(zombie.transform().position(), Vec3(2, 0, 40));
    EXPECT_TRUE(zombie.onPlayField && zombie.causeDeath && zombie.causeGlance && zombie.is_alive &&
                zombie.isLooking);
    EXPECT_FALSE(zombie.IsFirstZombie());
    EXPECT_FALSE(zombie.alerted);
    EXPECT_EQ(stats->currentZombiesGonePassed, counted + 1);
    // Health is drawn as full or half, which decides whether a 0.5 hit staggers the zombie or
    // kills it.
    EXPECT_TRUE(zombie.currentHealth == 1.0f || zombie.currentHealth == 0.5f);
    // The radius is stored squared: 9 * 9 = 81 and 17 * 17 = 289.
    EXPECT_GE(zombie.alertRadius, 81.0f);
    EXPECT_LE(zombie.alertRadius, 289.0f);
    EXPECT_TRUE(anim(zombie).isPlaying("idle01") || anim(zombie).isPlaying("idle02"));

    auto& barrel = actorAt({0, 0, 30}, true);
    EXPECT_EQ(stats->currentZombiesGonePassed, counted + 1);
    EXPECT_EQ(barrel.currentHealth, 0.0f);
    EXPECT_FALSE(anim(barrel).isPlaying());

    zombie.Init();  // the restart takes it off the play field
    EXPECT_FALSE(zombie.onPlayField);
    EXPECT_TRUE(zombie.is_alive);
    // Half a second is the interval between turns towards the rig, so Init leaves a full interval
    // to run.
    EXPECT_EQ(zombie.lookAtTimer, 0.5f);
}

// A handle kept across frames names one appearance: once the pool hands the zombie out again
// (or it is destroyed) the handle is null; a handle taken after the reuse holds.
TEST_F(EnemyActionTest, AHandleFailsOnceItsZombieIsRecycled) {
    auto& zombie = actorAt({1, 0, 30});
    engine::PoolRef<script_enemyAction> held = &zombie;
    engine::Ref<script_enemyAction> plain = &zombie;
    // A frame passes before the check, so the handle is shown to outlive the frame it was taken
    // in.
    runFrames(1);
    ASSERT_EQ(held.get(), &zombie);
    zombie.Kill("death01");
    zombie.Reset({2, 0, 60});
    EXPECT_FALSE(held);
    EXPECT_EQ(plain.get(), &zombie);  // a plain Ref cannot tell the new appearance apart
    engine::PoolRef<script_enemyAction> fresh = &zombie;
    runFrames(1);
    EXPECT_EQ(fresh.get(), &zombie);
    engine::destroy(zombie.gameObject());
    // The handle is read a frame after destroy, so the check does not depend on the object going
    // at once.
    runFrames(1);
    EXPECT_FALSE(fresh);
}

TEST_F(EnemyActionTest, AlertRadiusDrawsStayBetweenNineAndSeventeenUnits) {
    auto& a = actorAt({0, 0, 50});
    // The starting values lie outside the possible range on the wrong side, so the first draw
    // replaces both.
    float lo = 1e9f, hi = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        const float r2 = a.computeAlertSize();
        lo = std::min(lo, r2);
        hi = std::max(hi, r2);
    }
    EXPECT_GE(lo, 81.0f);
    EXPECT_LE(hi, 289.0f);
    // 90 is about 9.49 units squared and 270 about 16.43, so among 2000 draws at least one must
    // land within roughly 0.6 units of each end.
    EXPECT_LT(lo, 90.0f);  // the draws cover the range
    EXPECT_GT(hi, 270.0f);
}

TEST_F(EnemyActionTest, DamageTable) {
    // One call to DamageEnemy and the value it has to return: true only for the hit that kills,
    // false for a stagger and for hits on something already dead.
    struct Hit {
        float damage;
        bool killed;
    };
    // A row sets the starting state, applies its hits in order and checks the state once after the
    // last. For example, health 1.0 with hits 0.5 and 0.5 returns false, then true, and ends on
    // the death clip.
    struct Case {
        const char* what;
        bool barrel;
        float health;
        bool mauling;
        std::vector<Hit> hits;
        const char* playing;  // the model's animation afterwards, or none
        bool alive;
    };
    const Case cases[] = {
        {"half health dies from a half hit", false, 0.5f, false, {{0.5f, true}}, "death01", false},
        {"full health staggers, then dies", false, 1.0f, false, {{0.5f, false}}, "shot01", true},
        {"the second half hit kills", false, 1.0f, false, {{0.5f, false}, {0.5f, true}}, "death01", false},
        {"a dead zombie takes no more kills",
         false,
         0.5f,
         false,
         {{0.5f, true}, {0.5f, false}, {1.0f, false}},
         "death01",
         false},
        {"a barrel dies from any hit", true, 0.0f, false, {{0.01f, true}, {1.0f, false}}, nullptr, false},
        {"a mauling zombie keeps mauling when staggered",
         false,
         1.0f,
         true,
         {{0.5f, false}},
         "playerDeath",
         true},
        {"a mauling zombie keeps mauling when killed",
         false,
         1.0f,
         true,
         {{1.0f, true}},
         "playerDeath",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& a = actorAt({0, 0, 40}, c.barrel);
        // Stops the idle clip that Reset began, so a clip found playing afterwards comes from the
        // hits or from SetMaulingPlayer.
        anim(a).stop();
        // Replaces the health drawn by Reset, which could be 1.0 or 0.5 and would make the rows
        // random.
        a.currentHealth = c.health;
        // Mauling starts before the hits, because its clip has to survive both a stagger and a
        // kill.
        if (c.mauling) a.SetMaulingPlayer();
        for (const Hit& h : c.hits) EXPECT_EQ(a.DamageEnemy(h.damage, "death01", "shot01"), h.killed);
        if (c.playing) {
            EXPECT_TRUE(anim(a).isPlaying(c.playing));
        } else {
            EXPECT_FALSE(anim(a).isPlaying());
        }
        EXPECT_EQ(a.is_alive, c.alive);
        // Harm and glancing follow life: a staggered zombie can still do both, a killed one
        // neither.
        EXPECT_EQ(a.causeDeath, c.alive);
        EXPECT_EQ(a.causeGlance, c.alive);
        if (c.barrel) {
            // A barrel plays no death clip. Its lethal hit is handed to the barrel component,
            // which is told to explode.
            EXPECT_TRUE(a.getComponent<script_barrel>()->should_explode_now);
        }
        destroy(a.gameObject());
    }
}

TEST_F(EnemyActionTest, AlertIsStrictAndHappensOncePerPlacement) {
    auto& a = actorAt({0, 0, 10});
    a.chanceToMoan = 0.0f;
    // Set after placement because Reset draws a new radius. The value is a squared distance,
    // compared without a square root.
    a.alertRadius = 100.0f;  // 10 units
    runFrames(3);
    EXPECT_FALSE(a.alerted) << "exactly at the radius";

    // 9.99 squared is 99.8001, just under 100, while the earlier 10 units gave exactly 100 and did
    // not count.
    a.transform().setPosition({0, 0, 9.99f});
    runFrames(1);
    EXPECT_TRUE(a.alerted);
    EXPECT_TRUE(anim(a).isPlaying("alert01") || anim(a).isPlaying("alert02"));

    // The idle clip serves as a marker: a second alert would replace it with an alert clip.
    anim(a).play("idle01");
    // The zombie leaves the radius for a frame before coming back, so the test covers a real
    // re-entry and not just staying inside.
    a.transform().setPosition({0, 0, 50});
    runFrames(1);
    a.transform().setPosition({0, 0, 1});
    runFrames(1);
    EXPECT_TRUE(anim(a).isPlaying("idle01")) << "no second alert";

    a.Reset({0, 0, 5});  // a new placement may alert again
    // Reset drew a new radius, so it is pinned again. At 5 units the squared distance is 25, well
    // inside.
    a.alertRadius = 100.0f;
    runFrames(1);
    EXPECT_TRUE(a.alerted);
}

TEST_F(EnemyActionTest, OnlyLiveZombiesInAGoingRunAlert) {
    // Each row breaks one condition for alerting, being a live zombie or being in a going run, and
    // leaves the rest met.
    struct Case {
        const char* what;
        bool barrel;
        bool dead;
        State state;
    };
    const Case cases[] = {
        {"a barrel", true, false, State::GAME},
        {"a dead zombie", false, true, State::GAME},
        {"a zombie over the dead player", false, false, State::DEAD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An actor certain to moan makes the silence below meaningful: it cannot be down to a
        // failed chance.
        auto& a = eagerMoaner({0, 0, 2});
        // Switched after placement, so the actor was placed as a zombie and only its behaviour
        // from here on is that of a barrel.
        a.is_barrel = c.barrel;
        a.alertRadius = 100.0f;
        if (c.dead) a.Kill("death01");
        move->currentState = c.state;
        const Vec3 facing = a.zombie->transform().eulerAngles();
        // The squared distance is now 25 + 4 = 29, still inside 100, but the direction to the rig
        // has changed. The 30 frames last 0.6 s, longer than one turn interval, so a model that
        // could turn would have done so.
        a.transform().setPosition({5, 0, 2});
        runFrames(30);
        EXPECT_FALSE(a.alerted);
        EXPECT_FALSE(moaning(a));
        if (c.barrel) {
            EXPECT_EQ(a.zombie->transform().eulerAngles(), facing) << "a barrel never turns";
        }
        // The run state belongs to the fixture, not the actor, so it is put back before the next
        // row places its own.
        move->currentState = State::GAME;
        destroy(a.gameObject());
    }
}

TEST_F(EnemyActionTest, ZombiesTurnTwiceASecondTowardsAPointBehindTheRig) {
    auto& a = actorAt({3, 0, 4.5f});
    // No squared distance is below 0, so the zombie never alerts and only turning is observed.
    a.alertRadius = 0.0f;
    // The point aimed at lies half a unit behind the rig, at z = -0.5, so the offset is 3 to the
    // side and 4.5 + 0.5 = 5 ahead. The yaw is that of the line from the point to the zombie,
    // about 31 degrees. The constant converts radians to degrees.
    const float expected = std::atan2(3.0f, 5.0f) * 57.29578f;
    // No frame has run yet, so placement itself turned the model.
    EXPECT_NEAR(a.zombie->transform().eulerAngles().y, expected, 1e-3f);

    a.transform().setPosition({-5.0f, 0, 4.5f});
    runFrames(10);  // 0.2 s: not yet
    EXPECT_NEAR(a.zombie->transform().eulerAngles().y, expected, 1e-3f);
    // Together with the 10 frames before, this makes 0.6 s and passes the half-second mark once.
    runFrames(20);
    // Offsets of -5 and 5 give -45 degrees, which the engine reports in the range 0 to 360 as 315.
    EXPECT_NEAR(a.zombie->transform().eulerAngles().y, 360.0f - 45.0f, 1e-3f);
}

TEST_F(EnemyActionTest, MoanBudgetCoolDownAndChance) {
    stats->currentDistance = 0;
    // All five stand at least 40 units out, beyond the largest radius of 17, so only the direct
    // Alert calls alert them and the order of moans is fixed.
    auto& a = eagerMoaner({0, 0, 40});
    auto& b = eagerMoaner({0, 0, 41});
    auto& c = eagerMoaner({0, 0, 42});
    auto& d = eagerMoaner({0, 0, 43});
    auto& e = eagerMoaner({0, 0, 44});

    a.Alert();
    EXPECT_TRUE(moaning(a));
    b.Alert();
    EXPECT_FALSE(moaning(b)) << "within the cool-down";
    // Slightly longer than the cool-down. The starts fall at about 0, 0.62 and 1.24 s, so at 1.86
    // s the three 3-second clips are all still playing.
    runSeconds(0.62);
    b.Alert();
    EXPECT_TRUE(moaning(b));
    runSeconds(0.62);
    c.Alert();
    EXPECT_TRUE(moaning(c));
    EXPECT_EQ(script_enemyAction::totalZombiesMoaning, 3);
    runSeconds(0.62);
    d.Alert();
    EXPECT_FALSE(moaning(d)) << "three moans already play";
    // Being refused a moan does not hold back the alert itself.
    EXPECT_TRUE(d.alerted);

    a.Reset({0, 0, 60});  // a new placement cuts its moan off
    EXPECT_EQ(script_enemyAction::totalZombiesMoaning, 2);
    // No wait is needed: the cool-down after c's moan has already passed, d was refused without
    // starting one, and the reset of a freed a place in the budget.
    e.Alert();
    EXPECT_TRUE(moaning(e));
    EXPECT_EQ(source(e).volume(), e.noiseMaxVolume);
    EXPECT_FALSE(source(e).loop);

    runSeconds(3.1);  // every moan ran out
    EXPECT_EQ(script_enemyAction::totalZombiesMoaning, 0);
}

TEST_F(EnemyActionTest, MoanChanceDropsAtSevenHundredUnits) {
    struct Case {
        int distance;
        bool moans;
    };
    for (const Case& c : {Case{0, true}, Case{699, true}, Case{700, false}, Case{5000, false}}) {
        SCOPED_TRACE(c.distance);
        // The cool-down is shared, so without this the moan of one row would silence the zombie of
        // the next.
        script_enemyAction::ResetSharedMoanState();
        auto& a = actorAt({0, 0, 40});
        // Opposite chances make the outcome certain on both sides: below 700 the first applies and
        // the zombie moans, from 700 on the second applies and it does not.
        a.chanceToMoan = 1.0f;
        a.chanceToMoanAfterDistance = 0.0f;
        stats->currentDistance = c.distance;
        a.Alert();
        EXPECT_EQ(moaning(a), c.moans);
        destroy(a.gameObject());
        runFrames(1);
    }
}

TEST_F(EnemyActionTest, MoansArePannedOnlyBeyondTwoUnitsToTheSide) {
    struct Case {
        float x;
        float pan;
    };
    for (const Case& c :
         {Case{-2.5f, -0.8f}, Case{-2.0f, 0.0f}, Case{0.0f, 0.0f}, Case{2.0f, 0.0f}, Case{2.01f, 0.8f}}) {
        SCOPED_TRACE(c.x);
        script_enemyAction::ResetSharedMoanState();
        // The rig stands off centre to show that the side offset is taken from it and not from
        // world x. An offset of 2.0 puts the zombie at x = 3 and is still centred, while -2.5 puts
        // it at x = -1.5 and is panned left.
        rig->transform().setPosition({1.0f, 0, 0});
        auto& a = eagerMoaner({1.0f + c.x, 0, 30});
        a.Alert();
        ASSERT_TRUE(moaning(a));
        EXPECT_EQ(source(a).panStereo(), c.pan);
        destroy(a.gameObject());
        runFrames(1);
    }
}

TEST_F(EnemyActionTest, TheMoanBagPlaysEveryClipBeforeRepeatingAndNeverRepeatsAcrossARefill) {
    auto& a = eagerMoaner({0, 0, 40});
    std::vector<std::string> drawn;
    // Twelve draws from three clips make four full rounds of the bag.
    for (int i = 0; i < 12; ++i) {
        // Lifts the shared cool-down by hand so that the draws can follow each other without
        // waiting.
        script_enemyAction::nextZombieCanMoan = true;
        script_enemyAction::moanCoolDownEnds = 0.0;
        a.Alert();
        ASSERT_TRUE(moaning(a));
        drawn.push_back(source(a).clip()->name);
        source(a).stop();
        // The count drops when the actor notices on a frame that its source has stopped, not at
        // the call to stop.
        runFrames(1);  // the moan has ended
        ASSERT_EQ(script_enemyAction::totalZombiesMoaning, 0);
    }
    for (std::size_t round = 0; round < 4; ++round) {
        // Takes draws 0 to 2, 3 to 5 and so on. A set of size 3 means no clip came twice within
        // that round.
        const std::set<std::string> set(drawn.begin() + std::ptrdiff_t(round * 3),
                                        drawn.begin() + std::ptrdiff_t(round * 3 + 3));
        EXPECT_EQ(set.size(), 3u) << "round " << round;
        if (round > 0) {
            // Compares the first draw of a round with the last of the one before, such as draw 3
            // with draw 2, where a refilled bag could otherwise repeat.
            EXPECT_NE(drawn[round * 3], drawn[round * 3 - 1]) << "round " << round;
        }
    }
}

TEST_F(EnemyActionTest, TheCoolDownEndsEvenWhenTheZombieThatMoanedIsGone) {
    auto& a = eagerMoaner({0, 0, 40});
    auto& b = eagerMoaner({0, 0, 41});
    a.Alert();
    ASSERT_TRUE(moaning(a));
    destroy(a.gameObject());
    runFrames(1);
    // A destroyed zombie must give its place back, or the budget would shrink for the rest of the
    // run.
    EXPECT_EQ(script_enemyAction::totalZombiesMoaning, 0);
    runSeconds(0.62);
    b.Alert();
    // The end of the cool-down is a shared time, so it passes without the zombie that started it.
    EXPECT_TRUE(moaning(b));
}

TEST_F(EnemyActionTest, AReplacedSourceIsTheOneThatMoans) {
    auto& a = eagerMoaner({0, 0, 40});
    a.Alert();
    ASSERT_TRUE(moaning(a));
    // Removes the source in the middle of its moan, so an actor holding on to the old one would
    // have nothing to play.
    engine::destroy(&source(a));
    runFrames(1);
    auto& fresh = a.gameObject().addComponent<engine::AudioSource>();
    fresh.playOnAwake = false;
    a.Reset({0, 0, 40});
    // Lets the cool-down of the first moan pass, so that only the choice of source is under test.
    runSeconds(0.62);
    a.Alert();
    EXPECT_TRUE(fresh.isPlaying());
    fresh.stop();
    runFrames(1);
    EXPECT_EQ(script_enemyAction::totalZombiesMoaning, 0) << "the end of the new source's moan is seen";
}

TEST_F(EnemyActionTest, MoansStopWhenTheRunStopsAndTheSharedStateResetsWithTheRunScene) {
    auto& a = eagerMoaner({0, 0, 40});
    a.Alert();
    ASSERT_TRUE(moaning(a));
    // Leaving the going state is enough: on the next frame the zombie silences itself and gives up
    // its place in the count.
    move->currentState = State::DEAD;
    runFrames(1);
    EXPECT_FALSE(moaning(a));
    EXPECT_EQ(script_enemyAction::totalZombiesMoaning, 0);

    // Each shared value is set to something other than its starting value, so the checks after the
    // scene load cannot pass by chance.
    script_enemyAction::totalZombiesMoaning = 3;
    script_enemyAction::nextZombieCanMoan = false;
    script_enemyAction::lastMoanChosen = 2;
    script_enemyAction::moanIndexOptions = {1};
    eng().loadSceneNow("fenmarch_dynamic");
    EXPECT_EQ(script_enemyAction::totalZombiesMoaning, 0);
    EXPECT_TRUE(script_enemyAction::nextZombieCanMoan);
    // -1 is no valid clip index, so the first draw after a load has no previous clip to avoid.
    EXPECT_EQ(script_enemyAction::lastMoanChosen, -1);
    EXPECT_TRUE(script_enemyAction::moanIndexOptions.empty());
}

TEST_F(EnemyActionTest, TheModelGivesHeadAndBodyAndSlowDevicesLoseTheFinestDetailLevel) {
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast);
        // Set before SetZombieModel runs, because the device speed decides whether the finest
        // level is kept.
        Hollowfield::deviceFast = fast;
        auto& a = actorAt({0, 0, 40});
        GameObject& model = GameObject::create("zombieModel");
        // Walks down as bones are added, so each bone becomes the child of the one before and the
        // names form a single chain.
        GameObject* at = &model;
        for (const char* bone : {"hipsRot", "spine1", "spine4", "head", "jaw"}) {
            GameObject& b = GameObject::create(bone);
            b.transform().setParent(&at->transform(), false);
            at = &b;
        }
        GameObject& lods = GameObject::create("lods");
        lods.transform().setParent(&model.transform(), false);
        lods.addComponent<engine::LODGroup>();
        for (const char* level : {"zombie_LOD0", "zombie_LOD1", "zombie_LOD2"})
            GameObject::create(level).transform().setParent(&lods.transform(), false);
        model.transform().setParent(&a.transform(), false);

        a.SetZombieModel(&model);
        // The children are counted after a frame, so the check does not depend on the level being
        // removed at once.
        runFrames(1);
        EXPECT_EQ(a.zombie.get(), &model);
        ASSERT_NE(a.GetZombieHead(), nullptr);
        // The deepest bone, jaw, is taken as the head although a bone named head exists above it.
        EXPECT_EQ(a.GetZombieHead()->gameObject().name(), "jaw");
        EXPECT_EQ(a.GetZombieBody()->gameObject().name(), "spine4");
        EXPECT_EQ(lods.transform().childCount(), fast ? 3u : 2u);
        EXPECT_EQ(lods.transform().find("zombie_LOD0") != nullptr, fast);
    }
}

}  // namespace
}  // namespace hftest
