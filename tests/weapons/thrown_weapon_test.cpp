// The thrown weapon: whole throws, one throw in flight at a time, the delayed appearance and the
// hit box around the landing point (strict edges, barrels set off), and the guards.
#include <gtest/gtest.h>

#include <vector>

#include "WeaponFixture.h"
#include "engine/Rendering.h"
#include "run/world/script_barrel.h"
#include "weapons/script_weaponThrown.h"

namespace hftest {
namespace {

// Each test makes its weapon with grenade(), picks it up and throws with tap(), then follows the
// flight through the weapon's thrown object.
class ThrownWeaponTest : public WeaponFixture {
  protected:
    // Also stores the weapon's thrown object in flying. Call it before shown() or any use of
    // flying, which is null until then.
    script_weaponThrown& grenade() {
        auto& w = make<script_weaponThrown>("frag_grenade");
        flying = w.thrownObjectScript.get();
        EXPECT_NE(flying, nullptr);
        return w;
    }
    bool shown() const { return flying->getComponent<engine::Renderer>()->enabled(); }
    // The frame runs while the button is down, so a tap costs one frame and the throw is already
    // under way when it returns.
    void tap() {
        press();
        runFrames(1);
        release();
    }
    script_beingThrown* flying = nullptr;
};

TEST_F(ThrownWeaponTest, AmmunitionIsWholeThrowsAndASecondTapWhileInFlightIsIgnored) {
    auto& w = grenade();
    EventCounts events(w);
    // 2.2 units are rounded up to 3 whole throws.
    pickUp(w, 2.2f);
    EXPECT_EQ(w.ammoActive, 3.0f);
    runFrames(1);
    EXPECT_EQ(shownAmmo(), 3.0f);
    tap();
    EXPECT_TRUE(flying->beingThrown);
    tap();  // used up by the question
    EXPECT_EQ(events.fire, 1);
    // Two taps but one throw: 3 - 1 = 2. The tap made during the flight neither fires nor spends
    // anything.
    EXPECT_EQ(w.ammoActive, 2.0f);
    ASSERT_TRUE(runUntil([&] { return !flying->beingThrown; }, 300));
    // With the flight over, these frames give a remembered tap its chance to fire. The count must
    // stay at 1 until a new tap.
    runFrames(5);
    EXPECT_EQ(events.fire, 1) << "the ignored tap is not kept";
    tap();
    EXPECT_EQ(events.fire, 2);
}

TEST_F(ThrownWeaponTest, TheThrowAppearsAfterItsDelayAndIsLaidOutFromThePlayerThen) {
    auto& w = grenade();
    flying->initialDelay = 0.3f;
    // Without the random part of the range, the landing distance can be compared exactly with
    // attackRange below.
    flying->attackRangeRandom = 0.0f;
    pickUp(w, 3.0f);
    runFrames(1);
    tap();
    const float thrownAt = now();
    // At 0.02 s a frame this is 14 frames, just short of the 0.3 s delay. The 0.04 s further down
    // brings it to 0.32 s, just past it.
    runSeconds(0.28);
    EXPECT_FALSE(shown()) << "nothing seen during the delay";
    // While this flag is set the throw has not been laid out yet. It clears when the object
    // appears, so the end point follows where the player is then and not where the button was
    // pressed.
    EXPECT_TRUE(flying->checkThrowLoc);
    // Taken two frames before the check, hence the tolerance of 0.05 for sideways movement in
    // between.
    const float xAtAppearance = playerPos().x;
    runSeconds(0.04);
    EXPECT_GT(now() - thrownAt, 0.3f);
    EXPECT_TRUE(shown());
    EXPECT_FALSE(flying->checkThrowLoc);
    EXPECT_EQ(flying->impactPoint, float(flying->attackRange));
    EXPECT_NEAR(flying->endTOX, xAtAppearance, 0.05f);
    EXPECT_GE(flying->spinStart, 1.0f);
    EXPECT_LE(flying->spinEnd, 358.0f);
    ASSERT_TRUE(runUntil([&] { return !flying->beingThrown; }, 300));
    EXPECT_FALSE(shown());
    EXPECT_EQ(flying->landings, 1);
}

TEST_F(ThrownWeaponTest, TheHitBoxIsStrictAndABarrelInsideIsAttackedAndSetOffATenthLater) {
    auto& w = grenade();
    flying->attackRangeRandom = 0.0f;
    // With no delay and no side offset, the flight is laid out on the next frame and lands
    // straight ahead, so the box can be worked out beforehand.
    flying->initialDelay = 0.0f;
    flying->initialXOffset = 0.0f;
    flying->initialTOY = 0.4f;  // starting this low it lands on the first frame of its flight
    pickUp(w, 3.0f);
    runFrames(1);
    tap();
    ASSERT_TRUE(flying->beingThrown);
    script_barrel* barrel = nullptr;
    script_enemyAction* barrelActor = nullptr;
    for (engine::Transform* t : holder->zombiePool->transform().children())
        if (auto* b = t->gameObject().getComponent<script_barrel>()) {
            barrel = b;
            barrelActor = t->gameObject().getComponent<script_enemyAction>();
            break;
        }
    ASSERT_NE(barrel, nullptr);
    // The landing point is laid out from where the player is on the next frame.
    const float land = flying->impactPoint = float(flying->attackRange);
    const float depth = flying->impactDepth, width = flying->impactWidth;
    // The player runs on for one frame before the landing is laid out, which moves the box by
    // speed times 0.02 s. At a speed of 10 that would be 0.2, far more than the 0.01 margins of
    // the cases.
    const float ahead = land + move->forwardSpeed * 0.02f;
    // Each edge is tried 0.01 inside and 0.01 outside: far, near and one side. Three of the six
    // must be hit.
    struct Case {
        float z, x;
        bool hit;
    } cases[] = {{ahead + depth - 0.01f, 0.0f, true}, {ahead + depth + 0.01f, 0.0f, false},
                 {ahead - depth + 0.01f, 0.0f, true}, {ahead - depth - 0.01f, 0.0f, false},
                 {ahead, width - 0.01f, true},        {ahead, width + 0.01f, false}};
    std::vector<script_enemyAction*> placed;
    int node = 0;
    for (const Case& c : cases) {
        // Barrels share the pool with the zombies, so their nodes are skipped and each case gets a
        // zombie of its own.
        while (holder->zombiePool->transform()
                   .child(std::size_t(node))
                   ->gameObject()
                   .getComponent<script_barrel>())
            ++node;
        placed.push_back(&zombie(node++, c.z, c.x));
    }
    // The barrel goes to the middle of the box, where it is sure to be hit. Its health is set
    // after Reset(), so that the placing cannot overwrite it.
    barrelActor->Reset(playerPos() + engine::Vec3(0.0f, 0.0f, ahead));
    barrelActor->currentHealth = 1.0f;
    // Everything happens in this one frame: the layout, the landing and the hits. More frames
    // would carry the player away from the positions worked out above.
    runFrames(1);
    ASSERT_FALSE(flying->beingThrown);
    for (std::size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(!placed[i]->is_alive, cases[i].hit) << "case " << i;
    EXPECT_FALSE(barrelActor->is_alive) << "attacked";
    // Three zombies inside the edges plus the barrel.
    EXPECT_EQ(flying->lastHits, 4);
    // The barrel dies at once but its explosion is a delayed call. It is still pending here, and
    // after 0.12 s, past the tenth of a second, it has run.
    EXPECT_TRUE(barrel->isInvoking("SetShouldExplodeNow"));
    runSeconds(0.12);
    EXPECT_FALSE(barrel->isInvoking("SetShouldExplodeNow"));
}

TEST_F(ThrownWeaponTest, WithInfiniteAmmunitionTheCountStaysAndTheWarningStillRuns) {
    auto& w = grenade();  // warns at 1
    script_weaponAction::InfiniteAmmo = true;
    // One unit is exactly the warning level, so a single throw must flash the counter even though
    // nothing is spent.
    pickUp(w, 1.0f);
    runFrames(1);
    tap();
    EXPECT_EQ(w.ammoActive, 1.0f);
    EXPECT_TRUE(hud->ammoFlashing);
    EXPECT_TRUE(w.weaponActive);
}

TEST_F(ThrownWeaponTest, AThrownWeaponWithoutAWeaponRowThrowsNothing) {
    // The id is set while the template is being built, so the weapon has it when it looks up its
    // row.
    eng().registerTemplate("test/rowless", [](engine::GameObject& r) {
        r.addComponent<script_weaponThrown>().xmlId = "no_such_weapon";
    });
    engine::GameObject* g = eng().instantiate("test/rowless", &holder->transform());
    auto* w = g->getComponent<script_weaponThrown>();
    EXPECT_TRUE(logContains("no weapon row \"no_such_weapon\""));
    // No row means no thrown object is made, and the tap below then has nothing to throw.
    EXPECT_EQ(w->thrownObjectScript.get(), nullptr);
    pickUp(*w, 3.0f);
    runFrames(1);
    tap();
    runFrames(1);
    EXPECT_EQ(w->ammoActive, 3.0f) << "nothing thrown, nothing spent";
}

}  // namespace
}  // namespace hftest
