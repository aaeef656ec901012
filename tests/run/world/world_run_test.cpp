/*
 * Runs the whole world step over distance and checks what has to hold throughout a run. As the
 * player passes 100 units the world moves back by 100, which keeps positions small while
 * distanceCount goes on growing. One test looks at a single shift, one counts heap allocations
 * over several zone loops, and one runs twenty kilometres and checks the positions after each
 * frame. For the allocation test two probe components bracket the world in execution order and
 * share the counters below.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "../RunFixture.h"
#include "WorldFixture.h"
#include "progression/perks/script_perkManager.h"
#include "run/world/WorldContent.h"
#include "run/world/script_enemyAction.h"

// Heap allocations made by this test program, for the allocation test below.
#include "tests/support/AllocationCounter.h"

namespace hftest {
namespace {

using World = script_worldEverything;
using State = script_moveAction::GameState;

// Probes on both sides of the world's frame hooks: the world runs at execution order 10, the
// probes at 9 and 11, so what is counted between them is the world's own work.
std::size_t g_insideWorld = 0;
// Counter reading taken just before the world's hook. It is taken afresh for update and
// lateUpdate, so allocations by other components between the two are not charged to the world.
std::size_t g_mark = 0;
int g_probedFrames = 0;
class ProbeBefore : public engine::Behaviour {
    HF_BEHAVIOUR(ProbeBefore, engine::Behaviour)
    void update() override { g_mark = hftest::g_heapAllocations.load(); }
    void lateUpdate() override { g_mark = hftest::g_heapAllocations.load(); }
};
// Adds up what was allocated since ProbeBefore's reading. Frames are counted in update only, so
// that one frame does not count twice.
class ProbeAfter : public engine::Behaviour {
    HF_BEHAVIOUR(ProbeAfter, engine::Behaviour)
    void update() override {
        g_insideWorld += hftest::g_heapAllocations.load() - g_mark;
        ++g_probedFrames;
    }
    void lateUpdate() override { g_insideWorld += hftest::g_heapAllocations.load() - g_mark; }
};

class WorldRunTest : public WorldFixture {
  protected:
    void TearDown() override {
        Hollowfield::deviceFast = true;
        WorldFixture::TearDown();
    }
};

constexpr int G = World::kGrass, G2C = World::kGrass2Corn, C = World::kCorn, C2G = World::kCorn2Grass,
              G2S1 = World::kGrass2Spruce1, G2S2 = World::kGrass2Spruce2, S = World::kSpruce,
              S2G = World::kSpruce2Grass;
// Zone kind and the distance at which it starts, in ascending order. Grass at 2700 matches grass
// at 800, where the loop below resumes.
const std::vector<std::pair<int, int>> kEverything{
    {G, 0},    {G2C, 300},  {C, 400},  {C2G, 700},  {G, 800},  {G2S1, 1200}, {G2S2, 1300},
    {S, 1400}, {S2G, 1900}, {G, 2000}, {G2C, 2300}, {C, 2400}, {C2G, 2600},  {G, 2700}};

TEST_F(WorldRunTest, CrossingOneHundredShiftsTheWorldBackOnceInThatFrame) {
    build();
    startRun(0.0f);
    const engine::Vec3 node = zombiePool->transform().position();
    // 100.5 is half a unit past the threshold: the rig must come back to 0.5, keeping the excess,
    // while distanceCount stays at 100.5.
    rig->transform().setPosition({2.0f, 0.0f, 100.5f});
    runFrames(1);
    EXPECT_EQ(rig->transform().position(), engine::Vec3(2.0f, 0.0f, 0.5f));
    EXPECT_EQ(world->camResetCount, 1);
    EXPECT_EQ(move->resetTick, 1);
    EXPECT_EQ(move->distanceCount, 100.5f);
    EXPECT_EQ(zombiePool->transform().position(), node - engine::Vec3(0.0f, 0.0f, 100.0f));
    EXPECT_EQ(world->camSyncables[World::kLowGrassSlot], nullptr);  // the empty slot is skipped
    // A second frame shows that the shift is not repeated once the rig is back at 0.5.
    runFrames(1);
    EXPECT_EQ(world->camResetCount, 1);
    EXPECT_EQ(move->distanceCount, 100.5f);
}

TEST_F(WorldRunTest, TheWorldStepAllocatesNothingAfterInit) {
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "high-detail grass" : "low-detail grass");
        SetUp();
        Hollowfield::deviceFast = fast;
        hf::run::world::registerWorldContent(eng());
        // The order is set before any probe exists; with other numbers the difference would take
        // in work that is not the world's.
        eng().setExecutionOrder(ProbeBefore::TypeName, 9);
        eng().setExecutionOrder(ProbeAfter::TypeName, 11);
        build(
            kEverything, {{0, 2}, {1000, 6}}, 2700, 800,
            WorldSizes{.zombies = 24, .stumps = 8, .lightTrees = 8, .trees = 8, .staticTrees = 8, .side = 8});
        world->stumpNumber = 6;
        world->lightTreeNumber = 6;
        world->treeNumber = 8;
        world->spawnSeparation = 1.5f;
        world->dayGrassResource = "World/lowGrassDay";
        world->dayGroundResource = "World/lowGroundDay";
        make("probes").addComponent<ProbeBefore>().gameObject().addComponent<ProbeAfter>();
        startRun(60.0f);
        ASSERT_EQ(world->HighResGrass, fast);
        if (!fast) {
            ASSERT_TRUE(world->camGrass);
            EXPECT_EQ(world->camGrassEach.size(), 32u);
        }
        // A few frames to settle before the counters are cleared, so that work at the start of the
        // run is not counted.
        runFrames(5);
        g_insideWorld = 0;
        g_probedFrames = 0;
        const int placedBefore = world->placed;
        // The first loop comes at 2700 and goes back to 800, so each further one is 1900 long and
        // the second comes at 4600, before the end at 5000.
        ASSERT_TRUE(runTo(5000.0f));  // past zones of every kind, roads, corn rows and two loops
        EXPECT_GE(world->loopedEnv, 2);
        // These two lower bounds keep the zero below from passing just because nothing was spawned
        // or probed.
        EXPECT_GT(world->placed, placedBefore + 200);
        EXPECT_GT(g_probedFrames, 4000);
        EXPECT_EQ(g_insideWorld, 0u);
        // The counter does see allocations.
        const std::size_t before = hftest::g_heapAllocations.load();
        // A direct call of the operator is used because a compiler may leave out the allocation of
        // a plain new expression.
        void* probe = ::operator new(16);
        ::operator delete(probe);
        EXPECT_EQ(hftest::g_heapAllocations.load(), before + 1);
    }
}

class WorldLongRunTest : public RunFixture {};

TEST_F(WorldLongRunTest, ATwentyKilometreRunKeepsThePlayerAndWhatLiesAheadNearTheOrigin) {
    makeReturningPlayer();
    loadRunScene();
    perks().startingDistanceBonus = 1e6f;  // a head start the whole way: 6.8 units a frame
    perks().SetPerkActive(script_perkManager::PERK::SKIP_AHEAD, true);
    perks().perksFree = true;
    ASSERT_TRUE(RunStarter::StartRun());
    // Nobody steers, so a collision would otherwise end the run early.
    attr->deathOn = false;
    engine::GameObject* pool = engine::GameObject::find("zombiePool");
    float last = move->distanceCount;
    int frames = 0, checkedAhead = 0;
    // At 6.8 units a frame the distance takes about 2950 frames; the cap only stops a run that no
    // longer advances.
    while (move->distanceCount < 20000.0f && frames < 10000) {
        runFrames(1);
        ++frames;
        const float P = move->transform().position().z;
        ASSERT_GE(P, 0.0f);
        // The shift comes at 100, and one frame adds at most 6.8, which gives 107 when rounded up.
        ASSERT_LT(P, 107.0f);
        ASSERT_EQ(world->camResetCount, move->resetTick);
        ASSERT_GE(move->distanceCount, last);
        last = move->distanceCount;
        // The pool takes part in each shift, so its z is an exact record of how many there were.
        ASSERT_EQ(pool->transform().position().z, -100.0f * float(world->camResetCount));
        for (engine::Transform* n : pool->transform().children()) {
            auto* actor = n->gameObject().getComponent<script_enemyAction>();
            const float z = n->position().z;
            // Only zombies in play and ahead count. Those behind may drift further back with each
            // shift until they are used again.
            if (!actor->onPlayField || !n->gameObject().activeInHierarchy() || z < P) continue;
            ASSERT_LT(z, 200.0f);
            ++checkedAhead;
        }
        for (auto& c : world->deathColliders) {
            // A collider without a parent is not attached to anything, so its position says
            // nothing here.
            if (c->transform().parent()) {
                ASSERT_LT(std::fabs(c->transform().position().z), 200.0f);
            }
        }
    }
    EXPECT_GE(move->distanceCount, 20000.0f);
    EXPECT_EQ(move->resetTick, int(move->distanceCount / 100.0f));
    // Near 20000 neighbouring float values are about 0.002 apart, so the sum cannot be expected to
    // match exactly.
    EXPECT_NEAR(move->distanceCount, move->transform().position().z + 100.0f * float(move->resetTick), 1e-2f);
    // Makes sure that the checks in the loop really saw zombies ahead.
    EXPECT_GT(checkedAhead, 1000);
    EXPECT_GE(world->loopedEnv, 1);
}

}  // namespace
}  // namespace hftest
