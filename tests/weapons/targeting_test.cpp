// The target box over the run scene's zombie pool, and slow-device blood of a hit.
#include <gtest/gtest.h>

#include "../run/RunFixture.h"
#include "run/world/script_barrel.h"
#include "run/world/script_enemyAction.h"
#include "weapons/BloodShotManager.h"
#include "weapons/EnemyHitter.h"
#include "weapons/TargetFinder.h"
#include "weapons/script_weaponAction.h"

namespace hftest {
namespace {

// Every test here aims one TargetFinder at the zombie pool of the loaded run scene. SetUp picks
// actors out of that pool, and each test places them with Reset() at an offset from the fixed
// shooter point, then asks closest() or the finder itself what it sees.
class TargetingTest : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        loadRunScene();
        // The holder comes from attr, so it is read only after loadRunScene(). The finder is
        // handed the holder before any search, and the pool walked below is the holder's own, so
        // the collected actors are the ones being searched.
        holder = attr->weaponObject->getComponent<script_weaponAction>();
        finder.WeaponAction(holder);
        // These three numbers give the box used in all the cases: more than 2 and less than 10
        // ahead, and less than 2 to either side, because the spread of 4 is the full width.
        finder.minRange = 2.0f;
        finder.attackRange = 10.0f;
        finder.attackSpread = 4.0f;
        pool = holder->zombiePool.get();
        for (engine::Transform* t : pool->transform().children()) {
            auto* e = t->gameObject().getComponent<script_enemyAction>();
            // The first barrel and the first three zombies are kept in pool order. The ordering
            // test relies on this when it puts the farther zombie at the lower index.
            if (e->is_barrel && !barrel) barrel = e;
            if (!e->is_barrel && zombies.size() < 3) zombies.push_back(e);
        }
        ASSERT_NE(barrel, nullptr);
    }
    // Asks for a single target and returns null when nothing qualifies, so a test can check both
    // who is chosen and that nobody is.
    engine::GameObject* closest(bool excludeBarrels = true) {
        engine::GameObject* slot[1] = {nullptr};
        finder.GetClosestTargets(slot, 1, shooter, excludeBarrels);
        return slot[0];
    }

    script_weaponAction* holder = nullptr;
    engine::GameObject* pool = nullptr;
    TargetFinder finder;
    std::vector<script_enemyAction*> zombies;
    script_enemyAction* barrel = nullptr;
    // The shooter stands away from the origin on purpose. An offset of 5 ahead is world z 55, so a
    // search that forgot to subtract the shooter would find it far outside the 2 to 10 range.
    const engine::Vec3 shooter{1.0f, 0.0f, 50.0f};
};

TEST_F(TargetingTest, TheBoxIsStrictOnEveryEdgeAndIgnoresHeight) {
    script_enemyAction& z = *zombies[0];
    // Edges are tried in pairs: 2.0 ahead misses and 2.01 hits, 10.0 misses and 9.99 hits, 2.0
    // aside misses and 1.99 hits. The two height cases stay at 5 ahead, so only the height could
    // rule them out.
    struct Case {
        engine::Vec3 offset;
        bool hit;
    } cases[] = {
        {{0.0f, 0.0f, 2.0f}, false},   // exactly minRange ahead
        {{0.0f, 0.0f, 10.0f}, false},  // exactly attackRange ahead
        {{2.0f, 0.0f, 5.0f}, false},   // exactly half the spread aside
        {{-2.0f, 0.0f, 5.0f}, false}, {{0.0f, 0.0f, 2.01f}, true},  {{0.0f, 0.0f, 9.99f}, true},
        {{1.99f, 0.0f, 5.0f}, true},  {{-1.99f, 0.0f, 5.0f}, true}, {{0.0f, 6.0f, 5.0f}, true},  // above
        {{0.0f, -3.0f, 5.0f}, true},                                                             // below
        {{0.0f, 0.0f, -5.0f}, false},                                                            // behind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y << "," << c.offset.z);
        z.Reset(shooter + c.offset);
        EXPECT_EQ(finder.IsTargetInRange(shooter, z.transform().position()), c.hit);
        // The same case goes through the pool search as well, so the single-point check and the
        // search must agree on each edge.
        EXPECT_EQ(closest() == &z.gameObject(), c.hit);
    }
    z.Reset(shooter + engine::Vec3(0.0f, 3.0f, 4.0f));
    // The result is a squared distance: 3 up and 4 ahead give 9 + 16 = 25. Height counts here
    // although the box ignores it, so compare it with squared limits.
    EXPECT_FLOAT_EQ(TargetFinder::GetMinDistanceToTarget(shooter, z.transform().position()), 25.0f);
}

TEST_F(TargetingTest, OnlyActivePlacedLiveEnemiesCountAndBarrelsWhenAllowed) {
    script_enemyAction& z = *zombies[0];
    z.Reset(shooter + engine::Vec3(0.0f, 0.0f, 5.0f));
    ASSERT_EQ(closest(), &z.gameObject());
    // One condition is broken at a time and put back before the next, so each null has exactly one
    // cause. The zombie stays 5 ahead, well inside the box, throughout.
    z.onPlayField = false;
    EXPECT_EQ(closest(), nullptr) << "not placed";
    z.onPlayField = true;
    z.is_alive = false;
    EXPECT_EQ(closest(), nullptr) << "dead";
    z.is_alive = true;
    z.gameObject().setActive(false);
    EXPECT_EQ(closest(), nullptr) << "inactive";
    z.gameObject().setActive(true);

    // The barrel is nearer than the zombie, 3 against 5 ahead. Leaving barrels out must therefore
    // give the zombie, and letting them in must change the answer.
    barrel->Reset(shooter + engine::Vec3(0.0f, 0.0f, 3.0f));
    EXPECT_EQ(closest(true), &z.gameObject());
    EXPECT_EQ(closest(false), &barrel->gameObject()) << "a barrel is a target like a zombie";
}

TEST_F(TargetingTest, NearestFirstThenNoneAndNothingPastTheCount) {
    // The farther zombie has the lower index, so pool order would give the wrong answer. In
    // squared distance it is 64 against 0.25 + 16 = 16.25 for the second one.
    zombies[0]->Reset(shooter + engine::Vec3(0.0f, 0.0f, 8.0f));
    zombies[1]->Reset(shooter + engine::Vec3(0.5f, 0.0f, 4.0f));
    engine::GameObject* marker = pool;  // any non-null object
    // Filling the slots with a non-null marker shows which ones the search wrote. With a count of
    // 4 and two targets, slots 2 and 3 must be cleared to null while slot 4 keeps the marker.
    std::vector<engine::GameObject*> slots(5, marker);
    finder.GetClosestTargets(slots, 4, shooter, true);
    EXPECT_EQ(slots[0], &zombies[1]->gameObject());
    EXPECT_EQ(slots[1], &zombies[0]->gameObject());
    EXPECT_EQ(slots[2], nullptr);
    EXPECT_EQ(slots[3], nullptr);
    EXPECT_EQ(slots[4], marker) << "untouched";

    // Without this the zombies at 8 and 4 ahead would still stand in the box and fill the first
    // slots of the next search.
    for (auto* z : zombies) z->Init();  // off the play field
    std::vector<engine::GameObject*> three(3, marker);
    zombies[2]->Reset(shooter + engine::Vec3(0.0f, 0.0f, 6.0f));
    finder.GetClosestTargets(three, 3, shooter, true);
    EXPECT_EQ(three, (std::vector<engine::GameObject*>{&zombies[2]->gameObject(), nullptr, nullptr}));
}

TEST_F(TargetingTest, AnAimedHandleMissesARecycledNode) {
    script_enemyAction& z = *zombies[0];
    z.Reset(shooter + engine::Vec3(0.0f, 0.0f, 5.0f));
    // The handle remembers the life it was aimed at, not just the address. After the second
    // Reset() the node is the same object and in range, yet the old handle gives null while a
    // fresh one finds it.
    TargetHandle aimed(&z);
    EXPECT_EQ(aimed.get(), &z);
    z.Reset(shooter + engine::Vec3(0.0f, 0.0f, 6.0f));  // a new life of the same node
    EXPECT_EQ(aimed.get(), nullptr);
    EXPECT_EQ(TargetHandle(&z).get(), &z);
}

TEST_F(TargetingTest, SlowDeviceBloodTakesAFreeSplatTowardsThePlayerAndStillDamagesWhenNoneIsFree) {
    // The flag is shared by the whole program, so the test sets it back to true at its end.
    Hollowfield::deviceFast = false;
    engine::GameObject* splats = holder->bloodShotPool.get();
    ASSERT_NE(splats, nullptr);
    runFrames(1);  // the splats go back to the pool
    EnemyHitter hit;
    hit.bloodShotPool = splats;
    hit.bloodShotScale = 7.0f;
    // A damage of 0.1 against 100 health keeps the zombie alive through the first hit, so the
    // second one can still show a loss of health.
    hit.damgeValue = 0.1f;
    hit.deathAnimNames = {"death01"};
    script_enemyAction& z = *zombies[0];
    z.Reset(shooter + engine::Vec3(0.0f, 0.0f, 5.0f));
    z.currentHealth = 100.0f;
    hit.AttackZombie(z);
    int taken = 0;
    script_bloodShot* shot = nullptr;
    // Counts the splats in use rather than stopping at the first, because one hit may take only
    // one from the pool.
    for (engine::Transform* t : splats->transform().children())
        if (auto* s = t->gameObject().getComponent<script_bloodShot>(); s->onPlayfield) {
            ++taken;
            shot = s;
        }
    ASSERT_EQ(taken, 1);
    const engine::Vec3 zp = z.transform().position();
    // The splat sits half a unit nearer the shooter than the zombie: z 54.5 for a zombie at 55,
    // with the same x.
    EXPECT_FLOAT_EQ(shot->transform().position().z, zp.z - 0.5f);
    EXPECT_FLOAT_EQ(shot->transform().position().x, zp.x);
    EXPECT_EQ(shot->impactScale, 7.0f);

    // Marking each splat as in use empties the pool by hand, so the next hit finds none free and
    // must still do its damage.
    for (engine::Transform* t : splats->transform().children())
        t->gameObject().getComponent<script_bloodShot>()->onPlayfield = true;
    const float health = z.currentHealth;
    hit.AttackZombie(z);
    EXPECT_LT(z.currentHealth, health) << "damaged without a splat";
    hit.AttackZombie(*barrel);  // barrels never bleed
    Hollowfield::deviceFast = true;
}

}  // namespace
}  // namespace hftest
