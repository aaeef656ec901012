// One shot per press: ammunition rounding, the reload cycle, bursts and area shots against a
// crowd, arrows and grenades timed by their flight, and arrow collection.
#include <gtest/gtest.h>

#include <set>

#include "WeaponFixture.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Physics.h"
#include "weapons/script_weaponLauncherProjectile.h"
#include "weapons/script_weaponShot.h"

namespace hftest {
namespace {

// Fires single shots: each press() stands for one new shot, and no release is needed in between.
// Tests pick a weapon up, wait with ready() until its reload time has passed, shoot, and step
// frames to see when hits, kills and reloads arrive. Projectile weapons are measured against the
// flight time that the projectile itself reports, so checks are placed just before and just after
// each expected moment.
class ShotWeaponTest : public WeaponFixture {
  protected:
    // The weapon in hand and past its first reload time (the last shot time is 0 at pick-up).
    void ready(script_weaponShot& w) {
        ASSERT_TRUE(runUntil([&] { return w.IsGunReadyToFire(); }, 200));
    }
    // Fires on the next frame, with the press made now.
    void shoot() {
        press();
        runFrames(1);
    }
    // One shot every time the weapon is ready, n shots in all.
    void shootTimes(script_weaponShot& w, int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(runUntil([&] { return w.IsGunReadyToFire(); }, 200));
            shoot();
        }
    }
};

// In order: 10 gives two magazines of 4; 3.2 rounds up to 4; 7 holds two bursts of 3; a burst of 0
// keeps nothing; 5 does not fill a magazine of 6; 12.1 rounds up to 13 and is cut to 12.
TEST_F(ShotWeaponTest, AmmunitionIsRoundedUpThenCutToWholeBurstsAndMagazines) {
    auto& w = make<script_weaponShot>("pistol");
    struct Case {
        int burst, magazine;
        float granted, kept;
    } cases[] = {{2, 4, 10.0f, 8.0f}, {1, -1, 3.2f, 4.0f}, {3, -1, 7.0f, 6.0f},
                 {0, -1, 5.0f, 0.0f}, {1, 6, 5.0f, 0.0f},  {1, 6, 12.1f, 12.0f}};
    for (const Case& c : cases) {
        w.shotsInBurst = c.burst;
        w.shotsBeforeReload = c.magazine;
        w.SetAmmo(c.granted);
        EXPECT_EQ(w.ammoActive, c.kept) << c.burst << " " << c.magazine << " " << c.granted;
    }
}

// The burst decides the cost and not the damage: 9 rounds fall to 6, while the zombie's health
// only goes from 2 to 1.
TEST_F(ShotWeaponTest, ABurstAtOneZombieSpendsTheBurstAndHitsItOnce) {
    auto& w = make<script_weaponShot>("pistol");
    EventCounts events(w);
    w.shotsInBurst = 3;
    w.shotsBeforeReload = -1;
    pickUp(w, 9.0f);
    runFrames(1);
    EXPECT_EQ(hud->currentType, "PISTOL");
    script_enemyAction& z = zombie(0, 10.0f, 0.0f, 2.0f);
    const int kills = stats->currentKills;
    ready(w);
    shoot();
    EXPECT_EQ(w.ammoActive, 6.0f);
    EXPECT_EQ(shownAmmo(), 6.0f);
    EXPECT_EQ(events.hit, 1);
    EXPECT_EQ(z.currentHealth, 1.0f) << "one hit, not three";
    runFrames(1);
    EXPECT_EQ(stats->currentKills, kills);
}

TEST_F(ShotWeaponTest, AMagazineReloadsAfterEveryFullMagazineAndAPressDuringTheReloadIsLost) {
    auto& w = make<script_weaponShot>("pistol");  // 6 shots a magazine, 0.35 s reload
    ASSERT_EQ(w.shotsBeforeReload, 6);
    EventCounts events(w);
    engine::Animation* anim = w.animObject->getComponent<engine::Animation>();
    pickUp(w, 18.0f);
    runFrames(1);
    for (int i = 1; i <= 5; ++i) shoot();  // a magazine weapon outside its reload fires on every press
    EXPECT_EQ(w.ammoActive, 13.0f);
    EXPECT_EQ(events.reload, 0);
    // The sixth shot empties the magazine, which raises the reload and sets the shot counter back
    // to 0.
    shoot();
    EXPECT_EQ(events.reload, 1);
    EXPECT_EQ(w.reloadShotCounter, 0);
    EXPECT_TRUE(anim->isPlaying("reload"));
    shoot();  // within the reload time: nothing, and the press is gone
    EXPECT_EQ(w.ammoActive, 12.0f);
    // Half a second outlasts the 0.35 s reload, so a press that had been stored would have fired
    // by now.
    runSeconds(0.5);
    EXPECT_EQ(w.ammoActive, 12.0f) << "the lost press does not fire later";
    shootTimes(w, 6);
    EXPECT_EQ(events.reload, 2);
    // Five shots, the sixth, and six more from the second magazine make 12. The press made during
    // the reload is not among them.
    EXPECT_EQ(events.fire, 12);
}

TEST_F(ShotWeaponTest, AWeaponThatNeverReloadsRaisesReloadAfterEveryShotAndKeepsItsRate) {
    auto& w = make<script_weaponShot>("pistol");
    w.shotsBeforeReload = -1;
    w.reloadTime = 0.3f;
    EventCounts events(w);
    pickUp(w, 3.0f);
    runFrames(1);
    const float start = now();
    int shots = 0;
    // Fire is pressed on every frame, far more often than the weapon allows. The three rounds need
    // 0.6 s from first to last shot, which fits into the one second.
    while (now() - start < 1.0f) {
        shoot();
        shots = events.fire;
    }
    EXPECT_EQ(shots, 3) << "one shot per 0.3 s";
    // Three shots raise only two reloads, since nothing is left to load after the third.
    EXPECT_EQ(events.reload, 2) << "not after the shot that spent the last round";
    runFrames(1);
    EXPECT_FALSE(w.weaponActive) << "empty: thrown away";
}

TEST_F(ShotWeaponTest, AnAreaShotAtACrowdHitsEachZombieOnceAndCountsEachKillOnce) {
    auto& w = make<script_weaponShot>("shotgun");  // 2.5 either side, 6 deep behind the first
    ASSERT_TRUE(w.areaOfEffect);
    // Three nearest per shot, room for one area entry: the area's entry (pool order) is also the
    // search's third, and would be listed twice.
    w.shotsInBurst = 3;
    w.maxTargets = 2;
    EventCounts events(w);
    pickUp(w, 6.0f);
    runFrames(1);
    // Pool order and distance differ on purpose: node 1 stands at 14 and node 2 at 12. The area
    // takes node 1 first, although node 2 is nearer.
    script_enemyAction& first = zombie(0, 10.0f, 0.0f, 2.0f);
    script_enemyAction& farInArea = zombie(1, 14.0f, 1.0f, 2.0f);
    script_enemyAction& nearInArea = zombie(2, 12.0f, -1.0f, 2.0f);
    ready(w);
    shoot();
    // The search finds the zombies at 10, 12 and 14, and the area adds the one at 14. It must not
    // be listed twice, so the list ends with the first zombie and the one at 14.
    EXPECT_EQ(events.hit, 2);
    EXPECT_EQ(first.currentHealth, 1.0f);
    EXPECT_EQ(farInArea.currentHealth, 1.0f) << "hit exactly once";
    EXPECT_EQ(nearInArea.currentHealth, 2.0f) << "its slot went to the area's entry";
    EXPECT_EQ(w.shotTarget.size(), holder->zombiePool->transform().children().size())
        << "the kill list is sized from the pool";

    // A crowd inside the area: every kill counted once.
    w.shotsInBurst = 1;
    w.maxTargets = 4;
    // With the first zombie at 10 the area reaches to 16 and 2.5 to either side, so all four are
    // inside. The zombie 3 to the side is just outside.
    std::vector<script_enemyAction*> crowd = {&zombie(0, 10.0f), &zombie(1, 12.0f, 1.0f),
                                              &zombie(2, 14.0f, -1.0f), &zombie(3, 15.0f, 2.0f)};
    script_enemyAction& beside = zombie(4, 12.0f, 3.0f);
    const int kills = stats->currentKills;
    ASSERT_TRUE(runUntil([&] { return w.IsGunReadyToFire(); }, 200));
    shoot();
    // The total is compared only after a further frame, when the reported kills have been added
    // up.
    runFrames(1);
    for (script_enemyAction* z : crowd) EXPECT_FALSE(z->is_alive);
    EXPECT_TRUE(beside.is_alive);
    EXPECT_EQ(stats->currentKills, kills + 4);
}

TEST_F(ShotWeaponTest, AnArrowKillsAtOnceWhenItArrivesQuicklyElseOnImpactAfterEightTenthsOfItsFlight) {
    auto& w = make<script_weaponShot>("crossbow");
    ASSERT_TRUE(w.IsArrowWeapon());
    ASSERT_FALSE(w.projectilePool.empty());
    struct Case {
        float speed;  // units per second over about 30 units
        bool killedAtOnce;
    } cases[] = {{300.0f, true}, {30.0f, false}};
    int node = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        pickUp(w, 6.0f);
        runFrames(1);
        // Every arrow in the pool is set, because which one flies next is up to the weapon.
        // Without a delay and with a multiplier of 1 / speed, the flight time becomes distance
        // over speed.
        for (auto& p : w.projectilePool) {
            p->initialDelay = 0.0f;
            p->projectileVelocity = c.speed;
            p->throwTimeMultiplier = 1.0f / c.speed;
        }
        // Each case takes a new pool node, as the zombie of the first case is already dead.
        script_enemyAction& z = zombie(node++, 20.0f);
        ASSERT_TRUE(runUntil([&] { return w.IsGunReadyToFire(); }, 200));
        press();
        runFrames(1);
        script_weaponLauncherProjectile& arrow = *w.projectilePool[std::size_t(w.projectileIndex)];
        EXPECT_EQ(arrow.ZombieTarget(), &z);
        EXPECT_EQ(w.ArrowReachTime(), arrow.GetDistanceUntilTarget());
        const float flight = arrow.GetTimeUntilTarget();
        if (c.killedAtOnce) {
            // About 30 units at 300 a second take 0.1 s, which counts as quick; at 30 a second
            // they take about 1 s and the kill waits for the impact.
            EXPECT_LE(flight, 0.15f);
            EXPECT_FALSE(z.is_alive);
            continue;
        }
        EXPECT_GT(flight, 0.5f);
        const int sounds = arrow.getComponent<engine::AudioSource>()->playCount();
        // For a flight of 1 s the checks fall at 0.77 s and 0.82 s, on either side of the kill at
        // 0.8 s.
        runSeconds(0.8 * flight - 0.03);
        EXPECT_TRUE(z.is_alive);
        runSeconds(0.05);
        EXPECT_FALSE(z.is_alive) << "killed 0.8 of the flight after the shot";
        EXPECT_EQ(arrow.getComponent<engine::AudioSource>()->playCount(), sounds + 1) << "the impact sound";
    }
}

// The two steps are told apart by time: 0.02 s after arrival only the target is dead, and 0.12 s
// after it the blast has come too. The zombie 12 to the side is out of its range.
TEST_F(ShotWeaponTest, AGrenadeKillsItsTargetOnArrivalAndTheBlastJustAfterEachOnce) {
    auto& w = make<script_weaponShot>("grenade_launcher");
    ASSERT_TRUE(w.IsGrenadeWeapon());
    script_weaponLauncherProjectile* grenade = w.Grenade();
    ASSERT_NE(grenade, nullptr);
    EventCounts events(w);
    pickUp(w, 4.0f);
    runFrames(1);
    script_enemyAction& target = zombie(0, 20.0f);
    script_enemyAction& nearby = zombie(1, 20.0f, 4.0f);  // inside the blast, outside the box
    script_enemyAction& far = zombie(2, 20.0f, 12.0f);
    const int kills = stats->currentKills;
    ready(w);
    press();
    runFrames(1);
    const float flight = grenade->GetTimeUntilTarget();
    EXPECT_GT(flight, 0.1f);
    runSeconds(flight - 0.04f);
    EXPECT_TRUE(target.is_alive);
    runSeconds(0.06f);
    EXPECT_FALSE(target.is_alive);
    EXPECT_TRUE(nearby.is_alive) << "the blast follows 0.07 s later";
    runSeconds(0.1f);
    EXPECT_FALSE(nearby.is_alive);
    EXPECT_TRUE(far.is_alive);
    runFrames(1);
    EXPECT_EQ(stats->currentKills, kills + 2);
    // The target also stands in the blast, so a second hit on it would make this 3.
    EXPECT_EQ(events.hit, 2) << "the target is hit once";
    EXPECT_EQ(grenade->explosions, 1);
}

TEST_F(ShotWeaponTest, AGrenadeWithNoTargetBlastsAHundredUnitsAheadAfterItsFlight) {
    auto& w = make<script_weaponShot>("grenade_launcher");  // its box ends 60 ahead
    script_weaponLauncherProjectile* grenade = w.Grenade();
    pickUp(w, 4.0f);
    runFrames(1);
    ready(w);
    // At 100 ahead the zombie is beyond the box, so it cannot become the target, yet it stands
    // where the grenade comes down.
    script_enemyAction& ahead = zombie(0, 100.0f, 2.0f);
    press();
    runFrames(1);
    EXPECT_NEAR(grenade->GetTargetPos().z - grenade->startPositionVec.z, 100.0f, 3.0f);
    EXPECT_EQ(grenade->velocityQuadracticABCCurrent(), grenade->velocityQuadracticABCMiss);
    const float flight = grenade->GetTimeUntilTarget();
    // The grenade has already exploded 0.03 s after the flight, but the blast kills come at 0.07
    // s. The next step reaches 0.09 s.
    runSeconds(flight + 0.03);
    EXPECT_TRUE(ahead.is_alive);
    EXPECT_EQ(grenade->explosions, 1);
    runSeconds(0.06);
    EXPECT_FALSE(ahead.is_alive) << "the blast list dies 0.07 s after the flight";
}

TEST_F(ShotWeaponTest, AProjectileCarriedBackByTheFloatingOriginStillArrivesOnTime) {
    auto& w = make<script_weaponShot>("grenade_launcher");
    script_weaponLauncherProjectile* grenade = w.Grenade();
    pickUp(w, 4.0f);
    ready(w);
    press();
    runFrames(1);
    const float flight = grenade->GetTimeUntilTarget();
    runSeconds(flight / 2);
    ASSERT_TRUE(grenade->beingThrown);
    // What the world does to everything it carries every hundred units.
    engine::Transform& carried = w.projectileObject->transform();
    // The projectile is moved in mid-flight. If its end point stayed behind, it would have 100
    // units more to go and would still be flying at the check below.
    carried.setPosition(carried.position() - engine::Vec3(0.0f, 0.0f, 100.0f));
    runSeconds(flight / 2 + 0.1);
    EXPECT_FALSE(grenade->beingThrown) << "arrived where its line was carried to";
}

TEST_F(ShotWeaponTest, OnlyALandedArrowIsCollectedOnceAndTheCrossbowShowsItsArrows) {
    auto& w = make<script_weaponShot>("crossbow");
    auto* pickup = w.gameObject().getComponentInChildren<ProjectilePickUp>();
    ASSERT_NE(pickup, nullptr);
    pickUp(w, 1.0f);
    runFrames(1);
    EXPECT_TRUE(w.KeepAfterOutOfAmmo);
    // One node of the model is shown for each arrow left, so with one arrow only the first node is
    // active.
    EXPECT_TRUE(w.arrowNodes[0]->activeSelf());
    EXPECT_FALSE(w.arrowNodes[1]->activeSelf());
    zombie(0, 30.0f);
    ready(w);
    press();
    runFrames(1);
    EXPECT_EQ(w.ammoActive, 0.0f);
    EXPECT_FALSE(w.arrowNodes[0]->activeSelf()) << "the last arrow leaves the model at once";
    script_weaponLauncherProjectile& arrow = *w.projectilePool[std::size_t(w.projectileIndex)];
    auto* collider = arrow.getComponent<engine::SphereCollider>();
    ASSERT_TRUE(arrow.beingThrown);
    // The handler is called directly to choose the moment: first in flight, then after landing,
    // then once more for an arrow already collected. Only the second call may give ammunition.
    pickup->OnProjectileCollision(*collider);
    EXPECT_EQ(w.ammoActive, 0.0f) << "an arrow in flight gives nothing";

    ASSERT_TRUE(runUntil([&] { return arrow.hitTarget; }, 200));
    EXPECT_TRUE(w.weaponActive) << "kept in hand while the arrow can still be reached";
    pickup->OnProjectileCollision(*collider);
    EXPECT_EQ(w.ammoActive, 1.0f);
    EXPECT_TRUE(ammoPopPlaying());
    EXPECT_TRUE(w.arrowNodes[0]->activeSelf()) << "shown at once";
    pickup->OnProjectileCollision(*collider);
    EXPECT_EQ(w.ammoActive, 1.0f) << "collected once";
}

TEST_F(ShotWeaponTest, TheEmptyCrossbowStaysForTheLastArrowsReachOverTheRunSpeedPlusASecond) {
    auto& w = make<script_weaponShot>("crossbow");
    auto* pickup = w.gameObject().getComponentInChildren<ProjectilePickUp>();
    pickUp(w, 1.0f);
    struct Case {
        float reach, speed, hold;
    } cases[] = {{30.0f, 15.0f, 3.0f}, {0.0f, 15.0f, 1.0f}};
    // The hold is the last arrow's distance divided by the run speed, plus one second: 30 / 15 + 1
    // = 3. With no distance only the second remains.
    for (const Case& c : cases) {
        w.arrowReachTime = c.reach;
        move->forwardSpeed = c.speed;
        pickup->OnFire();
        EXPECT_FLOAT_EQ(pickup->timeTillDrop, c.hold);
    }
}

TEST_F(ShotWeaponTest, FiringOverTheIdleLoopKeepsOneClipQueuedAtMost) {
    auto& w = make<script_weaponShot>("pistol");
    engine::Animation* anim = w.animObject->getComponent<engine::Animation>();
    pickUp(w, 30.0f);
    runFrames(1);
    shootTimes(w, 20);
    // Twenty shots in a row would leave a long queue if each one added a clip without clearing the
    // one still waiting.
    EXPECT_LE(anim->queuedCount(), 1u);
    EXPECT_EQ(w.ammoActive, 10.0f);
}

TEST_F(ShotWeaponTest, WithInfiniteAmmunitionTheCountNeverFalls) {
    auto& w = make<script_weaponShot>("magnum");
    script_weaponAction::InfiniteAmmo = true;
    pickUp(w, 6.0f);
    runFrames(1);
    shootTimes(w, 4);
    EXPECT_EQ(w.ammoActive, 6.0f);
    EXPECT_EQ(shownAmmo(), 6.0f);
}

}  // namespace
}  // namespace hftest
