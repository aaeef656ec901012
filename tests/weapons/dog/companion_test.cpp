// The dog in a run: when it attacks or dodges, how a kill is counted, lunges (also across a
// floating-origin shift), a grave dog's round trip, the head start, fences and blood.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Physics.h"
#include "run/PlayerDeath.h"
#include "run/RunFixture.h"
#include "run/world/script_enemyAction.h"
#include "weapons/BloodShotManager.h"
#include "weapons/EnemyHitter.h"
#include "weapons/dog/CompanionManager.h"

namespace hftest {
namespace {

using engine::Vec3;
using PERK = script_perkManager::PERK;
using State = script_companion::COMPANION_STATE;

// Drives the perk dog through a real run: a test calls start(), places the dog with poseDog and
// the zombies with Reset, then either calls a dog method directly or steps frames. Results are
// read from the dog's flags, the clip that is playing, positions and the kill counters. start()
// has to come first, because dog, anim, zombies and barrel are empty until it fills them. A failed
// ASSERT only leaves the helper it stands in, so tests wrap start() in ASSERT_NO_FATAL_FAILURE to
// stop there too.
class CompanionTest : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        makeReturningPlayer();
    }

    // A run with the perk dog; nothing is placed unless a test places it.
    void start(bool headStart = false) {
        loadRunScene();
        // The perks are switched on before StartRun, so the run starts with the dog and, if asked
        // for, the head start already active.
        perks().SetPerkActive(PERK::DOG, true);
        perks().SetPerkActive(PERK::SKIP_AHEAD, headStart);
        perks().perksFree = true;  // the wallet is empty
        ASSERT_TRUE(RunStarter::StartRun());
        ASSERT_EQ(move->currentState, script_moveAction::GameState::GAME);
        world->isSpawning = false;
        dogs = CompanionManager::Instance();
        dog = dogs->Companion();
        ASSERT_NE(dog, nullptr);
        anim = dog->DogAnimation();
        ASSERT_NE(anim, nullptr);
        // Tests address zombies by index up to zombies[3], which is why at least four are required
        // below.
        for (const auto& g : world->zombieSet) zombies.push_back(g->getComponent<script_enemyAction>());
        ASSERT_GE(zombies.size(), 4u);
        // The barrel is looked up among all pool children, not in zombieSet. Tests that want the
        // dog to consider it add it to that set themselves. If the pool holds several barrels, the
        // last one is kept.
        for (engine::Transform* t : world->zombiePool->transform().children())
            if (auto* e = t->gameObject().getComponent<script_enemyAction>(); e->is_barrel) barrel = e;
        ASSERT_NE(barrel, nullptr);
    }

    Vec3 player() const { return move->transform().position(); }

    // The dog at p in this moment's player frame, sprinting, with nothing pending; it may attack
    // unless the cooldown runs or it is not back at its wander point.
    enum class Gate { Ready, Cooldown, NotReturned };
    // Both gates are plain state: the cooldown timer counts as run out at AttackCooldownTime and
    // as just started at 0, and is_returned_to_player is the other half. Every other field is put
    // back to rest, so one table case cannot influence the next.
    void poseDog(const Vec3& p, Gate gate = Gate::Ready) {
        // Pending routines and delayed calls go first. A bite or lunge left from the previous case
        // would otherwise go on after the dog has been placed again.
        dog->stopAllRoutines();
        dog->cancelInvoke();
        dog->transform().setPosition(p);
        // The dog's frame lies 9 ahead of the player. Lunge targets are stored relative to this
        // offset, so it must match the player's position at the moment of posing.
        dog->player_offset = {0.0f, 0.25f, player().z + 9.0f};
        dog->is_fallingback = false;
        dog->fallback_timer = 0.0f;
        dog->wait_time_after_return = 0.0f;
        dog->is_returned_to_player = gate != Gate::NotReturned;
        dog->AttackCooldownTimer = gate == Gate::Cooldown ? 0.0f : dog->AttackCooldownTime;
        // Without the stop, a dodge or attack clip from an earlier case could still count as
        // playing and satisfy the wrong expectation.
        anim->stop();
        anim->play("dog_sprint01");
    }
    Vec3 dogAt() const { return dog->transform().position(); }

    CompanionManager* dogs = nullptr;
    script_companion* dog = nullptr;
    engine::Animation* anim = nullptr;
    std::vector<script_enemyAction*> zombies;
    script_enemyAction* barrel = nullptr;
};

// Each case puts one zombie at an offset from the dog and asks for a single decision. No frames
// run inside the loop, so no bite lands and the same zombie serves every case.
TEST_F(CompanionTest, ReachAndGatesDecideBetweenAttackDodgeAndNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(dog->AttackDistance, 6.0f);  // candidates within 9.5, lunges beyond 4.5 ahead
    enum Outcome { None, Attack, DodgeLeft, DodgeRight };
    struct Case {
        Gate gate;
        float dx, dz;
        Outcome expected;
    } cases[] = {
        {Gate::Ready, 0.0f, 3.0f, None},  // too close to lunge, and a dog that may attack does not dodge
        {Gate::Ready, 0.0f, 4.5f, None},
        {Gate::Ready, 0.0f, 4.6f, Attack},
        {Gate::Ready, 0.0f, 5.0f, Attack},
        {Gate::Ready, 0.0f, 9.4f, Attack},
        {Gate::Ready, 0.0f, 9.5f, None},  // not near enough to be a candidate
        {Gate::Ready, 0.74f, 6.0f, Attack},
        {Gate::Ready, -0.74f, 6.0f, Attack},
        {Gate::Ready, 0.75f, 6.0f, None},
        {Gate::Ready, 0.0f, -3.0f, None},
        {Gate::Cooldown, 0.0f, 3.0f, DodgeRight},
        {Gate::Cooldown, 0.5f, 3.0f, DodgeLeft},  // something on the right: swerve left
        {Gate::Cooldown, -0.5f, 5.0f, DodgeRight},
        {Gate::Cooldown, 0.75f, 3.0f, None},
        {Gate::Cooldown, 0.0f, 0.0f, None},
        {Gate::Cooldown, 0.0f, -1.0f, None},
        {Gate::NotReturned, 0.3f, 5.0f, DodgeLeft},
    };
    const Vec3 d{2.0f, 0.0f, 40.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.gate) << " " << c.dx << "," << c.dz);
        poseDog(d, c.gate);
        script_enemyAction& z = *zombies[0];
        z.Reset(d + Vec3(c.dx, 0.0f, c.dz));
        dog->CheckForNearbyObjects();
        // The three checks together cover all four outcomes: for None, no lunge may start and
        // neither dodge clip may play.
        EXPECT_EQ(dog->is_fallingback, c.expected == Attack);
        EXPECT_EQ(anim->isPlaying("dog_dodge_left01"), c.expected == DodgeLeft);
        EXPECT_EQ(anim->isPlaying("dog_dodge_right01"), c.expected == DodgeRight);
        if (c.expected == Attack) {
            // The target is the zombie's position, moved into the player frame, plus 4 along the
            // run. With the zombie at z 45 and the player at z P, the offset is P + 9, so the
            // stored z is 45 - (P + 9) + 4 = 40 - P.
            EXPECT_EQ(dog->attack_target_position,
                      z.transform().position() - dog->player_offset + Vec3(0, 0, 4));
            // An attack closes both gates at once: the cooldown starts again from 0 and the dog no
            // longer counts as returned.
            EXPECT_EQ(dog->AttackCooldownTimer, 0.0f);
            EXPECT_FALSE(dog->is_returned_to_player);
            EXPECT_TRUE(anim->isPlaying("dog_attack01"));
        }
    }
}

// The dog is posed ready to attack and the object stands 6 ahead, where a living zombie would be
// lunged at. A dodge can therefore only come from what the object is, not from a closed gate.
TEST_F(CompanionTest, BarrelsTreesAndTheDeadAreOnlyDodged) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Vec3 d{2.0f, 0.0f, 40.0f};
    // With the barrel in zombieSet the dog meets it among the zombies and has to tell it apart
    // itself.
    world->zombieSet.emplace_back(&barrel->gameObject());  // a massacre with the barrel perk
    struct Case {
        const char* what;
        float dx;  // the side decides the swerve
    } cases[] = {{"barrel", 0.2f}, {"tree", -0.2f}, {"dead zombie", 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        poseDog(d);
        // Everything else is moved 90 units behind the dog, so the object under test is the only
        // one in reach.
        for (script_enemyAction* z : zombies) z->transform().setPosition({0.0f, 0.0f, -50.0f});
        barrel->transform().setPosition({0.0f, 0.0f, -50.0f});
        const Vec3 at = d + Vec3(c.dx, 0.0f, 6.0f);
        const std::string what = c.what;
        if (what == "barrel") {
            barrel->Reset(at);
        } else if (what == "tree") {
            ASSERT_FALSE(world->treeSet.empty());
            world->treeSet[0]->transform().setPosition(at);
        } else {
            // Reset comes before the flag, because it starts a new life and would undo a death set
            // earlier.
            zombies[0]->Reset(at);
            zombies[0]->is_alive = false;
        }
        dog->CheckForNearbyObjects();
        EXPECT_FALSE(dog->is_fallingback);
        EXPECT_TRUE(anim->isPlaying(c.dx > 0 ? "dog_dodge_left01" : "dog_dodge_right01"));
        // The tree is taken out of the way again, or the next case would find two objects ahead of
        // the dog.
        if (what == "tree") world->treeSet[0]->transform().setPosition({0.0f, -20.0f, -50.0f});
    }
}

// Counting and dying are separate steps: the counters rise by the first frame after the attack,
// the zombie falls only when the delayed bite lands. The delayed bite belongs to the life that was
// attacked, so a zombie recycled in between survives although its kill was counted.
TEST_F(CompanionTest, TheKillCountsAtTheAttackAndTheZombieDiesShortlyAfterUnlessPlacedAgain) {
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        bool placedAgain;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placedAgain ? "placed again" : "same life");
        const Vec3 d = player() + Vec3(2.0f, 0.0f, 9.0f);
        poseDog(d);
        script_enemyAction& z = *zombies[0];
        z.Reset(d + Vec3(0.0f, 0.0f, 6.0f));
        // The counters run on through both cases, so each case compares with the values read just
        // before its own attack.
        const int dogKills = stats->CurrentNumDogKills, kills = stats->currentKills;
        dog->CheckForNearbyObjects();
        ASSERT_TRUE(dog->is_fallingback);
        if (c.placedAgain) z.Reset(d + Vec3(0.0f, 0.0f, 30.0f));  // recycled before the bite lands
        runFrames(1);
        EXPECT_EQ(stats->CurrentNumDogKills, dogKills + 1);
        EXPECT_EQ(stats->currentKills, kills + 1);
        EXPECT_TRUE(z.is_alive) << "the bite lands 0.08 s after the attack";
        // One frame falls short of the 0.08 s delay and six frames exceed it, so the two checks
        // lie on either side of the bite.
        runFrames(5);
        EXPECT_EQ(z.is_alive, c.placedAgain) << "a new life is never bitten";
    }
}

// Two kills from different sources are reported before the same frame is processed. The total must
// rise by 2 and the dog's own count by 1, so neither report may replace the other.
TEST_F(CompanionTest, AWeaponKillAndADogKillInOneFrameBothCount) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Vec3 d = player() + Vec3(2.0f, 0.0f, 9.0f);
    poseDog(d);
    zombies[0]->Reset(d + Vec3(0.0f, 0.0f, 6.0f));
    // At 20 ahead of the dog this zombie is beyond the 9.5 reach, so only the weapon can kill it.
    zombies[1]->Reset(d + Vec3(-6.0f, 0.0f, 20.0f));
    const int dogKills = stats->CurrentNumDogKills, kills = stats->currentKills;
    EnemyHitter weapon;
    weapon.damgeValue = 5.0f;
    weapon.AttackZombie(*zombies[1]);
    dog->CheckForNearbyObjects();
    runFrames(1);
    EXPECT_EQ(stats->currentKills, kills + 2);
    EXPECT_EQ(stats->CurrentNumDogKills, dogKills + 1);
}

// The second case starts the player at 97. Running about 10 units a second for 0.7 s takes it past
// 100, which makes the world shift once in the middle of the lunge; from 20 no shift happens.
TEST_F(CompanionTest, DuringALungeTheDogStaysInTheWorldAlsoAcrossAFloatingOriginShift) {
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        float playerZ;
        int shifts;
    } cases[] = {{20.0f, 0}, {97.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerZ);
        const Vec3 p = player();
        move->transform().setPosition({p.x, p.y, c.playerZ});
        // The shift counter keeps its value between cases, so only the difference is compared.
        const int shifts = world->camResetCount;
        const Vec3 d{4.0f, 0.0f, c.playerZ + 9.0f};
        poseDog(d);
        script_enemyAction& z = *zombies[0];
        z.Reset(d + Vec3(0.0f, 0.0f, 6.0f));
        dog->CheckForNearbyObjects();
        ASSERT_TRUE(dog->is_fallingback);
        runSeconds(0.7);  // the flight takes 1 / 1.8 s; the maul goes on
        ASSERT_TRUE(dog->is_fallingback);
        EXPECT_EQ(world->camResetCount - shifts, c.shifts);
        // Four beyond the zombie wherever the player has run to (and whatever the world moved).
        const Vec3 zp = z.transform().position();
        // Dog and zombie are compared with each other, not with fixed coordinates, so the check
        // holds on both sides of a shift. The 4 is the same distance that is added to the lunge
        // target.
        EXPECT_NEAR(dogAt().z, zp.z + 4.0f, 1e-3f);
        EXPECT_NEAR(dogAt().x, zp.x, 1e-4f);
        // The zombie starts 9 + 6 = 15 ahead of the player. After 0.7 s at 10 units a second 8
        // would be left, and the gap must be smaller still.
        EXPECT_LT(zp.z - player().z, 15.0f - 0.7f * 10.0f) << "the player ran on";
    }
}

TEST_F(CompanionTest, ALungeEndingBehindThePlayerBringsTheDogInFromJustBehindOnOneSide) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The dog lands 9 + 6 + 4 = 19 ahead of where the player started. At 10 units a second the
    // player covers 25 in 2.5 s, so the player is past the dog when the lunge ends.
    dog->fallback_MAX = 2.5f;  // long enough for the player to pass
    const Vec3 d = player() + Vec3(2.0f, 0.0f, 9.0f);
    poseDog(d);
    zombies[0]->Reset(d + Vec3(0.0f, 0.0f, 6.0f));
    dog->CheckForNearbyObjects();
    ASSERT_TRUE(dog->is_fallingback);
    ASSERT_TRUE(runUntil([&] { return !dog->is_fallingback; }, 400));
    const Vec3 p = player();
    EXPECT_GT(p.z, zombies[0]->transform().position().z + 4.0f);
    const Vec3 from = dog->previous_movement_position;
    // Either side is accepted, but the distance must be exactly 3.5 from the player's current x.
    EXPECT_TRUE(from.x == p.x - 3.5f || from.x == p.x + 3.5f) << from.x;
    EXPECT_EQ(from.y, 0.0f);
    EXPECT_EQ(from.z, -10.0f);
    // The return starts at z -10 in the player frame, which itself lies 9 ahead of the player: p.z
    // + 9 - 10 = p.z - 1. The tolerance leaves room for the movement of one frame.
    EXPECT_NEAR(dogAt().z, p.z - 1.0f, 0.1f);
}

TEST_F(CompanionTest, AGraveDogLeavesAfterItsBitesAndWaitsAgainWhileThePerkDogStays) {
    // The profile entry has to be there before the run starts, because the grave dog expected
    // below is set up by then.
    PlayerProfile::SetIntUnsafe("DOG_PACK_DOBERMAN", 1);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(dogs->GraveDogs.size(), 1u);
    script_companion& graveDog = *dogs->GraveDogs[0]->getComponent<script_companion>();
    engine::GameObject& grave = engine::GameObject::create("grave");
    graveDog.SetDogHaltOnGrave(grave);
    graveDog.SpawnFromCrate();
    EXPECT_EQ(graveDog.DogState, State::ALIVE);
    EXPECT_TRUE(graveDog.IsDogAlive);
    runFrames(5);
    EXPECT_GT(graveDog.transform().position().z, player().z) << "it runs ahead with the player";

    ASSERT_EQ(graveDog.numAttackJumps, 5);
    // Both dogs maul in step, so the limit of five bites is seen to apply to the grave dog alone.
    // Bites 1 to 4 leave it ALIVE, the fifth sends it away and sets its counter back to 0.
    for (int bite = 1; bite <= 5; ++bite) {
        graveDog.DogMaul();
        dog->DogMaul();
        EXPECT_EQ(graveDog.DogState, bite < 5 ? State::ALIVE : State::GOING_OFF_SCREEN) << bite;
        EXPECT_EQ(dog->DogState, State::BEHIND_PLAYER_ON_HALT);
        EXPECT_TRUE(dog->IsDogAlive);
    }
    EXPECT_EQ(graveDog.attackJumpCounter, 0);
    for (int more = 0; more < 10; ++more) dog->DogMaul();
    EXPECT_TRUE(dog->IsDogAlive) << "the player's own dog never leaves";
    // The one grave dog is still leaving and not yet parked, so no new grave may be offered.
    EXPECT_FALSE(dogs->CanSpawnDogGrave());

    const Vec3 left = graveDog.transform().position();
    // Once it is leaving, the dog no longer moves along with the player, so a frame must not
    // change its position at all.
    runFrames(1);
    EXPECT_EQ(graveDog.transform().position(), left) << "it stays where it finished";
    // Only when the player has run past does the dog go back to its parking place, and from then
    // on GetFreeCompanion hands it out again.
    ASSERT_TRUE(runUntil([&] { return graveDog.DogState == State::BEHIND_PLAYER_ON_HALT; }, 200));
    EXPECT_GT(player().z, left.z);
    EXPECT_EQ(graveDog.transform().position(), script_companion::kParkedPosition);
    EXPECT_FALSE(graveDog.IsDogAlive);
    EXPECT_EQ(dogs->GetFreeCompanion(), &graveDog.gameObject());
}

TEST_F(CompanionTest, WhileAHeadStartRunsTheDogStaysWhereItIs) {
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_TRUE(move->GetIsPerkRunAheadActive());
    const Vec3 at = dogAt();
    runFrames(10);
    EXPECT_EQ(dogAt(), at);
    EXPECT_GT(player().z, 20.0f);
    // The way back in is already prepared while the dog stands still: 3.5 to one side and z -10,
    // the same entry point as after a lunge that ends behind the player.
    EXPECT_EQ(std::fabs(dog->previous_movement_position.x - player().x), 3.5f);
    EXPECT_EQ(dog->previous_movement_position.z, -10.0f);
}

// The table calls the trigger handler directly, which tests the decision alone; the last part lets
// the dog run into a fence, which also tests that the trigger pass reaches the handler.
TEST_F(CompanionTest, FencesAreJumpedUnlessTheDogIsBusy) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Both colliders are built the same way and differ only in the object's name, so the name
    // decides whether the dog jumps.
    auto collider = [](const char* name) -> engine::Collider& {
        auto& box = engine::GameObject::create(name).addComponent<engine::BoxCollider>();
        box.isTrigger = true;
        return box;
    };
    engine::Collider& fence = collider("fence");
    engine::Collider& glance = collider("glance");
    struct Case {
        const char* playing;
        engine::Collider* other;
        bool jumps;
    } cases[] = {{"dog_sprint01", &fence, true},       {"dog_attack01", &fence, false},
                 {"dog_maul01", &fence, false},        {"dog_dodge_left01", &fence, false},
                 {"dog_dodge_right01", &fence, false}, {"dog_sprint01", &glance, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playing);
        anim->stop();
        anim->play(c.playing);
        dog->onTriggerEnter(*c.other);
        EXPECT_EQ(anim->isPlaying("dog_jump01"), c.jumps);
    }

    // Through the trigger pass: the dog runs into a fence across the field.
    anim->stop();
    engine::GameObject& across = engine::GameObject::create("fence");
    auto& box = across.addComponent<engine::BoxCollider>();
    box.isTrigger = true;
    // At 80 wide the fence crosses the field, so the dog meets it whatever its x is.
    box.size = {80.0f, 1.0f, 0.6f};
    across.transform().setPosition({0.0f, 0.0f, dogAt().z + 12.0f});
    EXPECT_TRUE(runUntil([&] { return anim->isPlaying("dog_jump01"); }, 100));
}

TEST_F(CompanionTest, TheBloodGoesOnAFreeSplatAheadOfTheDogAndNowhereWhenAllAreInUse) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NE(dog->attack_effect, nullptr);
    std::vector<script_bloodShot*> shots;
    for (engine::Transform* t : dog->attack_effect->transform().children())
        shots.push_back(t->gameObject().getComponent<script_bloodShot>());
    ASSERT_GE(shots.size(), 2u);
    // All splats are marked in use and then the second one is freed, so a choice that always takes
    // the first child would fail.
    for (script_bloodShot* s : shots) s->onPlayfield = true;
    script_bloodShot& free = *shots[1];
    free.onPlayfield = false;
    dog->transform().setPosition({1.0f, 2.0f, 30.0f});
    dog->createBloodEffect();
    EXPECT_TRUE(free.onPlayfield);
    // From the dog at 1, 2, 30 the splat goes to 1, -1, 36.5: the same x, 3 lower and 6.5 ahead.
    EXPECT_EQ(free.transform().position(), Vec3(1.0f, -1.0f, 36.5f));
    EXPECT_EQ(free.impactScale, 5.0f);
    EXPECT_EQ(free.dogOffsetY, 0.5f);

    // The splat is moved to the origin while it still counts as in use, so a second placement
    // would show as a changed position.
    free.transform().setPosition({0.0f, 0.0f, 0.0f});
    dog->createBloodEffect();  // every splat in use
    EXPECT_EQ(free.transform().position(), Vec3(0.0f));
}

// The bites are three: the zombie straight ahead, the one 1.4 to the side and the barrel. One
// attack raises attackJumpCounter by one, however many it bites.
TEST_F(CompanionTest, ASecondaryAttackBitesEveryLivingEnemyInTheWideBoxAtOnce) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Vec3 d = player() + Vec3(0.0f, 0.0f, 9.0f);
    poseDog(d);
    world->zombieSet.emplace_back(&barrel->gameObject());
    zombies[0]->Reset(d + Vec3(0.0f, 0.0f, 6.0f));
    zombies[1]->Reset(d + Vec3(1.4f, 0.0f, 10.0f));  // outside the narrow box, inside the wide one
    zombies[2]->Reset(d + Vec3(0.0f, 0.0f, 4.0f));   // too close
    zombies[3]->Reset(d + Vec3(1.6f, 0.0f, 8.0f));   // outside the wide box
    barrel->Reset(d + Vec3(-1.0f, 0.0f, 12.0f));     // barrels too
    const int bites = dog->attackJumpCounter, dogKills = stats->CurrentNumDogKills;
    dog->SecondaryAttack();
    EXPECT_EQ(dog->attackJumpCounter, bites + 1);
    EXPECT_TRUE(dog->is_fallingback);
    runFrames(1);
    EXPECT_EQ(stats->CurrentNumDogKills, dogKills + 3);
}

TEST_F(CompanionTest, ThePerkDogBarksAtTheStartMaulsWithSoundAndWhinesAtTheDeath) {
    ASSERT_NO_FATAL_FAILURE(start());
    engine::AudioListener& ears = engine::AudioListener::current();
    EXPECT_GT(ears.count("dogBark"), 0u) << "the dog perk is on";
    const Vec3 d = player() + Vec3(2.0f, 0.0f, 9.0f);
    poseDog(d);
    zombies[0]->Reset(d + Vec3(0.0f, 0.0f, 6.0f));
    dog->CheckForNearbyObjects();
    EXPECT_EQ(ears.count("dogAttack"), 1u);
    // The maul is counted after the lunge has ended, so exactly one maul sound belongs to one
    // whole lunge.
    ASSERT_TRUE(runUntil([&] { return !dog->is_fallingback; }, 200));
    EXPECT_EQ(ears.count("dogMaul"), 1u);
    move->deathScript->playerDeath();
    EXPECT_EQ(ears.count("dogWhine"), 1u);
}

}  // namespace
}  // namespace hftest
