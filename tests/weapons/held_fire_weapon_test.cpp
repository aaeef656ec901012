// Held-fire weapons: the rapid-fire state machine with and without a wind-up, bullets against
// pickup units, and the fueled weapon's cycles, fuel use, push-back and the infinite switch.
#include <gtest/gtest.h>

#include <vector>

#include "WeaponFixture.h"
#include "weapons/script_weaponRapidFire.h"

namespace hftest {
namespace {

using RapidState = script_weaponRapidFire::WeaponState;
using FuelState = script_weaponFueled::WeaponState;

// Works a held trigger frame by frame: a weapon is picked up with an amount in units, press()
// holds fire until release(), and the tests read the state, the raised events, the ammunition and
// the HUD after a chosen number of frames. The rapid-fire weapons turn units into bullets, the
// fueled ones into tenths that are spent in whole cycles.
class HeldFireWeaponTest : public WeaponFixture {};

// The steps lie one frame apart: swapping in, idle, shooting on the frame of the press, and the
// first bullet on the frame after it.
TEST_F(HeldFireWeaponTest, WithoutAWindUpHoldingFireShootsAtOnceAndTheFirstShotLeavesOnTheNextFrame) {
    auto& w = make<script_weaponRapidFire>("smg");  // 10 shots a second, no wind-up
    EventCounts events(w);
    pickUp(w, 2.0f);
    EXPECT_EQ(w.STATE(), RapidState::SWAPPING_TO);
    runFrames(1);
    EXPECT_EQ(w.STATE(), RapidState::IDLE);
    zombie(0, 10.0f, 0.0f, 100.0f);
    press();
    runFrames(1);
    EXPECT_EQ(w.STATE(), RapidState::SHOOTING) << "on the frame fire is pressed";
    EXPECT_EQ(events.fire, 0);
    runFrames(1);
    EXPECT_EQ(events.fire, 1) << "the last shot time is 0 after set-up";
    EXPECT_EQ(events.hit, 1);
    runSeconds(0.5);
    // Half a second at 10 shots a second gives 5, plus the first shot makes 6. One either way
    // allows for frame rounding.
    EXPECT_NEAR(events.fire, 6, 1);
    release();
    runFrames(1);
    EXPECT_EQ(w.STATE(), RapidState::IDLE) << "no wind-down: straight back";
    // Idle is raised once after the swap and once more after the release.
    EXPECT_EQ(events.idle, 2);
}

TEST_F(HeldFireWeaponTest, AWindUpReleasedOnceEndsInAWindDownAndFireIsRaisedOncePerBurst) {
    auto& w = make<script_weaponRapidFire>("minigun");  // must wind up 0.6 s
    ASSERT_TRUE(w.windUpForFire);
    EventCounts events(w);
    pickUp(w, 4.0f);
    runFrames(1);
    press();
    runFrames(1);
    EXPECT_EQ(w.STATE(), RapidState::WIND_UP);
    release();
    runFrames(2);
    press();  // pressed again, but the wind-up failed
    // The wait is longer than the 0.6 s wind-up, so a second press that rescued the failed wind-up
    // would be shooting by now.
    runSeconds(0.7);
    EXPECT_NE(w.STATE(), RapidState::SHOOTING);
    EXPECT_EQ(events.windDown, 1);
    EXPECT_EQ(events.fire, 0);

    // A clean wind-up: one OnFire for the whole burst.
    ASSERT_TRUE(runUntil([&] { return w.STATE() == RapidState::SHOOTING; }, 200));
    runSeconds(0.5);
    EXPECT_GT(w.shotsFired, 5);
    EXPECT_EQ(events.fire, 1);
}

TEST_F(HeldFireWeaponTest, ReleasingOnTheLastBulletRaisesTheReleaseAndEndsInThrowAway) {
    auto& w = make<script_weaponRapidFire>("smg");
    EventCounts events(w);
    // A tenth of a unit at 10 bullets a unit is exactly one bullet.
    pickUp(w, 0.1f);  // one bullet
    runFrames(1);
    press();
    runFrames(1);
    const int idles = events.idle;
    release();
    // The bullet is still fired although the trigger is already up. The release raises idle, but
    // the empty weapon ends in THROW_AWAY and not in IDLE.
    runFrames(1);  // the last shot and the release on one frame
    EXPECT_EQ(w.shotsFired, 1);
    EXPECT_EQ(events.idle, idles + 1);
    EXPECT_EQ(w.STATE(), RapidState::THROW_AWAY);
    EXPECT_EQ(w.ammoActive, 0.0f);
    runFrames(1);
    EXPECT_FALSE(w.weaponActive);
}

TEST_F(HeldFireWeaponTest, BulletsAreUnitsTimesTheMultiplierAndTheHudShowsBullets) {
    auto& w = make<script_weaponRapidFire>("smg");  // 10 bullets a unit
    pickUp(w, 2.5f);
    runFrames(1);
    EXPECT_EQ(shownAmmo(), 25.0f);
    press();
    // The first frame enters the shooting state and the second fires, so releasing here leaves
    // exactly one shot: 25 bullets become 24, or 2.4 units.
    runFrames(2);
    release();
    ASSERT_EQ(w.shotsFired, 1);
    EXPECT_EQ(w.totalBullets, 24.0f);
    EXPECT_EQ(w.ammoActive, 24.0f / 10.0f);
    EXPECT_EQ(shownAmmo(), 24.0f);
    EXPECT_EQ(holder->GetAmmoCount(), w.ammoActive);

    script_weaponAction::InfiniteAmmo = true;
    press();
    runSeconds(0.5);
    EXPECT_GT(w.shotsFired, 2);
    EXPECT_EQ(shownAmmo(), 24.0f) << "unchanged with the switch on";
}

TEST_F(HeldFireWeaponTest, FuelIsKeptInWholeCyclesAndCountedInTenths) {
    auto& w = make<script_weaponFueled>("chainsaw");
    // The cycle length must be set before SetAmmo, which cuts to whole cycles: 7.3 holds three
    // cycles of 2, so 6 is kept.
    w.attackTime = 2.0f;
    w.SetAmmo(7.3f);
    EXPECT_EQ(w.ammoActive, 6.0f);
    w.weaponActive = true;
    w.PickUp();
    runFrames(1);
    // The first frame turns the 6 units into 60 tenths, and the HUD divides by ten again.
    EXPECT_EQ(w.ammoActive, 60.0f);
    EXPECT_EQ(shownAmmo(), 6.0f);
    EXPECT_EQ(hud->currentType, w.ammoType);
}

TEST_F(HeldFireWeaponTest, ATapBurnsOneWholeCycleAndHitsTheClosestZombieEveryFrameShovingItBack) {
    auto& w = make<script_weaponFueled>("chainsaw");  // a box 6 ahead
    w.attackTime = 2.0f;
    EventCounts events(w);
    pickUp(w, 6.0f);
    runFrames(1);
    ASSERT_EQ(w.ammoActive, 60.0f);
    script_enemyAction& z = zombie(0, 3.0f, 0.0f, 1000.0f);
    press();
    runFrames(1);
    EXPECT_EQ(w.STATE(), FuelState::SHOOTING) << "winding up passes straight on";
    EXPECT_EQ(w.ammoActive, 60.0f);
    release();
    runFrames(1);
    // A cycle of 2 units is 20 tenths. The first shooting frame takes one, and the rest is burnt
    // although fire is already released, so 60 ends at 40.
    EXPECT_EQ(w.ammoActive, 59.0f) << "a drain on the first shooting frame";
    // Pushed 5 units along the run while it stays the closest, i.e. while it is in the box.
    const float zAhead = z.transform().position().z - playerPos().z;
    // From 3 ahead the push of 5 takes the zombie to about 8, past the box that ends at 6, so it
    // is hit only once.
    EXPECT_GT(zAhead, 6.0f);
    EXPECT_EQ(events.hit, 1);
    ASSERT_TRUE(runUntil([&] { return w.STATE() == FuelState::IDLE; }, 300));
    EXPECT_EQ(w.ammoActive, 40.0f) << "the started cycle costs exactly 20";
    EXPECT_EQ(shownAmmo(), 4.0f);
    EXPECT_EQ(events.fire, 1);
    EXPECT_EQ(events.windDown, 1);
}

TEST_F(HeldFireWeaponTest, WithInfiniteFuelTheCountIsRefreshedButDoesNotFall) {
    auto& w = make<script_weaponFueled>("flamethrower");
    script_weaponAction::InfiniteAmmo = true;
    pickUp(w, 4.0f);  // ten cycles of 0.4 s
    ASSERT_EQ(w.ammoActive, 4.0f);
    runFrames(1);
    // The count is read after the first frame, because that frame changes it from units to tenths.
    const float fuel = w.ammoActive;
    press();
    runSeconds(1.0);
    EXPECT_EQ(w.ammoActive, fuel);
    EXPECT_EQ(shownAmmo(), fuel / 10.0f);
}

}  // namespace
}  // namespace hftest
