/*
 * Tests the run controller's rules for movement, collisions and timers in the live run scene. The
 * tests set the state they need directly, such as the distance, the frame's translation or the
 * armour flag, then run frames or hand a collider to onTriggerEnter and compare the controller
 * with the statistics. Hazards are built on the spot at a chosen bearing from the player. Frames
 * last 0.02 seconds, which is where many of the expected steps come from.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RunFixture.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "progression/perks/PerkBoostManager.h"
#include "run/script_gameGUI.h"
#include "run/world/MoveGrass.h"
#include "run/world/script_enemyAction.h"
#include "ui/hud/HUDDigits.h"
#include "ui/hud/script_HUDMenu.h"

namespace hftest {
namespace {

using GAME_MODE = Hollowfield::GAME_MODE;
using PERK = script_perkManager::PERK;
using State = script_moveAction::GameState;

class RunControllerTest : public RunFixture {
  protected:
    // Perks (and boosts) for the next start, then a restart into GAME.
    void restartWith(GAME_MODE mode, std::initializer_list<PERK> active, bool boosted = false) {
        // The mode, perks and boosts have to be in place before StartRun, because the run takes
        // its head start from them. Reset first drops the perks of the case before.
        root->SetMode(mode);
        perks().Reset();
        for (PERK p : active) perks().SetPerkActive(p, true);
        perks().perksFree = true;  // the effects, not the charge
        auto* boosts = root->GetPerkBoostManager();
        boosts->perksBoostedThisRun.emplace();
        boosts->perksBoostedThisRun->fill(boosted);
        ASSERT_TRUE(RunStarter::StartRun());
    }

    // A pool-less enemy whose deadly collider sits at that offset from the player.
    engine::BoxCollider& enemyAt(engine::Vec3 offset, bool barrel = false, bool causeDeath = true,
                                 const char* colliderName = "death") {
        auto& node = engine::GameObject::create("enemy");
        auto& actor = node.addComponent<script_enemyAction>();
        actor.is_barrel = barrel;
        actor.causeDeath = causeDeath;
        node.transform().setPosition(move->transform().position() + offset);
        auto& hazard = engine::GameObject::create(colliderName);
        // The collider sits on a child at the enemy's own position, so the controller has to go
        // from the box to its parent to find the enemy. The child's name decides what kind of
        // contact it is.
        hazard.transform().setParent(&node.transform(), false);
        auto& box = hazard.addComponent<engine::BoxCollider>();
        box.isTrigger = true;
        return box;
    }

    // The angle is measured from straight ahead, which is +z, and side mirrors it: 20 degrees to
    // the right at distance 3 gives x of about 1.03 and z of about 2.82.
    static engine::Vec3 bearing(float degrees, float side, float distance) {
        const float r = degrees * engine::math::kDeg2Rad;
        return {side * std::sin(r) * distance, 0.0f, std::cos(r) * distance};
    }

    engine::AudioSource& ownSource() { return *move->getComponent<engine::AudioSource>(); }
};

TEST_F(RunControllerTest, ForwardSpeedFollowsTheRampAndTheModesHeadStartPerk) {
    startPlaying();
    perks().startingDistanceBonus = 500.0f;
    struct Case {
        GAME_MODE mode;
        std::initializer_list<PERK> perks;
        bool boosted;
        float distance;
        float speed;
    };
    // Without a head start the speed is 17 plus 1 for each 1000 units, up to 26. A head start runs
    // at 340 and drops evenly to 17 over its last 100 units, so at 450 of 500 it is halfway,
    // 178.5. The ramp then counts from where the head start ended: 1500 less 500 gives 18. A boost
    // doubles the length of the head start.
    const Case cases[] = {
        {GAME_MODE::CLASSIC, {}, false, 0.0f, 17.0f},
        {GAME_MODE::CLASSIC, {}, false, 4500.0f, 21.5f},
        {GAME_MODE::CLASSIC, {}, false, 9000.0f, 26.0f},
        {GAME_MODE::CLASSIC, {}, false, 20000.0f, 26.0f},
        {GAME_MODE::CLASSIC, {PERK::SKIP_AHEAD}, false, 0.0f, 340.0f},
        {GAME_MODE::CLASSIC, {PERK::SKIP_AHEAD}, false, 400.0f, 340.0f},
        {GAME_MODE::CLASSIC, {PERK::SKIP_AHEAD}, false, 450.0f, 178.5f},
        {GAME_MODE::CLASSIC, {PERK::SKIP_AHEAD}, false, 500.0f, 17.0f},
        {GAME_MODE::CLASSIC, {PERK::SKIP_AHEAD}, false, 1500.0f, 18.0f},
        {GAME_MODE::CLASSIC, {PERK::SKIP_AHEAD}, true, 950.0f, 178.5f},  // boosted: 1000
        {GAME_MODE::CLASSIC, {PERK::HEADSTART750}, false, 0.0f, 17.0f},  // not this mode's perk
        {GAME_MODE::PITCHBLACK, {PERK::SKIP_AHEAD}, false, 0.0f, 17.0f},
        {GAME_MODE::PITCHBLACK, {PERK::HEADSTART750}, false, 0.0f, 340.0f},
        {GAME_MODE::PITCHBLACK, {PERK::HEADSTART750}, false, 700.0f, 178.5f},
        {GAME_MODE::PITCHBLACK, {PERK::HEADSTART750}, false, 750.0f, 17.0f},
        {GAME_MODE::PITCHBLACK, {PERK::HEADSTART750}, true, 1450.0f, 178.5f},  // boosted: 1500
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::name(c.mode) + " at " + std::to_string(c.distance));
        restartWith(c.mode, c.perks, c.boosted);
        // Set after the restart, so that a single frame computes the speed for exactly this
        // distance.
        move->distanceCount = c.distance;
        runFrames(1);
        EXPECT_FLOAT_EQ(move->forwardSpeed, c.speed);
    }
}

TEST_F(RunControllerTest, SteeringIsIgnoredDuringTheModesHeadStartOnly) {
    startPlaying();
    perks().startingDistanceBonus = 500.0f;
    struct Case {
        GAME_MODE mode;
        PERK perk;
        float distance;
        bool steers;
    };
    const Case cases[] = {
        {GAME_MODE::CLASSIC, PERK::SKIP_AHEAD, 499.0f, false},
        {GAME_MODE::CLASSIC, PERK::SKIP_AHEAD, 500.0f, true},
        {GAME_MODE::CLASSIC, PERK::HEADSTART750, 0.0f, true},
        {GAME_MODE::PITCHBLACK, PERK::SKIP_AHEAD, 0.0f, true},  // a paid skip-ahead still steers
        {GAME_MODE::PITCHBLACK, PERK::HEADSTART750, 749.0f, false},
        {GAME_MODE::PITCHBLACK, PERK::HEADSTART750, 750.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::name(c.mode) + " " + engine::name(c.perk) + " at " + std::to_string(c.distance));
        restartWith(c.mode, {c.perk});
        // Both steering inputs are given, so a still x in the cases that must not steer comes from
        // the head start and not from missing input.
        controls().SetTurnRight(true);
        controls().steering = 1.0f;
        move->distanceCount = c.distance;
        EXPECT_EQ(move->GetIsPerkRunAheadActive(), !c.steers);
        const float x = move->transform().position().x;
        runFrames(1);
        if (c.steers) {
            // Full lock moves the player 1.8 units a second sideways, which is 0.036 in one frame.
            EXPECT_NEAR(move->transform().position().x - x, 1.8f * 0.02f, 1e-6);
        } else {
            EXPECT_EQ(move->transform().position().x, x);
            EXPECT_EQ(move->GetSteeringValue(), 0.0f);
            EXPECT_EQ(move->GetSteeringAngle(), 0.0f);
        }
    }
}

// Both stumbles push the player in the same way, but only ZombieStumble adds to the zombie
// glances. A barrel met at 40 degrees counts as one too, and one met nearly head-on does not.
enum class Outcome { None, ZombieStumble, BarrelStumble, Death };

TEST_F(RunControllerTest, HitSideDecidesBetweenDeathStumbleAndNothing) {
    startPlaying();
    struct Case {
        const char* what;
        float degrees;
        float side;  // +1: the enemy is to the right
        float distance;
        bool invincible, barrel, causeDeath;
        Outcome outcome;
    };
    // The angle decides first: 20 degrees kills, 40 makes the player stumble and 80 does nothing.
    // Armour or a barrel turns a deadly hit into a stumble, a zombie with causeDeath off has no
    // effect, and a hazard beyond 90 units is ignored even straight ahead.
    const Case cases[] = {
        {"head-on", 0, 1, 3, false, false, true, Outcome::Death},
        {"20 degrees right", 20, 1, 3, false, false, true, Outcome::Death},
        {"20 degrees left", 20, -1, 3, false, false, true, Outcome::Death},
        {"40 degrees right", 40, 1, 3, false, false, true, Outcome::ZombieStumble},
        {"40 degrees left", 40, -1, 3, false, false, true, Outcome::ZombieStumble},
        {"80 degrees", 80, 1, 3, false, false, true, Outcome::None},
        {"armoured, 10 degrees right", 10, 1, 3, true, false, true, Outcome::ZombieStumble},
        {"barrel head-on", 20, 1, 3, false, true, true, Outcome::BarrelStumble},
        {"barrel at 40 degrees", 40, -1, 3, false, true, true, Outcome::ZombieStumble},
        {"harmless zombie", 0, 1, 3, false, false, false, Outcome::None},
        {"just inside 90 units", 0, 1, 89.9f, false, false, true, Outcome::Death},
        {"beyond 90 units", 0, 1, 90.1f, false, false, true, Outcome::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new run clears the death, the push and the glance counts of the case before, so the
        // counts below can be compared with 0 and 1.
        ASSERT_TRUE(RunStarter::StartRun());
        move->IsInvincible = c.invincible;
        // Hazards are ignored in a frame without movement, so the controller needs a forward step
        // before the contact.
        move->translation = {0.0f, 0.0f, 0.4f};
        // Cleared so that a barrel sound from an earlier case cannot pass for one played now.
        ownSource().setClip(nullptr);
        auto& box = enemyAt(bearing(c.degrees, c.side, c.distance), c.barrel, c.causeDeath);
        move->onTriggerEnter(box);

        EXPECT_EQ(move->currentState == State::DEAD, c.outcome == Outcome::Death);
        const bool stumbled = c.outcome == Outcome::ZombieStumble || c.outcome == Outcome::BarrelStumble;
        EXPECT_EQ(move->glancePower != 0.0f, stumbled);
        if (stumbled) {
            // Pushed away from the hazard: towards smaller x from one on the right.
            EXPECT_EQ(move->glancePower<0.0f, c.side> 0);
            // The strength of the push varies between 1.5 and 2.5, so only its range and its sign
            // can be checked.
            EXPECT_GE(std::fabs(move->glancePower), 1.5f);
            EXPECT_LE(std::fabs(move->glancePower), 2.5f);
        }
        EXPECT_EQ(stats->currentZombieGlances, c.outcome == Outcome::ZombieStumble ? 1 : 0);
        EXPECT_EQ(stats->currentObjectGlances, 0);
        const bool barrelSound = c.barrel && stumbled;
        EXPECT_EQ(ownSource().clip() == move->BarrelCollide, barrelSound);
        if (barrelSound) {
            EXPECT_FLOAT_EQ(ownSource().pitch(), 0.8f);
        }
        // Destroys the whole enemy through the collider's parent; the frame after it lets that
        // take effect before the next case.
        engine::destroy(&box.transform().parent()->gameObject());
        runFrames(1);
    }
}

TEST_F(RunControllerTest, HazardsActOnlyOnAMovingGoingRun) {
    startPlaying();
    int passedOn = 0;
    move->PlayerContact.add([&](engine::Collider&) { ++passedOn; });
    auto& deadly = enemyAt({0.0f, 0.0f, 2.0f});
    auto& pickup = enemyAt({0.0f, 0.0f, 2.0f}, false, true, "crate");
    for (State s : {State::INTRO, State::DEAD, State::INACTIVE}) {
        SCOPED_TRACE(engine::name(s));
        move->currentState = s;
        move->translation = {0.0f, 0.0f, 0.4f};
        move->onTriggerEnter(deadly);
        move->onTriggerEnter(pickup);
        EXPECT_EQ(move->currentState, s);
        EXPECT_EQ(move->glancePower, 0.0f);
    }
    // One pickup contact for each of the three states; the deadly collider, offered just as often,
    // is not passed on.
    EXPECT_EQ(passedOn, 3);  // other contacts pass in every state

    move->currentState = State::GAME;
    move->translation = engine::Vec3(0.0f);  // a frame without movement
    move->onTriggerEnter(deadly);
    EXPECT_EQ(move->currentState, State::GAME);
    EXPECT_EQ(move->glancePower, 0.0f);
}

TEST_F(RunControllerTest, NamedContactsGlanceJumpAndLog) {
    startPlaying();
    move->translation = {0.0f, 0.0f, 0.4f};
    // A "glance" collider counts as an object glance with its side, not as a zombie glance,
    // although an enemy component sits on its parent.
    auto& glance = enemyAt({1.0f, 0.0f, 1.0f}, false, true, "glance");
    move->onTriggerEnter(glance);
    EXPECT_LT(move->glancePower, 0.0f);  // the stump is to the right
    EXPECT_EQ(stats->currentObjectGlances, 1);
    EXPECT_EQ(stats->currentObjectGlanceRight, 1);
    EXPECT_EQ(stats->currentZombieGlances, 0);

    auto& fence = enemyAt({0.0f, 0.0f, 1.0f}, false, true, "fence");
    move->onTriggerEnter(fence);
    EXPECT_EQ(stats->currentThingsJumped, 1);
    EXPECT_TRUE(move->checkGrass);
    EXPECT_EQ(attr->deathStopAudioGrass->volume(), 0.0f);
    auto* rig = move->glanceObject->getComponent<engine::Animation>();
    EXPECT_TRUE(rig->isPlaying("cameraJump"));
    EXPECT_EQ(rig->state("cameraJump")->layer, 2);
    EXPECT_EQ(ownSource().clip(), attr->jumpSound);
    EXPECT_FLOAT_EQ(ownSource().pitch(), 0.8f);
    runSeconds(1.1);  // the jump's first second passes: the grass sound comes back
    EXPECT_FALSE(move->checkGrass);
    EXPECT_FLOAT_EQ(attr->deathStopAudioGrass->volume(), 0.1f);

    move->onTriggerEnter(enemyAt({0.0f, 0.0f, 1.0f}, false, true, "perkToken"));
    EXPECT_TRUE(engine::Log::contains("GOT TOKEN!"));
}

// The push moves the player by its current power and then loses 2 percent of it a frame, until it
// falls to 0.1. Starting from 1.5 that takes about 134 frames and from 2.5 about 160, hence the
// check for more than 100.
TEST_F(RunControllerTest, StumblePushDecaysByTheFrameTimeUntilItIsSpent) {
    startPlaying();
    move->Stumble(true, false, false);
    float power = move->glancePower;
    ASSERT_LE(power, -1.5f);
    ASSERT_GE(power, -2.5f);
    int frames = 0;
    while (std::fabs(power) > 0.1f) {
        const float x = move->transform().position().x;
        runFrames(1);
        EXPECT_NEAR(move->transform().position().x - x, power * 0.02f, 1e-6);
        power -= power * 0.02f;
        // Equality is exact because the test repeats the controller's own float arithmetic step by
        // step.
        EXPECT_EQ(move->glancePower, power);
        ASSERT_LT(++frames, 1000);
    }
    const float x = move->transform().position().x;
    runFrames(5);
    EXPECT_EQ(move->transform().position().x, x);  // spent: no further push
    EXPECT_GT(frames, 100);
}

TEST_F(RunControllerTest, DistanceCountsEveryOriginShiftOnceAndNeverDrops) {
    startPlaying();
    perks().startingDistanceBonus = 1e6f;  // a long head start: 6.8 units a frame
    restartWith(GAME_MODE::CLASSIC, {PERK::SKIP_AHEAD});
    float last = move->distanceCount;
    int shiftsSeen = 0;
    while (move->distanceCount < 6000.0f) {
        const int before = move->resetTick;
        runFrames(1);
        ASSERT_GE(move->distanceCount, last);
        // A frame covers 6.8 units and a shift takes 100, so two shifts in one frame would mean
        // that one was counted twice.
        ASSERT_LE(move->resetTick - before, 1);
        shiftsSeen += move->resetTick - before;
        last = move->distanceCount;
        // With steps of 6.8 the player could stand well beyond 101 if the shift waited for the
        // next frame, so it has to happen in the frame that crosses 100.
        ASSERT_LT(move->transform().position().z, 101.0f);
    }
    EXPECT_EQ(shiftsSeen, move->resetTick);
    EXPECT_EQ(world->camResetCount, move->resetTick);
    EXPECT_EQ(move->resetTick, int(move->distanceCount / 100.0f));
    // The distance is the position plus 100 for each shift: at 6003 there have been 60 shifts and
    // z is 3.
    EXPECT_NEAR(move->distanceCount, move->transform().position().z + 100.0f * move->resetTick, 1e-3);
    EXPECT_EQ(move->movegrass->moves, move->resetTick);
}

TEST_F(RunControllerTest, GrassMovedIsRaisedATenthOfASecondAfterAShift) {
    startPlaying();
    int raised = 0;
    move->OnGrassMoved.add([&] { ++raised; });
    ASSERT_TRUE(runUntil([&] { return move->resetTick == 1; }, 1000));
    const double shiftAt = eng().time().time;
    ASSERT_TRUE(runUntil([&] { return raised == 1; }, 100));
    // The event can come only on a frame boundary, so the tolerance is one frame of 0.02 s and a
    // little for rounding.
    EXPECT_NEAR(eng().time().time - shiftAt, 0.1, 0.021);
}

TEST_F(RunControllerTest, DeathDistanceIsTheCeilingOfTheDistanceCount) {
    startPlaying();
    move->distanceCount = 123.2f;
    move->translation = {0.0f, 0.0f, 0.4f};
    move->onTriggerEnter(enemyAt({0.0f, 0.0f, 2.0f}));
    ASSERT_EQ(move->currentState, State::DEAD);
    // 123.2 is rounded up to 124, and the controller and the statistics have to agree on it.
    EXPECT_EQ(move->distanceCount, 124.0f);
    EXPECT_EQ(stats->currentDistance, 124);
}

TEST_F(RunControllerTest, ArmourLastsItsTimeAndPopsTheCounter) {
    startPlaying();
    move->StartInvincibility();
    EXPECT_TRUE(move->IsInvincible);
    EXPECT_TRUE(attr->HUDMenu->armorCounter->getComponent<engine::Animation>()->isPlaying());
    // The two waits surround the end of the armour: still on after 9.9 s, off after 10.1 s. The
    // timer is then back at its full value for the next use.
    runSeconds(9.9);
    EXPECT_TRUE(move->IsInvincible);
    runSeconds(0.2);
    EXPECT_FALSE(move->IsInvincible);
    EXPECT_EQ(move->InvincibleTimer, move->InvincibleTime);
}

TEST_F(RunControllerTest, LensBloodDripFadesOutOverItsDurationAndHoldsWhilePaused) {
    startPlaying();
    move->StartBloodDripping();
    EXPECT_TRUE(move->dripFadeOn);
    runSeconds(1.0);
    script_gameGUI::gamePaused = true;
    const float held = attr->dripFadeTimer;
    // This paused second must not count: the drip is still on after 1.9 unpaused seconds and gone
    // after 2.1.
    runSeconds(1.0);
    EXPECT_EQ(attr->dripFadeTimer, held);
    script_gameGUI::gamePaused = false;
    runSeconds(0.9);
    EXPECT_TRUE(move->dripFadeOn);
    runSeconds(0.2);
    EXPECT_FALSE(move->dripFadeOn);
}

TEST_F(RunControllerTest, AutoPlaySteersAwayFromTheNearestZombieAndFiresAtOneAhead) {
    startPlaying();
    auto* pool = engine::GameObject::find("zombiePool");
    auto* nodes = &pool->transform();
    // The enemies are placed in the pool's own coordinates, so the pool's z is taken off the
    // player's.
    const float z = move->transform().position().z - pool->transform().position().z;
    auto* right = nodes->child(0)->gameObject().getComponent<script_enemyAction>();
    right->Reset({1.0f, 0.0f, z + 10.0f});
    EXPECT_EQ(move->autoPlayer->GetAIDirection(), -1.0f);
    // This zombie is 1 unit to the side, too far out of line for a shot, while the later one at
    // 0.2 is fired at.
    EXPECT_FALSE(controls().Shooting());

    auto* ahead = nodes->child(1)->gameObject().getComponent<script_enemyAction>();
    ahead->Reset({-0.2f, 0.0f, z + 5.0f});
    // The earlier target keeps its bonus of 40 against the closer one.
    EXPECT_EQ(move->autoPlayer->GetAIDirection(), -1.0f);
    // Once the kept target is dead its bonus no longer counts, and the zombie on the left makes
    // the player steer right.
    right->is_alive = false;
    EXPECT_EQ(move->autoPlayer->GetAIDirection(), 1.0f);
    EXPECT_TRUE(controls().Shooting());
    ahead->Reset({-0.2f, 0.0f, z - 1.0f});  // passed: nothing left ahead
    EXPECT_EQ(move->autoPlayer->GetAIDirection(), 0.0f);

    // The whole pool moving back (as the floating origin moves it) takes what was ahead behind.
    ahead->Reset({-0.2f, 0.0f, z + 5.0f});
    EXPECT_EQ(move->autoPlayer->GetAIDirection(), 1.0f);
    // Takes the zombie from 5 units ahead to 5 behind without touching its local position, so the
    // choice has to use where it stands in the world now. Moving the pool back brings the old
    // answer again.
    pool->transform().setPosition(pool->transform().position() - engine::Vec3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(move->autoPlayer->GetAIDirection(), 0.0f);
    pool->transform().setPosition(pool->transform().position() + engine::Vec3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(move->autoPlayer->GetAIDirection(), 1.0f);
}

}  // namespace
}  // namespace hftest
