/*
 * Checks what a run places in the world around the player: one-off and recurring props, farm props
 * and dog graves, and also object pools, a mesh swap and a bird scarer. The placer tests write a
 * run distance into the run controller, call one placing step and compare the result with the
 * rig's position, because run distance and world z are separate scales. Instances are made on a
 * placer's first active frame, so lists, flags and device speed have to be set before that frame
 * runs. The helper tests at the end use a plain engine fixture without a run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../RunFixture.h"
#include "engine/Rendering.h"
#include "progression/perks/PerkBoostManager.h"
#include "run/script_bonusAction.h"
#include "run/world/DogGraveSpawner.h"
#include "run/world/FlockScarer.h"
#include "run/world/script_farmProps.h"
#include "run/world/script_meshLOD.h"
#include "run/world/script_objectPoolSpawner.h"
#include "run/world/script_propsSpawner.h"
#include "weapons/dog/CompanionManager.h"

namespace hftest {
namespace {

using engine::GameObject;
using engine::Vec3;
using GAME_MODE = Hollowfield::GAME_MODE;
using PERK = script_perkManager::PERK;

// Placers of our own in a going run. Their steps are called directly at chosen run distances;
// the frames in between only place nothing.
class PropsTest : public RunFixture {
  protected:
    // The templates build bare objects: the tests look only at where a prop stands and whether it
    // is active. They are registered before any placer exists, since a placer creates its
    // instances by these names.
    void SetUp() override {
        RunFixture::SetUp();
        for (const char* t : {"test/propA", "test/propB", "test/propC"})
            eng().registerTemplate(t, [](GameObject&) {});
    }

    // The list and the recurring flag are filled in before the frame that activates the placer.
    // Props added afterwards would have no instance in the pool.
    script_propsSpawner& placer(std::vector<script_propsSpawner::PropInfo> props, bool recurring = false) {
        GameObject& g = GameObject::create("placer");
        auto& p = g.addComponent<script_propsSpawner>();
        p.cameraMove = &move->gameObject();
        p.SpawnerInfoClassic.props = std::move(props);
        p.IsReoccuring = recurring;
        runFrames(1);  // first activation: the instances are made
        return p;
    }

    // Describes one prop. A chance of -1 does not hold a prop back, while 0 makes it fail. The
    // buffer is used along z only, which is the direction the veto tests measure.
    static script_propsSpawner::PropInfo prop(int distance, const char* name = "test/propA", float depth = -1,
                                              float chance = -1, float buffer = 10) {
        script_propsSpawner::PropInfo p;
        p.UniquePropSpawnDistances = distance;
        p.UniquePropName = name;
        p.depthSpawnRange = depth;
        p.spawnChance = chance;
        p.spawnBuffers = {0, 0, buffer};
        return p;
    }

    // The run distance as the placers read it, then one placing step.
    void stepAt(script_propsSpawner& p, float d) {
        // Written directly before the step with no frame in between, because the run controller
        // works out this value again on each frame.
        move->distanceCount = d;
        if (p.IsReoccuring)
            p.CheckPropSpawnDistancesReoccuring();
        else
            p.CheckPropSpawnDistances();
        // Removal runs after placement, as the second half of the step, and needs the same
        // distance that the placement used.
        p.UpdateSpawnedItems();
    }

    float rigZ() const { return move->transform().position().z; }
};

TEST_F(PropsTest, AOneOffPropIsPlacedFiveHundredUnitsAheadOfItsDistanceAndRemovedFiveHundredPast) {
    startPlaying();
    // The depth range of 20 spreads the prop up to 10 units either way of its distance.
    auto& p = placer({prop(2000, "test/propA", 20)});
    ASSERT_EQ(p.PropPool().size(), 1u);
    GameObject* obj = p.PropPool()[0].get();
    ASSERT_NE(obj, nullptr);
    EXPECT_FALSE(obj->activeSelf());

    stepAt(p, 1500.0f);
    EXPECT_FALSE(obj->activeSelf()) << "only beyond 1500";
    stepAt(p, 1500.5f);
    ASSERT_TRUE(obj->activeSelf());
    EXPECT_EQ(p.propCount, 1);
    // Converts world z to run distance: the prop's lead over the rig plus the distance the rig has
    // run.
    const float runDistanceOfProp = obj->transform().position().z - rigZ() + 1500.5f;
    EXPECT_NEAR(runDistanceOfProp, 2000.0f, 10.0f + 1e-3f);
    EXPECT_LE(std::fabs(obj->transform().position().x - move->transform().position().x), 5.0f);
    EXPECT_EQ(obj->transform().position().y, 0.0f);

    stepAt(p, 2500.0f);
    EXPECT_TRUE(obj->activeSelf());
    // The limit is strict here too: at exactly 2500 the prop stays, half a unit later it goes.
    stepAt(p, 2500.5f);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_TRUE(p.spawnList.empty());

    // Restart puts the index back to 0. Without that the single prop would count as used and never
    // return.
    p.Restart();  // the next run places it again
    EXPECT_EQ(p.propCount, 0);
    stepAt(p, 1600.0f);
    EXPECT_TRUE(obj->activeSelf());
}

TEST_F(PropsTest, APropWhoseChanceFailsIsSkippedAndTheNextIsTestedOnTheNextStep) {
    startPlaying();
    auto& p = placer({prop(1000, "test/propA", -1, 0.0f), prop(1100, "test/propB")});
    // At 700 both props are due, as 1000 - 500 = 500 and 1100 - 500 = 600 are already passed. The
    // failed one still uses up this step and advances the index.
    stepAt(p, 700.0f);
    EXPECT_EQ(p.propCount, 1);
    EXPECT_FALSE(p.PropPool()[0]->activeSelf());
    EXPECT_FALSE(p.PropPool()[1]->activeSelf()) << "one prop per step";
    // The distance is unchanged, so only the advanced index makes the second prop appear.
    stepAt(p, 700.0f);
    EXPECT_TRUE(p.PropPool()[1]->activeSelf());
    stepAt(p, 2000.0f);
    EXPECT_FALSE(p.PropPool()[0]->activeSelf()) << "skipped for the rest of the run";
}

TEST_F(PropsTest, RecurringPlacementsFollowTheModesPeriod) {
    // A placement lands on the next multiple of the period and happens once the run is less than
    // 500 units short of it. With a period of 800 the first lands at 800 and is triggered beyond
    // 300, the second at 1600 beyond 1100.
    struct Case {
        GAME_MODE mode;
        std::vector<float> firstTriggers;  // the distance at which each placement happens
        float period;
    };
    const Case cases[] = {
        {GAME_MODE::CLASSIC, {100.5f, 700.5f, 1300.5f}, 600.0f},
        {GAME_MODE::HARDCORE, {300.5f, 1100.5f, 1900.5f}, 800.0f},
        {GAME_MODE::MASSACRE, {100.5f, 700.5f, 1300.5f}, 600.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::name(c.mode));
        startPlaying(c.mode);
        // A depth range of 0 removes the random spread, so the position can be compared exactly.
        auto& p = placer({prop(0, "test/propA", 0.0f)}, true);
        GameObject* obj = p.PropPool()[0].get();
        for (std::size_t i = 0; i < c.firstTriggers.size(); ++i) {
            const float at = c.firstTriggers[i];
            // Half a unit earlier is exactly the limit, for example 100, and nothing may be placed
            // there yet.
            stepAt(p, at - 0.5f);
            EXPECT_EQ(p.lastDropDistance, c.period * float(i)) << "not yet at " << at - 0.5f;
            stepAt(p, at);
            EXPECT_EQ(p.lastDropDistance, c.period * float(i + 1));
            EXPECT_TRUE(obj->activeSelf());
            // The same object is checked each time: the placer has one instance and moves it to
            // the new spot, even though the last placement is only 100.5 units behind in the 600
            // case.
            EXPECT_NEAR(obj->transform().position().z - rigZ() + at, c.period * float(i + 1), 1e-3f);
            // With a single entry in the list, the index is back at 0 after each placement.
            EXPECT_EQ(p.propCount, 0);
        }
        move->distanceCount = c.period * 3 + 500.5f;  // past the last placement's end: it stays out
        // Only the removal half runs. A full step would also place the next prop, which in the 600
        // case is due beyond 1900. The entry leaves the list at 2300.5, past 1800 + 500, but a
        // recurring prop stays active.
        p.UpdateSpawnedItems();
        EXPECT_TRUE(p.spawnList.empty());
        EXPECT_TRUE(obj->activeSelf());
    }
}

TEST_F(PropsTest, TheSpawnVetoesByWorldZAndByRunDistance) {
    startPlaying();
    auto& p = placer({prop(1000, "test/propA", 20, -1, 10), prop(3000, "test/propB", -1, -1, 5)});
    // The positions are set by hand and nothing is placed, so the veto must be reading the pool
    // and not the list of spawned items.
    p.PropPool()[0]->transform().setPosition({0, 0, 50});  // inactive ones count too
    p.PropPool()[1]->transform().setPosition({0, 0, 400});
    struct Case {
        float z;
        bool here;
    };
    // World z uses the buffer alone: 50 with 10 blocks from 40 to 60, and 400 with 5 blocks from
    // 395 to 405. The edges themselves are allowed.
    for (const Case& c : {Case{40.0f, true}, Case{40.01f, false}, Case{59.99f, false}, Case{60.0f, true},
                          Case{396.0f, false}, Case{395.0f, true}}) {
        EXPECT_EQ(p.CanSpawnHere(c.z), c.here) << c.z;
    }
    // By run distance: the buffer plus the stored depth range (-1 for a default one).
    for (const Case& c : {Case{969.9f, true}, Case{970.1f, false}, Case{1029.9f, false}, Case{1030.0f, true},
                          Case{2996.0f, true}, Case{2996.1f, false}, Case{3003.9f, false}}) {
        EXPECT_EQ(p.CanSpawnHereTotalDistance(c.z), c.here) << c.z;
    }
    p.debugTurnOffProps = true;
    // Both values are the very centres of a blocked zone, so only the debug flag can let them
    // through.
    EXPECT_TRUE(p.CanSpawnHere(50.0f));
    EXPECT_TRUE(p.CanSpawnHereTotalDistance(1000.0f));
}

TEST_F(PropsTest, SlowDevicesGetNoPropsUnlessThePlacerAllowsThem) {
    // Set before the placer is activated, since that is when it decides whether to make instances.
    Hollowfield::deviceFast = false;
    startPlaying();
    auto& fastOnly = placer({prop(0)});
    // The pool keeps a slot for each prop but leaves it null, so code that walks the pool has to
    // allow for null entries, as both vetoes below do.
    EXPECT_EQ(fastOnly.PropPool()[0].get(), nullptr);
    EXPECT_TRUE(fastOnly.CanSpawnHere(0.0f));
    EXPECT_TRUE(fastOnly.CanSpawnHereTotalDistance(0.0f));
    // The prop at distance 0 is due at once and placing is allowed, so the missing instance is the
    // only thing left to stop it.
    fastOnly.canSpawnProps = true;
    runFrames(1);
    EXPECT_EQ(fastOnly.propCount, 0);

    // Built by hand because placer() runs the activating frame before it returns, too late to
    // change highDevicesOnly.
    GameObject& g = GameObject::create("anyDevice");
    auto& any = g.addComponent<script_propsSpawner>();
    any.highDevicesOnly = false;
    any.cameraMove = &move->gameObject();
    any.SpawnerInfoClassic.props = {prop(1000)};
    runFrames(1);
    ASSERT_NE(any.PropPool()[0].get(), nullptr);
    stepAt(any, 600.0f);
    EXPECT_TRUE(any.PropPool()[0]->activeSelf());
}

TEST_F(PropsTest, TheListInUseFollowsTheModeOnlyWhenAskedTo) {
    struct Case {
        GAME_MODE mode;
        bool modeBased;
        const char* first;
    };
    const Case cases[] = {
        {GAME_MODE::HARDCORE, false, "classic"},     {GAME_MODE::CLASSIC, true, "classic"},
        {GAME_MODE::HARDCORE, true, "hardcore"},     {GAME_MODE::MASSACRE, true, "massacre"},
        {GAME_MODE::PITCHBLACK, true, "pitchblack"},
    };
    for (const Case& c : cases) {
        // Only the mode is set. No run is started and no frame is run, so the names in the lists
        // need no templates behind them.
        root->SetMode(c.mode);
        auto& p = GameObject::create("placer").addComponent<script_propsSpawner>();
        p.modeBased = c.modeBased;
        // Each list gets one prop named after it, so the name that comes back tells which list was
        // chosen.
        for (auto [list, name] : {std::pair{&p.SpawnerInfoClassic, "classic"},
                                  {&p.SpawnerInfoHardcore, "hardcore"},
                                  {&p.SpawnerInfoMassacre, "massacre"},
                                  {&p.SpawnerInfoPitchBlack, "pitchblack"}})
            list->props = {prop(1, name)};
        EXPECT_EQ(p.GetCurrentSpawnerInfo(c.modeBased).props[0].UniquePropName, c.first)
            << engine::name(c.mode);
    }
}

// ---- farm props

class FarmPropsTest : public PropsTest {
  protected:
    // A farm-prop placer of the test's own, first activated.
    script_farmProps& farm() {
        // The camera is set before the activating frame, as for the other placers. Farm props
        // bring their own three pool entries, so no list is passed in.
        auto& f = GameObject::create("farm").addComponent<script_farmProps>();
        f.cameraMove = &move->gameObject();
        runFrames(1);
        return f;
    }
};

TEST_F(FarmPropsTest, PropsArePlacedAheadByTheHeadStartOfTheBoostedPerk) {
    // The base lead is 520 units, to which skip-ahead adds 500 and the long head start 750. With
    // both boosted, skip-ahead wins and the leads are not summed: 1020, not 1770.
    struct Case {
        const char* what;
        std::vector<PERK> boosted;
        float ahead;
    };
    const Case cases[] = {
        {"no boost", {}, 520.0f},
        {"skip-ahead", {PERK::SKIP_AHEAD}, 1020.0f},
        {"long head start", {PERK::HEADSTART750}, 1270.0f},
        {"both", {PERK::SKIP_AHEAD, PERK::HEADSTART750}, 1020.0f},
    };
    startPlaying();
    auto& f = farm();
    ASSERT_TRUE(f.propPool[0] && f.propPool[1] && f.propPool[2]);
    f.UniquePropSpawnDistances = {10, 20, 30, 40};
    // Four rows call for four props and the pool holds three, so the first object is used a second
    // time.
    f.propPool.push_back(f.propPool[0]);
    auto* boosts = root->GetPerkBoostManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The boost table is optional and is created anew and cleared for each row, so no boost
        // carries over from the row before.
        boosts->perksBoostedThisRun.emplace();
        boosts->perksBoostedThisRun->fill(false);
        for (PERK p : c.boosted) (*boosts->perksBoostedThisRun)[std::size_t(p)] = true;
        // Read before the call, because SpawnProp advances the count and the object just placed is
        // the one at the old index.
        const int index = f.propCount;
        f.SpawnProp();
        const Vec3 at = f.propPool[std::size_t(index)]->transform().position();
        EXPECT_NEAR(at.z - rigZ(), c.ahead, 1e-3f);
        EXPECT_LE(std::fabs(at.x - move->transform().position().x), 10.0f);
        EXPECT_EQ(f.propCount, index + 1);
    }
}

TEST_F(FarmPropsTest, PropsGoInOrderOnlyWhereAllowedAndAtMostOneEveryThirtySeconds) {
    startPlaying();
    // The player has to survive more than 30 seconds of running for the interval to be seen.
    attr->deathOn = false;
    auto& f = farm();
    // With distances this small the props are due almost at once, so only the stretch flag and the
    // 30-second interval hold them back.
    f.UniquePropSpawnDistances = {0, 1, 2};  // the run controller works out its distance each frame
    f.canSpawnProps = false;
    runFrames(2);
    EXPECT_EQ(f.propCount, 0) << "not on this stretch";
    f.canSpawnProps = true;
    runFrames(1);
    EXPECT_EQ(f.propCount, 1);
    EXPECT_TRUE(f.recentlySpawned);
    // Stops just short of 30 seconds. The 0.2 s that follows crosses the limit and lets exactly
    // one more prop through.
    runSeconds(29.9);
    EXPECT_EQ(f.propCount, 1);
    runSeconds(0.2);
    EXPECT_EQ(f.propCount, 2);

    RunStarter::StartRun();  // a restart keeps what was placed
    EXPECT_EQ(f.propCount, 2);
}

TEST_F(FarmPropsTest, NoBufferZonesAroundThePropsExceptOnSlowDevices) {
    startPlaying();
    auto& f = farm();
    // Three known centres, 200 units apart, so that each checked value is near one prop at most.
    f.propPool[0]->transform().setPosition({0, 0, 100});
    f.propPool[1]->transform().setPosition({0, 0, 300});
    f.propPool[2]->transform().setPosition({0, 0, 500});
    struct Case {
        float z;
        bool here;
    };
    // A prop blocks the 8 units either side of it, with the edges allowed: 92 and 108 are free,
    // 92.01 and 107.99 are not. 503 is within 8 of the prop at 500.
    for (const Case& c : {Case{92.0f, true}, Case{92.01f, false}, Case{107.99f, false}, Case{108.0f, true},
                          Case{200.0f, true}, Case{503.0f, false}}) {
        EXPECT_EQ(f.CanSpawnHere(c.z), c.here) << c.z;
    }
    // The props still stand where they were put, so it is the device speed that lifts the veto.
    // The speed is restored once the debug flag is set, so each switch is tested alone.
    Hollowfield::deviceFast = false;
    EXPECT_TRUE(f.CanSpawnHere(100.0f));
    f.debugTurnOffProps = true;
    Hollowfield::deviceFast = true;
    EXPECT_TRUE(f.CanSpawnHere(100.0f));
}

TEST_F(FarmPropsTest, SlowDevicesNeverGetFarmProps) {
    Hollowfield::deviceFast = false;
    startPlaying();
    auto& f = farm();
    // The three slots exist but are empty, which leaves nothing to place even though the lines
    // below make a prop due and allowed.
    EXPECT_FALSE(f.propPool[0] || f.propPool[1] || f.propPool[2]);
    f.canSpawnProps = true;
    f.UniquePropSpawnDistances = {0};
    runFrames(3);
    EXPECT_EQ(f.propCount, 0);
}

// ---- dog graves

TEST_F(PropsTest, DogGravesAppearOnlyWhileAGraveDogWaitsAndParkItOnTheGrave) {
    startPlaying();
    // The grave carries a pickup, because the spawner hands the waiting dog and the camera over to
    // that component.
    eng().registerTemplate("test/dogGrave", [](GameObject& r) {
        r.addComponent<script_bonusAction>().type = script_bonusAction::BONUS_TYPE::DOG;
    });
    GameObject& g = GameObject::create("dogPlacer");
    auto& p = g.addComponent<DogGraveSpawner>();
    p.cameraMove = &move->gameObject();
    p.IsReoccuring = true;
    p.SpawnerInfoClassic.props = {prop(0, "test/dogGrave")};
    runFrames(1);
    p.Restart();
    EXPECT_TRUE(p.canSpawnProps);
    root->perkManager->numOfBitesPerDog = 3;

    // The first recurring grave lands at 600 and is due beyond 100, so at 150 only the missing dog
    // prevents it.
    stepAt(p, 150.0f);
    EXPECT_EQ(p.lastDropDistance, 0.0f) << "no dog waits";

    auto* dogs = CompanionManager::Instance();
    ASSERT_NE(dogs, nullptr);
    GameObject& dogObject = GameObject::create("graveDog");
    auto& dog = dogObject.addComponent<script_companion>();
    // The dog is made ready first and only then listed as waiting, so the spawner finds one it can
    // use.
    dog.GetReadyToSpawnOnGrave();
    dogs->GraveDogs = {&dogObject};
    // The distance is the same as before. The refused step used nothing up, so the grave is placed
    // as soon as a dog waits.
    stepAt(p, 150.0f);
    EXPECT_EQ(p.lastDropDistance, 600.0f);

    GameObject* grave = p.PropPool()[0].get();
    auto* pickup = grave->getComponent<script_bonusAction>();
    EXPECT_TRUE(pickup->onPlayfield);
    EXPECT_EQ(pickup->Companion.get(), &dog);
    EXPECT_EQ(pickup->cameraToTrack.get(), &move->gameObject());
    EXPECT_EQ(dog.DogState, script_companion::COMPANION_STATE::ON_GRAVE);
    EXPECT_FALSE(dogs->CanSpawnDogGrave()) << "the only dog is on a grave";
    EXPECT_EQ(dog.numAttackJumps, 8);
    // The dog becomes a sibling of the grave with the same local position, not its child.
    EXPECT_EQ(dog.transform().parent(), grave->transform().parent());
    EXPECT_EQ(dog.transform().localPosition(), grave->transform().localPosition());
}

// ---- object pools, mesh swap, bird scare

class WorldHelpersTest : public EngineFixture {};

TEST_F(WorldHelpersTest, PoolsTakeWholeSharesInOrderThenWeightedDraws) {
    // Counts how often each template is built. The builders keep a reference to this map, so it
    // has to outlive the pool's activation.
    std::map<std::string, int> made;
    for (const char* t : {"pool/a", "pool/b"})
        eng().registerTemplate(t, [&made, t](GameObject&) { ++made[t]; });
    GameObject& root = GameObject::create("bloodPool");
    auto& pool = root.addComponent<script_objectPoolSpawner>();
    pool.objectList = {{"pool/a", 1}, {"pool/b", 2}};
    // The weights 1 and 2 add up to 3, and 10 / 3 gives three whole rounds: 3 * 1 = 3 copies of a,
    // then 3 * 2 = 6 of b. The one copy left over is drawn by weight.
    pool.poolCount = 10;
    pool.spawnActive = false;
    runFrames(1);
    EXPECT_EQ(pool.ObjectCount, 3);
    ASSERT_EQ(pool.SpawnedObjects().size(), 10u);
    // Stops at 9 because the tenth copy is random and may be either kind.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(pool.SpawnedObjects()[std::size_t(i)]->name(), i < 3 ? "a(Clone)" : "b(Clone)") << i;
    EXPECT_EQ(made["pool/a"] + made["pool/b"], 10);
    for (const auto& copy : pool.SpawnedObjects()) {
        EXPECT_EQ(copy->transform().parent(), &root.transform());
        // Copies are parked 300 units below the pool's own object.
        EXPECT_EQ(copy->transform().localPosition(), Vec3(0, -300, 0));
        EXPECT_FALSE(copy->activeSelf());
    }

    // Weighted draws over many tries follow the weights.
    int b = 0;
    // b should come up in 2 of 3 draws. Over 3000 draws the share varies by about 0.009, so a
    // margin of 0.03 rarely fails by chance.
    for (int i = 0; i < 3000; ++i) b += *pool.GetRandomObject() == "pool/b";
    EXPECT_NEAR(b / 3000.0, 2.0 / 3.0, 0.03);
}

TEST_F(WorldHelpersTest, PoolsWithoutWeightFallBackToTheFirstTemplate) {
    eng().registerTemplate("pool/a", [](GameObject&) {});
    eng().registerTemplate("pool/b", [](GameObject&) {});
    GameObject& root = GameObject::create("pool");
    auto& pool = root.addComponent<script_objectPoolSpawner>();
    // With a total weight of 0 there are no shares to hand out and no draw can succeed, so both
    // copies come from the first entry.
    pool.objectList = {{"pool/a", 0}, {"pool/b", 0}};
    pool.poolCount = 2;
    runFrames(1);
    ASSERT_EQ(pool.SpawnedObjects().size(), 2u);
    EXPECT_EQ(pool.SpawnedObjects()[1]->name(), "a(Clone)");
    // spawnActive was left alone, and by default the copies start active.
    EXPECT_TRUE(pool.SpawnedObjects()[1]->activeSelf());
    EXPECT_TRUE(logContains("Random zombie choice failed, trying plan B"));

    GameObject& emptyRoot = GameObject::create("empty");
    auto& empty = emptyRoot.addComponent<script_objectPoolSpawner>();
    empty.poolCount = 3;
    runFrames(1);
    // With no templates the requested count of 3 is ignored, and a draw returns null, which
    // callers have to check.
    EXPECT_TRUE(empty.SpawnedObjects().empty());
    EXPECT_EQ(empty.GetRandomObject(), nullptr);
}

TEST_F(WorldHelpersTest, TheMeshSwapsToTheReplacementOnlyWhileNearAhead) {
    GameObject& rig = GameObject::create("rig");
    GameObject& model = GameObject::create("model");
    auto& skin = model.addComponent<SkinnedMeshRenderer>();
    skin.setSharedMesh("zombieHigh");
    // The starting quality differs from the one set on the way back, so an untouched mesh can be
    // told from a restored one.
    skin.quality = SkinQuality::Bone4;
    auto& lod = model.addComponent<script_meshLOD>();
    lod.distance = 40.0f;
    lod.mesh = "zombieLow";
    lod.cameraMove = &rig;
    struct Step {
        float ahead;
        const char* mesh;
        SkinQuality quality;
        int level;
    };
    // The order matters, as each row starts from the state the last one left. The low mesh goes in
    // between 0 and 40 units ahead and the high one returns only beyond 40. At exactly 40, at 0 or
    // behind, the current mesh stays, which is why -5 shows the low mesh once and the high one
    // later.
    const Step steps[] = {
        {50.0f, "zombieHigh", SkinQuality::Bone4, 0}, {30.0f, "zombieLow", SkinQuality::Bone1, 1},
        {40.0f, "zombieLow", SkinQuality::Bone1, 1},  {-5.0f, "zombieLow", SkinQuality::Bone1, 1},
        {40.5f, "zombieHigh", SkinQuality::Bone2, 0}, {-5.0f, "zombieHigh", SkinQuality::Bone2, 0},
        {0.0f, "zombieHigh", SkinQuality::Bone2, 0},  {39.9f, "zombieLow", SkinQuality::Bone1, 1},
    };
    for (const Step& s : steps) {
        // The rig stays at the origin, so the model's z is its distance ahead.
        model.transform().setPosition({0, 0, s.ahead});
        runFrames(1);
        EXPECT_EQ(skin.sharedMesh(), s.mesh) << s.ahead;
        EXPECT_EQ(skin.quality, s.quality) << s.ahead;
        EXPECT_EQ(lod.level, s.level) << s.ahead;
    }
}

TEST_F(WorldHelpersTest, TheFlockIsScaredOnEveryFrameThePlayerIsNear) {
    // The player objects are created under these names before the scarer is added, because it
    // looks the player up by itself and already has it before the first frame.
    GameObject& playerRoot = GameObject::create("_PLAYER");
    GameObject& player = GameObject::create("Camera_Move");
    player.transform().setParent(&playerRoot.transform(), false);
    GameObject& birds = GameObject::create("birds");
    auto& flock = birds.addComponent<FlockController>();
    auto& scarer = birds.addComponent<FlockScarer>();
    scarer.flockController = &flock;
    scarer.scareDistance = 20.0f;
    EXPECT_EQ(scarer.player.get(), &player);

    birds.transform().setPosition({0, 0, 25});
    runFrames(3);
    EXPECT_EQ(flock.scares, 0);
    birds.transform().setPosition({0, 0, 20});
    runFrames(1);
    EXPECT_EQ(flock.scares, 0) << "strictly nearer than the scare distance";
    birds.transform().setPosition({0, 0, 19.9f});
    runFrames(3);
    // Three frames give three scares: nothing marks the flock as already scared.
    EXPECT_EQ(flock.scares, 3);
}

}  // namespace
}  // namespace hftest
