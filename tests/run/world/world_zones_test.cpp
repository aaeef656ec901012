/*
 * Drives a scripted endless-run world through laid-out zones and checks which ground, roads, corn,
 * fog and spawns it shows at each distance. The fixture lays zones out with build, starts with
 * startRun, and steps frames with runFrames, runTo or runUntil; the tests then read the world's
 * fields directly. Three measures of distance must be kept apart: move->distanceCount is the whole
 * run, ZoneDistance is the place in the zone sequence and falls back after a loop, and world z
 * loses 100 with each shift counted in camResetCount. Settings that shape a run, such as mode,
 * detail level and resource names, are made before startRun.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "WorldFixture.h"
#include "core/util/ShaderConst.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "run/world/WorldContent.h"

namespace hftest {
namespace {

using World = script_worldEverything;
// Short forms of the world's zone kinds, so that a layout reads as a row of kind and start
// distance. The same numbers index the world's per-kind tables, such as envList and envFogColour,
// and are what EnvIndex and ZoneKind return.
constexpr int G = World::kGrass, G2C = World::kGrass2Corn, C = World::kCorn, C2G = World::kCorn2Grass,
              G2S1 = World::kGrass2Spruce1, G2S2 = World::kGrass2Spruce2, S = World::kSpruce,
              S2G = World::kSpruce2Grass;

// Adds nothing to the fixture; TEST_F takes the suite name from the class, so the zone tests get a
// name of their own.
class WorldZonesTest : public WorldFixture {};

// Checks the lists worked out from the layout before the run moves. A road's entry is its middle,
// so a road zone from 300 to 400 gives 350.
TEST_F(WorldZonesTest, InitPrecomputesRoadMiddlesAndCornPatches) {
    struct Case {
        const char* what;
        Zones zones;
        std::vector<int> g2c, c2g, s2g;
        // Each patch is its start distance and whether it is the first of its corn field; the flag
        // becomes true again for the second field of the last case.
        std::vector<std::pair<float, bool>> patches;
        // The number of patches over all fields, not the length of the corn: two fields with two
        // patches each give 4.
        int cornSize;
    };
    // Patches follow each other every 75 units, and one that would reach the end of the corn is
    // left out. Corn from 400 to 700 gets 400, 475 and 550, but not 625, because 625 + 75 = 700.
    // Corn from 200 to 350 gets only 200, because 275 + 75 = 350.
    const Case cases[] = {
        {"corn of 300",
         {{G, 0}, {G2C, 300}, {C, 400}, {C2G, 700}, {G, 800}},
         {350},
         {750},
         {},
         {{400, true}, {475, false}, {550, false}},
         3},
        {"corn of 150",
         {{G, 0}, {G2C, 100}, {C, 200}, {C2G, 350}, {G, 450}},
         {150},
         {400},
         {},
         {{200, true}},
         1},
        {"corn of 100",
         {{G, 0}, {G2C, 100}, {C, 200}, {C2G, 300}, {G, 400}},
         {150},
         {350},
         {},
         {{200, true}},
         1},
        {"forest and two corn fields",
         {{G, 0},
          {G2S1, 100},
          {G2S2, 200},
          {S, 300},
          {S2G, 600},
          {G, 700},
          {G2C, 800},
          {C, 900},
          {C2G, 1100},
          {G, 1200},
          {G2C, 1300},
          {C, 1400},
          {C2G, 1600},
          {G, 1700}},
         {850, 1350},
         {1150, 1650},
         {650},
         {{900, true}, {975, false}, {1400, true}, {1475, false}},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest has already called SetUp once for the whole test; calling it again for each case
        // keeps a layout from building on the world of the case before.
        SetUp();
        build(c.zones);
        startRun();
        EXPECT_EQ(world->grass2cornRoadZ, c.g2c);
        EXPECT_EQ(world->corn2grassRoadZ, c.c2g);
        EXPECT_EQ(world->spruce2grassRoadZ, c.s2g);
        EXPECT_EQ(world->g2cRoadSize, int(c.g2c.size()));
        EXPECT_EQ(world->c2gRoadSize, int(c.c2g.size()));
        EXPECT_EQ(world->s2gRoadSize, int(c.s2g.size()));
        // Must stop the test on a mismatch, since the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(world->cornPatches.size(), c.patches.size());
        for (std::size_t i = 0; i < c.patches.size(); ++i) {
            EXPECT_EQ(world->cornPatches[i].distance, c.patches[i].first);
            EXPECT_EQ(world->cornPatches[i].isNew, c.patches[i].second);
        }
        EXPECT_EQ(world->cornSize, c.cornSize);
        // Parked for the run: roads and rows at the corn origin, pool children at their origins.
        EXPECT_EQ(world->grass2cornRoad->transform().position(), world->cornOrigin);
        // Slot 4 belongs to the second set of three back rows (3 to 5), so this also covers the
        // set that is not used first.
        EXPECT_EQ(world->cornBackRows[4]->transform().position(), world->cornOrigin);
        EXPECT_EQ(stumpPool->transform().child(0)->localPosition(), world->objectOrigin);
        EXPECT_FALSE(zombiePool->transform().child(0)->gameObject().activeSelf());
    }
}

TEST_F(WorldZonesTest, RoadsArePlacedAheadAndTheirGrassWindowsOpenAndCloseAtTheirThresholds) {
    // The loop distance of 5000 lies far beyond the last zone, so ZoneDistance is not set back
    // while the thresholds are measured.
    build({{G, 0},
           {G2C, 300},
           {C, 400},
           {C2G, 700},
           {G, 800},
           {G2S1, 1000},
           {G2S2, 1100},
           {S, 1200},
           {S2G, 1500},
           {G, 1600}},
          {}, 5000);
    startRun(10.0f);  // 0.2 units a frame
    // Copy of the world's two grass-free z ranges, so that all four bounds can be compared at
    // once. All zeros means that no range is open.
    struct Window {
        int s1, e1, s2, e2;
        bool operator==(const Window&) const = default;
    };
    auto window = [&] {
        return Window{world->grassStopStart1, world->grassStopEnd1, world->grassStopStart2,
                      world->grassStopEnd2};
    };
    // Steps frame by frame until the predicate holds; the zone distance before that frame must
    // be at or below the threshold and the one after it above.
    auto crossing = [&](auto pred, float threshold) {
        // Holds the distance of the last frame in which the predicate was still false. If the
        // predicate holds from the start, it keeps the distance at the call, and one of the two
        // checks below fails.
        float before = world->ZoneDistance();
        ASSERT_TRUE(runUntil(
            [&] {
                if (pred()) return true;
                before = world->ZoneDistance();
                return false;
            },
            100000));
        EXPECT_LE(before, threshold);
        EXPECT_GT(world->ZoneDistance(), threshold);
    };
    engine::GameObject* g2c = world->grass2cornRoad.get();
    // The road leaves its parking place once its middle, 350, is 300 ahead: 350 - 300 = 50. No
    // shift has happened that early, so its world z is the plain 350.
    crossing([&] { return g2c->transform().position().z != world->cornOrigin.z; }, 50.0f);
    EXPECT_EQ(g2c->transform().position().z, 350.0f);
    crossing([&] { return window().s1 != 0; }, 300.0f);
    // Two z ranges, the second being the first plus the 100 of one shift. 50 is the road middle
    // 350 less three shifts.
    EXPECT_EQ(window(), (Window{50, 75, 150, 175}));
    EXPECT_TRUE(world->InGrassWindow(60.0f));
    EXPECT_FALSE(world->InGrassWindow(75.0f));  // the bounds are outside the window
    crossing([&] { return window().s1 == 0; }, 380.0f);
    EXPECT_EQ(window(), (Window{0, 0, 0, 0}));

    // Placed after shifts: the world z is the run distance less the shifts done.
    engine::GameObject* c2g = world->corn2grassRoad.get();
    crossing(
        [&] {
            // The parked road is moved back by the shifts too, so its parking z must be corrected
            // by them. Compared with the bare origin, the first shift would already look like a
            // placement.
            return c2g->transform().position().z !=
                   world->cornOrigin.z - 100.0f * float(world->camResetCount);
        },
        450.0f);
    // With four shifts done, for example, the road stands at 750 - 400 = 350.
    EXPECT_FLOAT_EQ(c2g->transform().position().z, 750.0f - 100.0f * float(world->camResetCount));
    crossing([&] { return window().s1 != 0; }, 670.0f);
    EXPECT_EQ(window(), (Window{20, 45, 120, 145}));
    crossing([&] { return window().s1 == 0; }, 750.0f);

    // The first range starts at 0 here, the same as when closed, so its end is watched instead of
    // its start. The range 90 to 110 runs over the 100 of a shift, and the part beyond it shows up
    // as 0 to 10.
    crossing([&] { return window().e1 == 10; }, 1530.0f);
    EXPECT_EQ(window(), (Window{0, 10, 90, 110}));
    crossing([&] { return window().e1 == 0; }, 1610.0f);
    // The world and the mover each count the shifts; the z corrections in these tests hold only
    // while the two agree.
    EXPECT_EQ(world->camResetCount, move->resetTick);
}

// Separates two moments: the look changes when the camera enters a zone, while spawning changes
// earlier, when the spawn point ahead of the camera gets there.
TEST_F(WorldZonesTest, AZoneSwitchCarriesTheKindsLookAndSpawnActivity) {
    build({{G, 0}, {G2C, 300}, {C, 400}, {C2G, 700}, {G, 800}}, {}, 5000);
    startRun();
    runFrames(1);
    EXPECT_EQ(world->thisTileType.get(), world->envList[G].get());
    EXPECT_EQ(world->nextTileType.get(), world->envList[G2C].get());
    EXPECT_EQ(world->thisStretch, 0);
    EXPECT_EQ(world->nextStretch, 300);
    EXPECT_EQ(world->currentFog, world->envFogColour[G]);
    EXPECT_EQ(engine::RenderSettings::current().fogColor, world->envFogColour[G]);
    EXPECT_TRUE(world->thisSpawnStumps);
    EXPECT_FALSE(world->activeStumps);  // the grass ahead has stumps no more
    // The spawn point is spawnPosZ ahead of the camera, so the next zone at 300 concerns it that
    // much earlier.
    EXPECT_EQ(world->checkSpawnAtDis, 300.0f - world->spawnPosZ);

    ASSERT_TRUE(runTo(701.0f));
    EXPECT_EQ(world->thisTileType.get(), world->envList[C2G].get());
    EXPECT_TRUE(world->activeStumps);  // entering grass from a road
    EXPECT_EQ(world->nextFog, world->envFogColour[G]);
    // The kinds switch once the spawn point reaches the next zone.
    EXPECT_FALSE(world->stumpOn);
    ASSERT_TRUE(runUntil([&] { return world->ZoneDistance() > 800.0f - world->spawnPosZ; }));
    // The predicate only sees that the distance has been passed; one more frame lets the world act
    // on it.
    runFrames(1);
    EXPECT_TRUE(world->stumpOn);
    EXPECT_FALSE(world->checkSpawn);
}

TEST_F(WorldZonesTest, AtTheLoopDistanceTheSequenceResumesAtTheSecondStartInTheSameFrame) {
    struct Case {
        int secondStart;
    };
    for (const Case c : {Case{0}, Case{300}}) {
        SCOPED_TRACE(c.secondStart);
        SetUp();
        build({{G, 0}, {G2C, 300}, {C, 400}, {C2G, 700}, {G, 800}}, {}, 800, c.secondStart);
        startRun(10.0f);
        ASSERT_TRUE(runUntil([&] { return world->loopedEnv == 1; }, 100000));
        // A loop takes this much off the zone distance. At a run distance of 800.1, a second start
        // of 0 gives 800.1 - 800 = 0.1, and one of 300 gives 800.1 - 500 = 300.1.
        const float span = float(800 - c.secondStart);
        // The run distance itself is not set back by a loop; only ZoneDistance is.
        EXPECT_GE(move->distanceCount, 800.0f);
        EXPECT_FLOAT_EQ(world->ZoneDistance(), move->distanceCount - span);
        EXPECT_LT(world->ZoneDistance(), 800.0f);
        EXPECT_EQ(world->thisStretch, 800);  // switched in the loop frame, below the next start
        EXPECT_FALSE(world->endLoopCheck);
        // The corn patches start over; resumed at 300, the one at 400 is due at once.
        EXPECT_EQ(world->nextCorn, c.secondStart == 0 ? 0 : 1);
        EXPECT_TRUE(world->checkG2C);
        // The sequence goes on from the resume point: the grass-to-corn road comes again, a loop
        // further on.
        auto roadPlacedAgain = [&] {
            // The road middle counted in run distance: 1150 for a second start of 0, 850 for 300.
            // Without the span, the road's place from the first pass would already match.
            const float z = 350.0f + span - 100.0f * float(world->camResetCount);
            return std::fabs(world->grass2cornRoad->transform().position().z - z) < 1e-3f;
        };
        ASSERT_TRUE(runUntil(roadPlacedAgain, 100000));
        ASSERT_TRUE(runUntil([&] { return world->thisStretch == 300; }, 100000));
        // Coming round to the zone at 300 must not count as another loop.
        EXPECT_EQ(world->loopedEnv, 1);
    }
}

// With loop distance and second start both 500 the span is 0, so a loop would take nothing off the
// distance and be due again in the next frame. The world must keep running, even past its last
// zone, with a usable fade value.
TEST_F(WorldZonesTest, ALoopThatCannotLoopRunsOnAndIsLoggedOnce) {
    build({{G, 0}, {G2C, 300}, {C, 400}, {C2G, 700}, {G, 800}}, {}, 500, 500);
    startRun(50.0f);
    ASSERT_TRUE(runTo(2000.0f));
    EXPECT_EQ(world->loopedEnv, 0);
    EXPECT_EQ(world->ZoneDistance(), move->distanceCount);
    // The condition holds in every frame from 500 to 2000, so a count of one shows that the
    // message is not repeated.
    EXPECT_EQ(engine::Log::count("does not loop"), 1u);
    EXPECT_FALSE(std::isnan(world->fadeDistance));
}

// Reads a hardcore phase back from the map: the lengths and the block order it was made with.
TEST_F(WorldZonesTest, ZoneKindsAreTheKindsOfTheZonesTilesEvenWhenATileIsSwapped) {
    build();
    root->SetMode(GAME_MODE::HARDCORE);
    runFrames(1);
    world->InitGameMode();
    // Zone 1 is overwritten below, so it must exist.
    ASSERT_GT(world->envObjects.size(), 2u);
    for (std::size_t i = 0; i < world->envObjects.size(); ++i)
        EXPECT_EQ(world->ZoneKind(i), world->EnvIndex(world->envObjects[i].get())) << i;
    // A zone given another tile (no refresh) reads as that tile's kind.
    world->envObjects[1] = world->envList[std::size_t(C)];
    // The kind is read from the tile at the time of the call, not from a value stored when the map
    // was made. A null tile gives -1.
    EXPECT_EQ(world->ZoneKind(1), C);
    world->envObjects[1] = nullptr;
    EXPECT_EQ(world->ZoneKind(1), -1);
}

struct Phase {
    int d, h, e, f;
    bool spruceFirst;
};

// Rebuilds the map for 40 seeds and recovers the chosen lengths from the zone starts. Each of the
// three phases has nine zones: grass, one block, grass, the other block, where spruce takes four
// zones and corn three. One closing grass zone makes 3 * 9 + 1 = 28.
TEST_F(WorldZonesTest, TheHardcoreMapFollowsItsPhaseRulesAndTheSeed) {
    build();
    root->SetMode(GAME_MODE::HARDCORE);
    runFrames(1);
    auto kindAt = [&](std::size_t i) { return world->EnvIndex(world->map[i].get()); };
    // One row per phase, in hundreds of units: lowest and highest length of the opening grass,
    // then of the spruce, then of the corn.
    const int ranges[3][6] = {{1, 3, 2, 5, 1, 3}, {3, 7, 6, 10, 5, 8}, {6, 12, 10, 10, 9, 10}};
    // The two grass stretches of a phase together, in hundreds. An opening grass of 1 in the first
    // phase therefore leaves 4 - 1 = 3 for the second.
    const int ds[3] = {4, 10, 16};
    bool orders[2] = {false, false};
    std::vector<int> firstMap;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::initState(seed);
        world->InitGameMode();
        ASSERT_EQ(world->map.size(), 28u);
        ASSERT_EQ(world->envObjects.size(), 28u);
        EXPECT_EQ(kindAt(0), G);
        EXPECT_EQ(world->distances[0], 0);
        EXPECT_EQ(kindAt(27), G);
        // The run loops where the closing grass begins, right after the last 100-long road.
        EXPECT_EQ(world->distanceLoop, world->distances[27]);
        EXPECT_EQ(world->distances[27], world->distances[26] + 100);
        for (std::size_t i = 1; i < 28; ++i) {
            EXPECT_GE(world->distances[i], world->distances[i - 1]);
            EXPECT_EQ(world->distances[i] % 100, 0);
        }
        for (int p = 0; p < 3; ++p) {
            const std::size_t b = std::size_t(9 * p);
            const int S0 = world->distances[b];
            // The zone after the phase's opening grass tells which block was put first.
            const bool spruceFirst = kindAt(b + 1) == G2S1;
            orders[spruceFirst ? 1 : 0] = true;
            // The two blocks and the grass between them, in order.
            const std::vector<int> spruceKinds{G2S1, G2S2, S, S2G}, cornKinds{G2C, C, C2G};
            std::vector<int> expected{G};
            for (int k : spruceFirst ? spruceKinds : cornKinds) expected.push_back(k);
            expected.push_back(G);
            for (int k : spruceFirst ? cornKinds : spruceKinds) expected.push_back(k);
            for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(kindAt(b + i), expected[i]) << "zone " << b + i;
            // firstLast is the road that leaves the first block, and grassAt the grass after it.
            // In the first phase these are zones 4 and 5 with spruce first, and 3 and 4 with corn
            // first.
            const std::size_t firstLast = b + (spruceFirst ? 4 : 3), grassAt = firstLast + 1;
            const int h = (world->distances[b + 1] - S0) / 100;
            const int L = world->distances[firstLast];
            // Adds the second grass to the first, leaving out the 100 of the road at L. With h =
            // 1, L = 1000 and the next block at 1400, this is 1 + (1400 - 1000 - 100) / 100 = 4.
            const int d = h + (world->distances[grassAt + 1] - L - 100) / 100;
            const std::size_t spruceAt = spruceFirst ? b + 1 : grassAt + 1;
            const std::size_t cornAt = spruceFirst ? grassAt + 1 : b + 1;
            const int e = (world->distances[spruceAt + 3] - world->distances[spruceAt + 2]) / 100;
            const int f = (world->distances[cornAt + 2] - world->distances[cornAt + 1]) / 100;
            EXPECT_EQ(world->distances[grassAt], L + 100);
            EXPECT_EQ(d, ds[p]);
            EXPECT_GE(h, ranges[p][0]);
            EXPECT_LE(h, ranges[p][1]);
            EXPECT_GE(e, ranges[p][2]);
            EXPECT_LE(e, ranges[p][3]);
            EXPECT_GE(f, ranges[p][4]);
            EXPECT_LE(f, ranges[p][5]);
        }
        if (seed == 1) firstMap = world->distances;
    }
    // Each order has to turn up at least once among all phases of the 40 seeds, or half of the
    // layout rules would go unchecked.
    EXPECT_TRUE(orders[0] && orders[1]) << "both block orders come up";
    engine::Random::initState(1);
    world->InitGameMode();
    EXPECT_EQ(world->distances, firstMap) << "the same seed makes the same map";
    // Every hardcore run gets a map of its own.
    const std::vector<int> before = world->distances;
    world->Restart();
    EXPECT_NE(world->distances, before);
}

TEST_F(WorldZonesTest, FogAndSkyBlendAcrossAZoneAndHoldWhileTheLookIsShared) {
    build({{G, 0}, {G2C, 300}, {C, 400}, {C2G, 700}, {G, 800}}, {}, 5000);
    startRun(20.0f);
    ASSERT_TRUE(runTo(150.0f));
    // Read before the extra frame on purpose: that frame blends with the fade left by the one
    // before, and the comparisons below are exact.
    const float f = world->fadeDistance;
    EXPECT_NEAR(f, move->distanceCount / 300.0f, 1e-3f);
    runFrames(1);
    const engine::Color a = world->envFogColour[G], b = world->envFogColour[G2C];
    EXPECT_EQ(world->currentFog.r, engine::math::lerp(a.r, b.r, f));
    EXPECT_EQ(world->currentFog.b, engine::math::lerp(a.b, b.b, f));
    EXPECT_EQ(engine::ShaderGlobals::current().getColor(ShaderConst::FOG_COLOR()), world->currentFog);
    EXPECT_EQ(world->skyMat->getFloat(ShaderConst::BLEND()),
              engine::math::lerp(world->envBGBlend[G], world->envBGBlend[G2C], f));

    // A zone whose look equals the next one's leaves fog and sky alone.
    world->nextFog = world->thisFog;
    world->nextAlpha = world->thisAlpha;
    // A marker value: it is still there after ten frames only if nothing has written the blend.
    world->skyMat->setFloat(ShaderConst::BLEND(), 0.125f);
    const engine::Color held = world->currentFog;
    runFrames(10);
    EXPECT_EQ(world->skyMat->getFloat(ShaderConst::BLEND()), 0.125f);
    EXPECT_EQ(world->currentFog, held);
}

TEST_F(WorldZonesTest, TheFadeFractionStaysWithinZeroAndOne) {
    // A zero-length zone, and the last zone whose follower starts at 0.
    build({{G, 0}, {G2C, 300}, {C, 300}, {C2G, 700}, {G, 800}}, {}, 5000);
    startRun(50.0f);
    // Each starts at the opposite end of the allowed range, so the samples pull them apart to the
    // true extremes.
    float lowest = 1.0f, highest = 0.0f;
    bool sawZeroSpan = false;
    ASSERT_TRUE(runUntil(
        [&] {
            const float f = world->fadeDistance;
            EXPECT_FALSE(std::isnan(f));
            lowest = std::min(lowest, f);
            highest = std::max(highest, f);
            // The corn zone starts and ends at 300, so the fade would divide by a length of 0; it
            // has to read as complete, which is 1. Frames before the run moves are not counted.
            if (move->distanceCount > 0.0f && world->thisStretch == world->nextStretch) {
                sawZeroSpan = true;
                EXPECT_EQ(f, 1.0f);
            }
            return move->distanceCount > 1200.0f;
        },
        100000));
    EXPECT_TRUE(sawZeroSpan);
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_EQ(world->thisStretch, 800);
    // The last zone has no follower, so the next start reads 0, below its own 800. The fade must
    // stay in range there too.
    EXPECT_EQ(world->nextStretch, 0);
}

TEST_F(WorldZonesTest, TheModeSetsItsLookAndPitchBlackKeepsTheRoadsOpen) {
    for (GAME_MODE mode : {GAME_MODE::CLASSIC, GAME_MODE::PITCHBLACK}) {
        SCOPED_TRACE(engine::name(mode));
        SetUp();
        // The mode is set after SetUp and before the run starts, so that the start already picks
        // the textures, pools and battery bar of that mode.
        root->SetMode(mode);
        build({{G, 0}, {G2C, 300}, {C, 400}, {C2G, 700}, {G, 800}}, {}, 5000);
        engine::GameObject& bar = make("batteryBar");
        world->batteryBarObj = &bar;
        startRun(25.0f);
        const bool pb = mode == GAME_MODE::PITCHBLACK;
        auto& globals = engine::ShaderGlobals::current();
        EXPECT_EQ(globals.getFloat(ShaderConst::EYES_FALLOF()), pb ? 0.5f : 1.0f);
        EXPECT_EQ(bar.activeSelf(), pb);
        EXPECT_EQ(world->envGrassTexturesLocal[3],
                  pb ? world->envTorchGrassTexture[3] : world->envGrassTexture[3]);
        EXPECT_EQ(dandelionPool->activeSelf(), !pb);
        EXPECT_EQ(mothPool->activeSelf(), pb);
        ASSERT_TRUE(runTo(340.0f));
        // 340 lies between 300 and 380, where the grass-to-corn road has its grass window open in
        // classic mode; in pitch black it stays closed.
        EXPECT_EQ(world->grassStopEnd1 != 0, !pb);
        if (pb) {
            // No torch light: the fog and the sky are dark.
            EXPECT_EQ(engine::RenderSettings::current().fogColor, (engine::Color{0, 0, 0, 1}));
            // The two blacks differ in alpha: 1 in the render settings, 0 in the shader colour.
            EXPECT_EQ(globals.getColor(ShaderConst::FOG_COLOR()), (engine::Color{0, 0, 0, 0}));
        }
    }
}

TEST_F(WorldZonesTest, PickupsAreKeptOffCornFields) {
    build({{G, 0}, {G2C, 300}, {C, 400}, {C2G, 700}, {G, 800}}, {}, 5000);
    startRun();
    struct Case {
        float z;
        bool allowed;
    };
    // The blocked stretch is the corn from 400 to 700 moved 25 towards the start, so 375 to 675,
    // and both ends are still allowed.
    for (const Case c : {Case{375.0f, true}, Case{375.5f, false}, Case{600.0f, false}, Case{674.5f, false},
                         Case{675.0f, true}, Case{1000.0f, true}}) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(world->CanSpawnHere(c.z), c.allowed);
    }
    EXPECT_TRUE(engine::Log::contains("cant spawn at 375.5, corn field in the way"));
}

TEST_F(WorldZonesTest, CornRowsLeapFrogAndFollowTheCameraSideways) {
    build({{G, 0}, {G2C, 300}, {C, 400}, {C2G, 700}, {G, 800}}, {}, 5000);
    startRun(10.0f);
    ASSERT_TRUE(runUntil([&] { return world->nextCorn == 1; }, 100000));
    EXPECT_GT(world->ZoneDistance(), 250.0f);
    // The first patch starts at 400 and is placed once the zone distance passes 250, which is 150
    // ahead. Shifts done by then are taken off.
    const float z = 400.0f - 100.0f * float(world->camResetCount);
    EXPECT_EQ(world->cornFrontRow->transform().position(), engine::Vec3(0.0f, 0.0f, z));
    EXPECT_EQ(world->cornBackRows[1]->transform().position(), engine::Vec3(0.0f, 0.0f, z + 15.0f));
    // Side rows stand 6 to the left and right of the middle row, which is 15 behind the front row.
    EXPECT_EQ(world->cornBackRows[0]->transform().position().x, -6.0f);
    EXPECT_EQ(world->cornBackRows[2]->transform().position().x, 6.0f);

    // The second patch (475) puts the other set 75 further on.
    ASSERT_TRUE(runUntil([&] { return world->nextCorn == 2; }, 100000));
    EXPECT_GT(world->ZoneDistance(), 410.0f);
    EXPECT_EQ(world->cornActive, 1);
    EXPECT_FLOAT_EQ(world->cornBackRows[4]->transform().position().z,
                    world->cornBackRows[1]->transform().position().z + 75.0f);

    // The camera moves right past the middle row: the left row of each set goes to the right end.
    engine::GameObject* left0 = world->cornBackRows[0].get();
    engine::GameObject* left1 = world->cornBackRows[3].get();
    rig->transform().translate({3.5f, 0.0f, 0.0f}, engine::Space::World);
    runFrames(1);
    EXPECT_EQ(world->cornBackRows[2].get(), left0);
    EXPECT_EQ(world->cornBackRows[5].get(), left1);
    // The row jumps over the whole set, three rows of 6, from -6 to 12. The slots stay sorted from
    // left to right, so it is now the last of its set.
    EXPECT_EQ(left0->transform().position().x, -6.0f + 18.0f);
}

class WorldLowGrassTest : public WorldFixture {
  protected:
    // deviceFast is shared by all tests in the program, so it is put back here even when the test
    // stops at a failed ASSERT.
    void TearDown() override {
        Hollowfield::deviceFast = true;
        WorldFixture::TearDown();
    }
    // The renderer sits on the piece's first child. Reading its shared material shows the texture
    // in use without changing anything.
    engine::TextureRef textureOf(engine::Transform* piece) {
        return piece->child(0)
            ->gameObject()
            .getComponent<engine::Renderer>()
            ->sharedMaterial()
            ->mainTexture();
    }
};

TEST_F(WorldLowGrassTest, LowDetailGrassHidesUnderRoadsAndTakesTheNextGroundAsItPasses) {
    // Has to be off before startRun, or the run would not take the low-detail path that fills
    // camGrass and baseGround.
    Hollowfield::deviceFast = false;
    hf::run::world::registerWorldContent(eng());
    build({{G, 0}, {G2C, 300}, {C, 400}, {C2G, 700}, {G, 800}}, {}, 5000);
    world->dayGrassResource = "World/lowGrassDay";
    world->dayGroundResource = "World/lowGroundDay";
    engine::GameObject& ground = make("AudioGrass");
    auto& sound = ground.addComponent<engine::AudioSource>();
    sound.playOnAwake = false;
    world->grassSound = &ground;
    world->roadRunning = engine::AudioClip::make("roadRun", 2.0f);
    startRun(10.0f);
    ASSERT_FALSE(world->HighResGrass);
    ASSERT_TRUE(world->camGrass && world->baseGround);
    EXPECT_EQ(world->camSyncables[World::kLowGrassSlot], world->camGrass);
    const auto& pieces = world->camGrass->transform().children();
    ASSERT_EQ(pieces.size(), 32u);
    for (engine::Transform* p : pieces) EXPECT_EQ(textureOf(p), world->envGrassTexture[G]);

    // Under the grass-to-corn road (window 50 .. 75 while open): hidden, and the road sound plays.
    ASSERT_TRUE(runUntil([&] { return world->grassStopEnd1 == 75 && cameraZ() > 55.0f; }, 100000));
    EXPECT_TRUE(world->onRoad);
    EXPECT_EQ(sound.clip(), world->roadRunning);
    // While the road clip plays, the zone's own ground sound is kept here; it is the clip heard
    // again once the road is left.
    EXPECT_EQ(world->oldSound, world->envGrassSound[G2C]);
    int hidden = 0;
    for (engine::Transform* p : pieces) {
        const float z = p->position().z;
        if (z > cameraZ() + 62.0f) continue;  // may have been moved on in this frame
        const bool shown = p->child(0)->gameObject().getComponent<engine::Renderer>()->enabled();
        EXPECT_EQ(shown, !world->InGrassWindow(z)) << "piece at " << z;
        hidden += shown ? 0 : 1;
        EXPECT_GE(z, cameraZ() - 1.0f);  // pieces behind the camera went 64 on
    }
    // Guards against the loop passing with no hidden piece at all, which the comparison with
    // InGrassWindow alone would allow.
    EXPECT_GT(hidden, 5);
    ASSERT_TRUE(runUntil([&] { return !world->onRoad; }, 100000));
    EXPECT_EQ(sound.clip(), world->envGrassSound[G2C]);

    // Past 400 - 64 the pieces that reach the camera take the corn ground, the rest keep theirs.
    ASSERT_TRUE(runUntil([&] { return world->swapCount > 3; }, 100000));
    EXPECT_LT(world->swapCount, 32);
    EXPECT_GT(world->ZoneDistance(), 336.0f);
    int swapped = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const bool hasNext = textureOf(pieces[i]) == world->envGrassTexture[C];
        // A true flag means the piece still has to change; it is cleared when the piece takes the
        // corn texture.
        EXPECT_EQ(hasNext, !world->camGrassSwap[i]);
        swapped += hasNext ? 1 : 0;
    }
    EXPECT_EQ(swapped, world->swapCount);

    // The ground, the roads and the grass follow the camera sideways in steps of 100.
    const float roadX = world->corn2grassRoad->transform().position().x;
    // 101 is just over one step, so the ground must move by exactly 100 and not follow the camera
    // to 101.
    rig->transform().translate({101.0f, 0.0f, 0.0f}, engine::Space::World);
    runFrames(1);
    EXPECT_EQ(world->baseGround->transform().position().x, 100.0f);
    EXPECT_EQ(world->corn2grassRoad->transform().position().x, roadX + 100.0f);
}

}  // namespace
}  // namespace hftest
