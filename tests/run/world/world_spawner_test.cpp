/*
 * Checks when, where and from which pool the world places zombies, trees and stumps, and which of
 * them carry the colliders. In most tests the controller is held still at a chosen distance, so
 * that the spawn rate is fixed and the camera moves only when the test moves the rig. The world
 * draws objects from shuffled sets used as rings: an object is placed ahead, joins a queue, leaves
 * it once the camera has passed, and can then be placed again. Other tests call the placing and
 * search methods directly, without waiting for the spawn timer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "WorldFixture.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/script_perkManager.h"
#include "run/input/TouchControls2.h"

namespace hftest {
namespace {

using World = script_worldEverything;
using PERK = script_perkManager::PERK;
using State = script_moveAction::GameState;
// The spawn interval that stands for no spawning at all, since the timer can never reach it.
constexpr float kInf = std::numeric_limits<float>::infinity();

class WorldSpawnerTest : public WorldFixture {
  protected:
    // The run controller holds still (intro state) at a run distance the test sets.
    void holdAt(float distance) {
        // In this state the controller does not advance, so the distance set here lasts over the
        // frames that follow.
        move->currentState = State::INTRO;
        move->distanceCount = distance;
    }
    // A started run whose spawns are only zombies; the controller stands at `distance`.
    void startStanding(std::vector<engine::Vec2> rates, float distance = 1.0f, Sizes sizes = {}) {
        build({{World::kGrass, 0}}, std::move(rates), 3000, 0, sizes);
        // The hold has to come after the start, because starting the run sets the controller's
        // state itself.
        startRun();
        holdAt(distance);
    }
    int placedOnField() const {
        int n = 0;
        for (engine::Transform* t : zombiePool->transform().children())
            n += t->gameObject().getComponent<script_enemyAction>()->onPlayField ? 1 : 0;
        return n;
    }
};

TEST_F(WorldSpawnerTest, TheSpawnIntervalFollowsTheRateTable) {
    // The steps of a case build on each other: a frame enters at most one further row of the
    // table, and the result depends on which row was reached before.
    struct Step {
        float distance;
        float interval;  // after the frame at that distance
    };
    struct Case {
        const char* what;
        std::vector<engine::Vec2> table;
        std::vector<Step> steps;
    };
    // A row is a distance and a rate, and the interval is 1 / rate. Entering a row applies its
    // rate as it stands; later frames blend towards the next row, one frame late. So the frame at
    // 500 still uses distance 1, a blend of 0.001, and the frame at 600 uses 500, which gives rate
    // 1.5. In the zero-row case the first frame at 150 enters the row with rate 0, and the second
    // blends halfway from 0 to 2, giving 1.
    const Case cases[] = {
        {"blended between rows",
         {{0, 1}, {1000, 2}},
         {{0, kInf},
          {1, 1.0f},
          {500, 1.0f / engine::math::lerp(1, 2, 0.001f)},
          {600, 1.0f / 1.5f},
          {1000.5f, 0.5f},
          {5000, 0.5f},
          {9000, 0.5f}}},
        {"a zero row starts from nothing",
         {{0, 1}, {100, 0}, {200, 2}},
         {{50, 1.0f}, {150, kInf}, {150, 1.0f}, {250, 0.5f}}},
        {"a last row of zero stops spawning", {{0, 2}, {100, 0}}, {{150, 0.5f}, {150, kInf}, {900, kInf}}},
        {"a negative rate spawns nothing", {{0, -3}}, {{10, kInf}, {20, kInf}}},
        {"no table", {}, {{10, kInf}, {5000, kInf}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        startStanding(c.table);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.distance);
            holdAt(s.distance);
            runFrames(1);
            EXPECT_FLOAT_EQ(world->spawnDensity, s.interval);
        }
        if (c.table.empty()) {
            EXPECT_EQ(world->placed, 0);
        }
    }
}

TEST_F(WorldSpawnerTest, SpawnsLandAheadOfTheCameraOnTheSteeredSideOfTheBand) {
    struct Case {
        const char* what;
        bool controls;
        float steering;
        float lo, hi;
    };
    // The band is 10 wide. Steering of 0.8 moves it fully to one side, 0.7 still leaves it
    // centred, and without touch controls it is centred as well.
    const Case cases[] = {
        {"hard right", true, 0.8f, 0.0f, 10.0f},
        {"hard left", true, -0.8f, -10.0f, 0.0f},
        {"gentle", true, 0.7f, -5.0f, 5.0f},
        {"no touch controls", false, 1.0f, -5.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.controls) {
            engine::GameObject& g = make("TouchControls");
            auto& controls = g.addComponent<TouchControls2>();
            controls.setEnabled(false);  // its own step would ramp the value back
            controls.steering = c.steering;
        }
        // A rate of 100 gives an interval of 0.01, shorter than a frame, so the timer does not
        // hold spawns back.
        startStanding({{0, 100}}, 1.0f, Sizes{.zombies = 40});
        // A camera away from the origin shows that both x and z of a spawn are relative to it.
        rig->transform().setPosition({3.0f, 0.0f, 20.0f});
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 120; ++i) {
            const int before = world->placed;
            runFrames(1);
            if (world->placed == before) continue;
            // The newest zombie is at the end of the queue, so it can be read only in a frame that
            // placed one.
            const engine::GameObject* z = world->zombiePipeline.at(world->zombiePipeline.size() - 1);
            const engine::Vec3 p = z->transform().position();
            EXPECT_EQ(p.z, 20.0f + world->spawnPosZ);
            EXPECT_NEAR(p.x - 3.0f, world->lastSpawn, 1e-5f);
            lo = std::min(lo, world->lastSpawn);
            hi = std::max(hi, world->lastSpawn);
        }
        // The camera stands still, so no zombie becomes free again and the 40 in the pool are the
        // most that can be placed.
        EXPECT_GE(world->placed, 39);
        EXPECT_GE(lo, c.lo);
        EXPECT_LE(hi, c.hi);
        // The extremes must come within 30 percent of each end: for a band of 0 to 10, below 3 and
        // above 7.
        EXPECT_LT(lo, c.lo + 0.3f * (c.hi - c.lo));  // spread over the range
        EXPECT_GT(hi, c.hi - 0.3f * (c.hi - c.lo));
    }
}

TEST_F(WorldSpawnerTest, SeparationAndTheClearLaneMoveTheSidewaysOffset) {
    struct Sep {
        float r, last, sep, out;
    };
    // An offset closer to the last one than the separation is pushed away from it by the full
    // separation: 2 after 1 becomes 4, and 0.5 after 1 becomes -1.5. A gap of exactly the
    // separation is left alone, and so is an offset equal to the last one.
    for (const Sep s : {Sep{2, 1, 2, 4}, Sep{0.5f, 1, 2, -1.5f}, Sep{1, 1, 2, 1}, Sep{3, 1, 2, 3},
                        Sep{-1, 1, 2, -1}, Sep{1.5f, 1, 0, 1.5f}}) {
        SCOPED_TRACE(testing::Message() << s.r << " after " << s.last);
        EXPECT_EQ(World::SeparateFromLast(s.r, s.last, s.sep), s.out);
    }
    struct Lane {
        float r, half, u, out;
    };
    // An offset inside the lane moves outwards by u on its own side: 0.3 becomes 4.3 and -0.3
    // becomes -4.3. Zero counts as the right side, and the edge at 1.5 is already outside.
    for (const Lane l : {Lane{0.3f, 1.5f, 4, 4.3f}, Lane{-0.3f, 1.5f, 4, -4.3f}, Lane{0, 1.5f, 4, 4},
                         Lane{-1.5f, 1.5f, 4, -1.5f}, Lane{1.5f, 1.5f, 4, 1.5f}, Lane{-2, 1.5f, 4, -2}}) {
        SCOPED_TRACE(l.r);
        EXPECT_EQ(World::ClearLane(l.r, l.half, l.u), l.out);
    }
}

TEST_F(WorldSpawnerTest, AHeadStartKeepsALaneClearUntilItIsOver) {
    // The perk has to be active before the run starts, because the lane width is expected right
    // after the start.
    root->perkManager->SetPerkActive(PERK::SKIP_AHEAD, true);
    const float headStart = PerkBoostManager::ValueOf(PERK::SKIP_AHEAD);
    // The run is held at distance 1, so the head start must be longer than that for the lane to be
    // in force.
    ASSERT_GT(headStart, 10.0f);
    startStanding({{0, 100}}, 1.0f, Sizes{.zombies = 40});
    EXPECT_EQ(world->minSpawnWidth, 1.5f);
    int spawns = 0;
    for (int i = 0; i < 200; ++i) {
        const int before = world->placed;
        runFrames(1);
        if (world->placed == before) continue;
        ++spawns;
        EXPECT_GE(std::fabs(world->lastSpawn), 1.5f);
        EXPECT_LE(std::fabs(world->lastSpawn), 10.0f);
    }
    EXPECT_GT(spawns, 30);
    EXPECT_FALSE(engine::Log::contains("Setting spawn width to 0 in run"));
    // The end of the head start is reached exactly, which must already be enough to open the lane.
    holdAt(headStart);
    rig->transform().setPosition({0.0f, 0.0f, 70.0f});  // past the placed zombies: the ring is free
    ASSERT_TRUE(runUntil([&] { return world->minSpawnWidth == 0.0f; }, 50));
    // The width is reset once, not again in each later frame.
    EXPECT_EQ(engine::Log::count("Setting spawn width to 0 in run"), 1u);
}

TEST_F(WorldSpawnerTest, ABlockedSpawnPointIsRetriedEachFrameButABusyPoolObjectSkipsTheSpawn) {
    startStanding({{0, 10}}, 1.0f, Sizes{.zombies = 2});
    // A grass window over the spawn point (camera z 0, spawn at 60).
    world->grassStopStart1 = 40;
    // The window from 40 to 80 contains the spawn point, so placing is refused for as long as it
    // stands.
    world->grassStopEnd1 = 80;
    runFrames(30);
    EXPECT_EQ(world->placed, 0);
    // The timer is not reset by a refusal: 30 frames of 0.02 add up to 0.6, far beyond the
    // interval of 0.1. That is why the spawn comes in the very next frame once the window is gone.
    EXPECT_NEAR(world->spawnTime, 30 * 0.02f, 1e-4f);  // still growing
    world->grassStopStart1 = world->grassStopEnd1 = 0;
    runFrames(1);
    EXPECT_EQ(world->placed, 1);
    EXPECT_EQ(world->spawnTime, 0.0f);

    // Both nodes are placed ahead; the ring's next one is still in front of the camera.
    ASSERT_TRUE(runUntil([&] { return world->placed == 2; }, 20));
    const int count = world->zombieCount;
    // Twenty frames are 0.4 seconds, time for about four attempts. Each one resets the timer
    // although nothing is placed, unlike at the blocked point above.
    for (int i = 0; i < 20; ++i) {
        runFrames(1);
        EXPECT_LE(world->spawnTime, world->spawnDensity + 0.001f);  // each attempt is used up
    }
    EXPECT_EQ(world->placed, 2);
    // The ring index stays where it is, so the same object is tried next time and none is passed
    // over.
    EXPECT_EQ(world->zombieCount, count);
    // Once the camera is 3 units past it, it is free again.
    rig->transform().setPosition({0.0f, 0.0f, 60.0f + 3.5f});
    ASSERT_TRUE(runUntil([&] { return world->placed == 3; }, 20));
}

TEST_F(WorldSpawnerTest, PoolSetsArePermutationsAndBarrelsEnterByModeAndBoost) {
    build();
    runFrames(1);
    for (int n : {0, 1, 2, 5, 30}) {
        SCOPED_TRACE(n);
        engine::GameObject& p = makePool("p" + std::to_string(n), n);
        std::set<const engine::GameObject*> children, drawn;
        for (engine::Transform* t : p.transform().children()) children.insert(&t->gameObject());
        bool shuffled = false;
        // One shuffle may happen to give the original order, so five rounds are drawn before the
        // order is judged.
        for (int round = 0; round < 5; ++round) {
            const auto set = world->GenerateSet(&p);
            ASSERT_EQ(set.size(), std::size_t(n));
            drawn.clear();
            for (std::size_t i = 0; i < set.size(); ++i) {
                drawn.insert(set[i].get());
                shuffled = shuffled || set[i].get() != &p.transform().child(i)->gameObject();
            }
            // Equal size and equal contents together mean that no child is missing or drawn twice.
            EXPECT_EQ(drawn, children);
        }
        // The last entry of the window is only taken when it is alone: two children keep their order.
        EXPECT_EQ(shuffled, n >= 3);
    }

    engine::GameObject& p = makePool("mixed", 5, true);
    auto actor = [&](int i) {
        return p.transform().child(std::size_t(i))->gameObject().getComponent<script_enemyAction>();
    };
    actor(3)->is_barrel = true;
    // The fifth child is a barrel and a bonus barrel at once, so it has to pass both rules to
    // enter a set.
    actor(4)->is_barrel = actor(4)->is_bonus_barrel = true;
    auto& boosts = make("PerkBoostManager").addComponent<PerkBoostManager>();
    struct Case {
        bool remove, boosted;
        int size;
        bool barrelOn, bonusOn;
    };
    // Removal outweighs the boost and leaves 3 of 5. Without removal the plain barrel enters, and
    // the bonus barrel only with the boost. The cases share one pool, so the later ones also show
    // that a barrel switched off before is switched on again.
    for (const Case c : {Case{true, true, 3, false, false}, Case{false, false, 4, true, false},
                         Case{false, true, 5, true, true}}) {
        SCOPED_TRACE(testing::Message() << "remove " << c.remove << " boosted " << c.boosted);
        // Starts from a fresh set of flags, so nothing is left from the case before.
        boosts.perksBoostedThisRun.emplace();
        (*boosts.perksBoostedThisRun)[std::size_t(PERK::BARRELS)] = c.boosted;
        const auto set = world->GenerateBarrelSet(&p, c.remove);
        EXPECT_EQ(set.size(), std::size_t(c.size));
        EXPECT_EQ(actor(3)->gameObject().activeSelf(), c.barrelOn);
        EXPECT_EQ(actor(4)->gameObject().activeSelf(), c.bonusOn);
        EXPECT_TRUE(actor(0)->gameObject().activeSelf());
    }
    EXPECT_TRUE(world->GenerateBarrelSet(nullptr, true).empty());
}

TEST_F(WorldSpawnerTest, TheDeathCollidersRideTheNearestZombiesAheadAndTheGlanceColliderTheNearestObject) {
    // With no rate table the world spawns nothing by itself, and the queues hold only what is
    // placed here.
    startStanding({}, 1.0f);
    for (float z : {10.0f, 20.0f, 30.0f, 40.0f}) world->SpawnZombie({0.0f, 0.0f, z});
    world->SpawnStump({1.0f, 0.0f, 15.0f});
    world->SpawnTree({-1.0f, 0.0f, 25.0f});
    runFrames(1);
    auto collider = [&](std::size_t i) { return world->GetDeathCollision(world->zombiePipeline.at(i)); };
    ASSERT_NE(collider(0), nullptr);
    ASSERT_NE(collider(1), nullptr);
    ASSERT_NE(collider(2), nullptr);
    // There are three colliders for four zombies, so the farthest goes without and none is left
    // over.
    EXPECT_EQ(collider(3), nullptr);
    EXPECT_EQ(world->GetUnattachedDeathCollision(), nullptr);
    EXPECT_EQ(collider(0)->transform().localPosition(), engine::Vec3(0.0f, 0.0f, -0.8f));
    // The stump at 15 is nearer than the tree at 25, so it gets the glance collider.
    engine::GameObject* stump = world->objectPipeline.at(0);
    EXPECT_EQ(world->glanceCollision->transform().parent(), &stump->transform());
    EXPECT_EQ(world->glanceCollision->transform().localPosition(), engine::Vec3(0.0f, 0.0f, -1.0f));

    // Past the first zombie and the stump: the collider goes to the farthest zombie, the glance
    // collider to the tree; the zombie behind leaves the queue.
    engine::GameObject* first = world->zombiePipeline.at(0);
    engine::GameObject* fourth = world->zombiePipeline.at(3);
    // At 16 the camera has passed the zombie at 10 and the stump at 15. The freed collider goes to
    // the zombie at 40, the only one ahead without one.
    rig->transform().setPosition({0.0f, 0.0f, 16.0f});
    runFrames(1);
    EXPECT_EQ(world->GetDeathCollision(first), nullptr);
    EXPECT_NE(world->GetDeathCollision(fourth), nullptr);
    EXPECT_EQ(world->zombiePipeline.size(), 3u);
    EXPECT_EQ(world->objectPipeline.size(), 1u);
    EXPECT_EQ(world->glanceCollision->transform().parent(), &world->objectPipeline.front()->transform());

    rig->transform().setPosition({0.0f, 0.0f, 45.0f});
    runFrames(1);
    EXPECT_TRUE(world->zombiePipeline.empty());
    EXPECT_TRUE(world->objectPipeline.empty());
    // With no object ahead the glance collider is detached and parked one unit below the origin,
    // so it does not stay on something already passed.
    EXPECT_EQ(world->glanceCollision->transform().parent(), nullptr);
    EXPECT_EQ(world->glanceCollision->transform().position(), engine::Vec3(0.0f, -1.0f, 0.0f));
    // Colliders left on passed zombies are behind the camera and harmless.
    for (auto& c : world->deathColliders) EXPECT_LT(c->transform().position().z, 45.0f);
}

TEST_F(WorldSpawnerTest, OnlyTheFirstElementOfASetOfSeveralIsTheFirstZombie) {
    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        SetUp();
        startStanding({}, 1.0f, Sizes{.zombies = n});
        std::vector<bool> firsts;
        // Two rounds of the ring, so that the first element is placed a second time.
        for (int i = 0; i < 2 * n; ++i) {
            // Read before the call, because spawning moves zombieCount on to the next element.
            engine::GameObject* g = world->zombieSet[std::size_t(world->zombieCount)].get();
            world->SpawnZombie({0.0f, 0.0f, 10.0f + float(i)});
            firsts.push_back(g->getComponent<script_enemyAction>()->IsFirstZombie());
        }
        std::vector<bool> expected(std::size_t(2 * n), false);
        // With a single element the flag is not given at all.
        if (n > 1) expected[0] = true;  // and not again when the ring comes round
        EXPECT_EQ(firsts, expected);
    }
}

TEST_F(WorldSpawnerTest, AnEmptySetSkipsItsSpawnsAndIsLoggedOnce) {
    // A rate of 50 makes an attempt due in about each frame, so 100 frames put the single log
    // entry to the test.
    startStanding({{0, 50}}, 1.0f, Sizes{.zombies = 0});
    runFrames(100);
    EXPECT_EQ(world->placed, 0);
    EXPECT_EQ(engine::Log::count("the zombie set is empty"), 1u);
    // A skipped spawn still uses up its attempt; otherwise the timer would have grown to about 2
    // seconds.
    EXPECT_LT(world->spawnTime, 0.05f);
    EXPECT_TRUE(world->objectPipeline.empty()) << "no stump stands in for a missing zombie";
}

TEST_F(WorldSpawnerTest, TreesTakeOverInTheForestUnlessLightningStopsThem) {
    for (bool lightning : {false, true}) {
        SCOPED_TRACE(lightning);
        SetUp();
        build({{World::kGrass, 0},
               {World::kGrass2Spruce1, 100},
               {World::kGrass2Spruce2, 200},
               {World::kSpruce, 300},
               {World::kSpruce2Grass, 900},
               {World::kGrass, 1000}},
              {{0, 10}}, 5000, 0, Sizes{.zombies = 12, .trees = 12, .staticTrees = 12, .side = 12});
        world->treeNumber = 11;  // every draw 0 .. 10 makes a tree
        startRun(25.0f);
        ASSERT_TRUE(runTo(400.0f));
        EXPECT_TRUE(world->treeOn);
        EXPECT_TRUE(world->includeStaticTrees);
        // Set only once the forest is reached, so both passes start from the same state with trees
        // switched on.
        world->ShouldStopSpawningTreesDuringLightning = lightning;
        std::set<const engine::GameObject*> sides;  // side trees placed from now on
        std::vector<engine::Vec3> was;
        // Local positions are compared because a world shift moves the pool and not its children,
        // so only a real placement shows up as a change.
        for (engine::Transform* t : staticTreePool->transform().children()) was.push_back(t->localPosition());
        const int zombiesBefore = world->placed;
        for (int i = 0; i < 200; ++i) {
            runFrames(1);
            for (std::size_t k = 0; k < was.size(); ++k)
                if (staticTreePool->transform().child(k)->localPosition() != was[k])
                    sides.insert(&staticTreePool->transform().child(k)->gameObject());
        }
        int treesAhead = 0;
        for (engine::Transform* t : treePool->transform().children())
            treesAhead += t->gameObject().activeSelf() && t->position().z > cameraZ() ? 1 : 0;
        // Under lightning zombies are spawned again in place of trees. Otherwise trees take the
        // spawns completely, and the zombie count does not move at all.
        if (lightning) {
            EXPECT_EQ(treesAhead, 0);
            EXPECT_GT(world->placed, zombiesBefore + 10);
            EXPECT_TRUE(sides.empty()) << "side spawns use the standing zombies";
        } else {
            EXPECT_GT(treesAhead, 3);
            EXPECT_EQ(world->placed, zombiesBefore);
            EXPECT_FALSE(sides.empty());
        }
    }
}

TEST_F(WorldSpawnerTest, TheDogAndTheWeaponsFindPooledObjectsWithinARadius) {
    startStanding({}, 1.0f, Sizes{.zombies = 3, .stumps = 1, .lightTrees = 1, .trees = 1});
    auto place = [](const std::vector<World::GameObjectRef>& set, std::size_t i, engine::Vec3 p) {
        set[i]->transform().setPosition(p);
        return set[i].get();
    };
    // Distances from the dog at z 10: near 1, tree about 1.4, light 2, stump 1, edge exactly 3 and
    // far 20.
    engine::GameObject* near = place(world->zombieSet, 0, {1, 0, 10});
    engine::GameObject* far = place(world->zombieSet, 1, {0, 0, 30});
    engine::GameObject* edge = place(world->zombieSet, 2, {0, 0, 13});  // exactly at the radius
    engine::GameObject* tree = place(world->treeSet, 0, {-1, 0, 11});
    engine::GameObject* light = place(world->lightTreeSet, 0, {0, 2, 10});
    engine::GameObject* stump = place(world->stumpSet, 0, {0, 0, 9});
    tree->setActive(false);  // inactive ones count for the dog
    const engine::Vec3 dog{0, 0, 10};
    // The radius itself is excluded, so edge is missing at 3.0. The list runs by set, with zombies
    // first, then trees, light trees and stumps, not by distance.
    EXPECT_EQ(world->GetListOfObjectsForDogCollision(dog, 3.0f),
              (std::vector<engine::GameObject*>{near, tree, light, stump}));
    EXPECT_EQ(world->CheckCollisionWithZombies(dog, 3.0f), near);
    // The search for zombies passes over dead ones, and the next candidate lies just outside until
    // the radius grows to 3.01.
    near->getComponent<script_enemyAction>()->is_alive = false;
    EXPECT_EQ(world->CheckCollisionWithZombies(dog, 3.0f), nullptr);
    EXPECT_EQ(world->CheckCollisionWithZombies(dog, 3.01f), edge);
    // A 3-4-5 triangle gives a distance of exactly 5, and its height is part of that distance.
    EXPECT_FALSE(World::IsWithinRange({0, 0, 0}, {3, 4, 0}, 5.0f));
    EXPECT_TRUE(World::IsWithinRange({0, 0, 0}, {3, 4, 0}, 5.001f));
    (void)far;
}

TEST_F(WorldSpawnerTest, TreesLeftBehindTheOriginAreSwitchedOffAfterAShift) {
    startStanding({}, 1.0f, Sizes{.stumps = 2, .lightTrees = 2, .trees = 2, .staticTrees = 2});
    for (engine::GameObject* pool : {treePool, lightTreePool, staticTreePool, stumpPool}) {
        pool->transform().setPosition({0.0f, 0.0f, -100.0f});  // as after one shift
        // With the pool at -100 these two children are at z -1 and 1, one just behind the origin
        // and one just ahead.
        pool->transform().child(0)->setLocalPosition({0.0f, 0.0f, 99.0f});
        pool->transform().child(1)->setLocalPosition({0.0f, 0.0f, 101.0f});
        for (engine::Transform* t : pool->transform().children()) t->gameObject().setActive(true);
    }
    // Raised by hand in place of a real shift, so only the listeners' reaction is tested.
    move->OnGrassMoved.invoke();
    for (engine::GameObject* pool : {treePool, lightTreePool, staticTreePool}) {
        EXPECT_FALSE(pool->transform().child(0)->gameObject().activeSelf());
        EXPECT_TRUE(pool->transform().child(1)->gameObject().activeSelf());
    }
    EXPECT_TRUE(stumpPool->transform().child(0)->gameObject().activeSelf()) << "stumps are only moved";
}

}  // namespace
}  // namespace hftest
