// The weapon base on the inert stand-in weapon of the run scene: keeping an empty weapon, the
// throw-away clip's visibility (also while paused), the first-shot funnel, the bayonet and the
// kills it and a gun report in one frame.
#include <gtest/gtest.h>

#include "../run/RunFixture.h"
#include "engine/Animation.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "run/script_gameGUI.h"
#include "run/world/script_enemyAction.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/Content.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponComponent.h"
#include "weapons/script_weaponAction.h"

namespace hftest {
namespace {

// Runs the weapon base inside a started run. Weapon 1 is replaced by an inert one, and the tests
// drive it through SwapWeapons(), its events and zombies placed ahead of the player.
class WeaponBaseTest : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        startPlaying();
        runFrames(2);  // the precache has run
        holder = attr->weaponObject->getComponent<script_weaponAction>();
        // Must come before w1 and model are looked up, as it destroys the weapon that was in slot
        // 1.
        useInertWeapon1();
        w1 = holder->weaponList[1].Object->getComponent<Weapon>();
        model = w1->animObject->getComponent<engine::Animation>();
        hud = script_HUDMenu::instance();
        // Gives the HUD an icon object of its own, whose active state the bayonet tests read.
        hud->bayonetIcon = &engine::GameObject::create("bayonetIcon");
    }
    // The base is tested on the inert stand-in (a weapon that fires nothing): weapon 1 becomes one.
    void useInertWeapon1() {
        eng().registerTemplate("test/inertWeapon", [](engine::GameObject& r) {
            hf::weapons::buildInertWeapon(r, "pistol", "pistol");
        });
        // The old object is remembered first and destroyed last, so the slot already holds the new
        // weapon when the old one goes.
        engine::GameObject* shipped = holder->weaponList[1].Object.get();
        holder->weaponList[1].Object = eng().instantiate("test/inertWeapon", &holder->transform());
        engine::destroy(shipped);
    }
    // A zombie of the pool, placed ahead of the player.
    script_enemyAction& placeZombie(int node, float ahead, float side = 0.0f) {
        engine::GameObject& g = holder->zombiePool->transform().child(std::size_t(node))->gameObject();
        auto* z = g.getComponent<script_enemyAction>();
        z->Reset(playerPos() + engine::Vec3(side, 0.0f, ahead));
        z->currentHealth = 1.0f;
        return *z;
    }
    engine::Vec3 playerPos() const { return move->transform().position(); }
    // A bayonet on weapon 1, set up before it wakes.
    Bayonet& addBayonet(float killDelay, float restriction) {
        engine::GameObject& g = engine::createChild(w1->gameObject(), "bayonet");
        g.setActive(false);
        auto& b = g.addComponent<Bayonet>();
        b.weapon = w1;
        b.zombieKillDelay = killDelay;
        b.PostShotRestristionTime = restriction;
        b.targetFinder.attackRange = 5.0f;
        b.targetFinder.minRange = 0.0f;
        b.targetFinder.attackSpread = 3.0f;
        b.enemyHitter.damgeValue = 10.0f;
        b.enemyHitter.deathAnimNames = {"death01"};
        b.bayonentGeo = &engine::createChild(g, "bayonetGeo");
        g.setActive(true);
        return b;
    }

    script_weaponAction* holder = nullptr;
    Weapon* w1 = nullptr;
    engine::Animation* model = nullptr;
    script_HUDMenu* hud = nullptr;
};

TEST_F(WeaponBaseTest, AKeptEmptyWeaponStaysThenDropsAndStaysVisibleThroughAPause) {
    holder->SwapWeapons(1, 5.0f);
    runFrames(1);
    ASSERT_TRUE(w1->isVisible);
    // Set before the ammunition is taken away, otherwise the empty weapon would be dropped on the
    // next processed frame, as it is once the flag is cleared below.
    w1->KeepAfterOutOfAmmo = true;
    w1->SetAmmo(0.0f);
    runFrames(5);
    EXPECT_TRUE(w1->weaponActive) << "kept in hand";
    EXPECT_TRUE(w1->isVisible);
    w1->KeepAfterOutOfAmmo = false;
    runFrames(1);
    EXPECT_FALSE(w1->weaponActive) << "dropped on the next processed frame";
    EXPECT_TRUE(model->isPlaying("throwAway"));
    EXPECT_EQ(hud->currentType, "NONE");

    // Paused mid-clip: still shown, however long the pause.
    script_gameGUI::gamePaused = true;
    engine::Time::setTimeScale(0.0f);
    // Unpaused, 200 frames would be 4 s, far beyond the 60 frames the clip is later given to end.
    // A check that counted frames instead of game time would hide the weapon here.
    runFrames(200);
    EXPECT_TRUE(w1->isVisible);
    script_gameGUI::gamePaused = false;
    engine::Time::setTimeScale(1.0f);
    ASSERT_TRUE(runUntil([&] { return !w1->isVisible; }, 60)) << "hidden once the clip has ended";
    EXPECT_FALSE(model->isPlaying("throwAway"));
}

TEST_F(WeaponBaseTest, TheFirstShotFunnelIsSentOncePerWeapon) {
    Weapon* w5 = holder->weaponList[5].Object->getComponent<Weapon>();
    // Counts the sent events of this one name. The tests compare counts taken before and after,
    // because the list may already hold some.
    auto funnels = [] {
        int n = 0;
        for (const auto& name : eventNames()) n += name == "funnel.nuf";
        return n;
    };
    const int before = funnels();
    w1->OnFire.invoke();
    w1->OnFire.invoke();
    w5->OnFire.invoke();
    w5->OnFire.invoke();
    // Four shots, two from each weapon, but one event for each weapon.
    EXPECT_EQ(funnels() - before, 2);

    // A player who has fired before: the next run's weapons send nothing.
    stats->weaponEverFired = 1;
    // Both the live stats and the stored profile say the player has fired, and both are set before
    // the new run starts, when its weapons are set up.
    PlayerProfile::SetInt(PlayerProfile::CloudId::WeaponEverFired, 1);
    ASSERT_TRUE(RunStarter::StartRun());
    runFrames(2);
    const int afterStart = funnels();
    // Looked up again through the holder, because w1 was found before the run was restarted.
    holder->weaponList[1].Object->getComponent<Weapon>()->OnFire.invoke();
    EXPECT_EQ(funnels(), afterStart);
}

TEST_F(WeaponBaseTest, TheBayonetWaitsOutItsRestrictionWhileFiringContinues) {
    Bayonet& b = addBayonet(0.0f, 2.0f);
    holder->SwapWeapons(1, 10.0f);
    EXPECT_TRUE(b.IsActive);
    EXPECT_TRUE(w1->KeepAfterOutOfAmmo);
    EXPECT_TRUE(hud->bayonetIcon->activeSelf());
    script_enemyAction& z = placeZombie(0, 3.0f);
    // A shot every second for five seconds: no lunge.
    for (int frame = 0; frame < 250; ++frame) {
        if (frame % 50 == 0) w1->OnFire.invoke();
        // The player keeps running, so the zombie is moved along to stay 3 ahead. Only the
        // restriction then holds the lunge back.
        z.transform().setPosition(playerPos() + engine::Vec3(0.0f, 0.0f, 3.0f));
        runFrames(1);
        ASSERT_TRUE(b.IsActive) << "frame " << frame;
    }
    // The last shot fell on frame 200 and the loop ended after frame 249, so 50 frames of 0.02 s
    // have passed since.
    const double lastShot = engine::Time::time() - 0.02 * 50;
    // Then it lunges about 2 s after the last shot.
    bool lunged = false;
    // About one more second is needed, and 200 frames leave room for 4 s, so a lunge that does not
    // come fails the test instead of hanging it.
    for (int frame = 0; frame < 200 && !lunged; ++frame) {
        z.transform().setPosition(playerPos() + engine::Vec3(0.0f, 0.0f, 3.0f));
        runFrames(1);
        lunged = !b.IsActive;
    }
    ASSERT_TRUE(lunged);
    EXPECT_NEAR(engine::Time::time() - lastShot, 2.0, 0.05);
    // The kill delay is 0, so the zombie dies in the same frame as the lunge.
    EXPECT_FALSE(z.is_alive);
    EXPECT_FALSE(b.bayonentGeo->activeSelf());
    EXPECT_FALSE(hud->bayonetIcon->activeSelf());
    EXPECT_TRUE(model->isPlaying("bayoneting"));
}

TEST_F(WeaponBaseTest, ALastUnitLungeThrowsTheWeaponWithItsOwnClipAndStaysKeptWithoutADelay) {
    // The clip has to exist on the model, as the test checks that it is playing.
    model->addClip({"bayonetThrow", 0.5f, engine::WrapMode::Once});
    Bayonet& b = addBayonet(0.0f, 0.0f);
    b.throwAwayAnim = "bayonetThrow";
    // A single unit left makes the lunge the weapon's last act, which selects the throw-away lunge
    // clip. With 4 units further down the plain one is chosen.
    holder->SwapWeapons(1, 1.0f);
    EXPECT_EQ(b.GetLungeAnim(), "bayonetThrow");
    script_enemyAction& z = placeZombie(0, 3.0f);
    runFrames(1);
    ASSERT_FALSE(b.IsActive);
    EXPECT_FALSE(z.is_alive);
    EXPECT_TRUE(model->isPlaying("bayonetThrow"));
    EXPECT_EQ(w1->throwAwayAnimName, "") << "the lunge clip already throws it away";
    // Nothing clears the keep flag after an immediate kill: the empty weapon stays in hand.
    w1->SetAmmo(0.0f);
    runFrames(60);
    EXPECT_TRUE(w1->KeepAfterOutOfAmmo);
    EXPECT_TRUE(w1->weaponActive);
    // The next pick-up re-arms and brings the weapon's own throw-away clip back.
    holder->SwapWeapons(1, 4.0f);
    EXPECT_TRUE(b.IsActive);
    EXPECT_EQ(w1->throwAwayAnimName, "throwAway");
    EXPECT_EQ(b.GetLungeAnim(), "bayoneting");
    // An empty name means no separate drop clip, as the bayonet has a throwing lunge of its own.
    // Once that name is cleared the weapon's own clip is given instead.
    EXPECT_EQ(b.GetDropAnim(), "");
    b.throwAwayAnim.clear();
    EXPECT_EQ(b.GetDropAnim(), "throwAway");
}

TEST_F(WeaponBaseTest, TheKillDelayShrinksWithSpeedAndAStandingPlayerWaitsThePlainDelay) {
    Bayonet& b = addBayonet(0.6f, 0.0f);
    const float start = attr->startSpeed;
    // The expected delay shrinks as speed grows over the start speed: twice as fast gives 0.6 / 2
    // = 0.3. Speeds of zero and below fall back to the plain 0.6 instead of being divided by.
    struct Case {
        float speed, delay;
    } cases[] = {{start, 0.6f}, {2.0f * start, 0.3f}, {0.0f, 0.6f}, {-1.0f, 0.6f}};
    for (const Case& c : cases) {
        // The speed is set directly and no frame runs before the check, so nothing can change it
        // in between.
        move->forwardSpeed = c.speed;
        EXPECT_FLOAT_EQ(b.GetKillDelay(), c.delay) << "speed " << c.speed;
    }
}

TEST_F(WeaponBaseTest, ADelayedKillLandsOnceAndReArmsWhenTheTargetDiedOrWasRecycled) {
    Bayonet& b = addBayonet(0.5f, 0.0f);
    holder->SwapWeapons(1, 10.0f);
    script_enemyAction& z = placeZombie(0, 3.0f);
    // One frame is enough to start the lunge, as there is no restriction. The kill itself is due
    // 0.5 s later, which leaves time to interfere.
    runFrames(1);
    ASSERT_FALSE(b.IsActive);
    EXPECT_FALSE(z.causeDeath) << "harmless while the kill is pending";
    EXPECT_TRUE(z.is_alive);
    // A shot kills it first: one kill, and the bayonet comes back.
    const int kills = stats->currentKills;
    // The gun's own hitter makes the kill while the bayonet's is still pending.
    w1->enemyHitter.damgeValue = 5.0f;
    w1->enemyHitter.AttackZombie(z);
    // Runs well past the 0.5 s, so the bayonet's kill has come due. The count must have risen by
    // one, not two.
    runSeconds(1.0);
    EXPECT_EQ(stats->currentKills, kills + 1);
    EXPECT_TRUE(b.IsActive);
    EXPECT_TRUE(b.bayonentGeo->activeSelf());
    EXPECT_TRUE(hud->bayonetIcon->activeSelf());

    // The target's node is placed again (a new zombie) before the kill lands: not hit.
    script_enemyAction& z2 = placeZombie(1, 3.0f);
    runFrames(1);
    ASSERT_FALSE(b.IsActive);
    // The new life starts 40 ahead, far beyond the reach of 5, so the bayonet is not simply drawn
    // into another lunge at it once it is armed again.
    z2.Reset(playerPos() + engine::Vec3(0.0f, 0.0f, 40.0f));
    runSeconds(1.0);
    EXPECT_TRUE(z2.is_alive) << "its new life is not hit";
    EXPECT_EQ(stats->currentKills, kills + 1);
    EXPECT_TRUE(b.IsActive);
}

TEST_F(WeaponBaseTest, KillsOfABayonetAndAGunInOneFrameCountTwiceAndDeadEnemiesNone) {
    script_enemyAction& a = placeZombie(0, 30.0f);
    script_enemyAction& c = placeZombie(1, 30.0f, 2.0f);
    // Two separate hitters stand for the two weapons. They are called directly, so the distance of
    // 30 plays no part.
    EnemyHitter bayonetHit, gunHit;
    bayonetHit.damgeValue = gunHit.damgeValue = 5.0f;
    const int kills = stats->currentKills;
    bayonetHit.AttackZombie(a);
    gunHit.AttackZombie(c);
    gunHit.AttackZombie(c);  // already dead: no second kill
    // The three hits come before any frame runs, so both kills fall into the same frame and must
    // still be counted one by one.
    runFrames(1);
    EXPECT_EQ(stats->currentKills, kills + 2);
    EXPECT_FALSE(a.is_alive);
    EXPECT_FALSE(c.is_alive);
}

TEST_F(WeaponBaseTest, DamageRandomizerTexturesAndUVScroll) {
    engine::GameObject& g = engine::createChild(w1->gameObject(), "extras");
    // The three extras sit on one inactive child and wake together once each has its weapon and
    // its material or limits.
    g.setActive(false);
    auto& dmg = g.addComponent<DamageRandomizer>();
    dmg.weapon = w1;
    dmg.MinDamage = 2.0f;
    dmg.MaxDamage = 4.0f;
    dmg.damageCurve = engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);
    auto& blood = g.addComponent<WeaponBloodDisplay>();
    blood.weapon = w1;
    blood.material = engine::Material::create("gun");
    blood.cleanTexture = engine::Texture::create("clean", 4, 4);
    blood.bloodTexture = engine::Texture::create("bloody", 4, 4);
    auto& uv = g.addComponent<WeaponUVAnimator>();
    uv.weapon = w1;
    uv.material = engine::Material::create("belt");
    g.setActive(true);

    // The damage is random, so one shot would prove little. Each of the 20 must stay within 2 and
    // 4.
    for (int i = 0; i < 20; ++i) {
        w1->OnFire.invoke();
        EXPECT_GE(w1->enemyHitter.damgeValue, 2.0f);
        EXPECT_LE(w1->enemyHitter.damgeValue, 4.0f);
    }
    // The pick-up puts the clean texture on, and the first enemy hit swaps it for the bloody one.
    holder->SwapWeapons(1, 5.0f);
    EXPECT_EQ(blood.material->mainTexture(), blood.cleanTexture);
    w1->OnEnemyHit.invoke();
    EXPECT_EQ(blood.material->mainTexture(), blood.bloodTexture);

    runFrames(50);  // one second of processed frames
    // Fifty frames scroll the texture by -2 in x, or -0.04 a frame.
    EXPECT_NEAR(uv.material->mainTextureOffset().x, -2.0f, 1e-4f);
    uv.UVSpeed = -1.0f;
    // Ten more frames would take the offset to -2.4 if it still ran. A negative speed stops the
    // scroll where it is and does not reverse it.
    runFrames(10);
    EXPECT_NEAR(uv.material->mainTextureOffset().x, -2.0f, 1e-4f) << "switched off";
}

}  // namespace
}  // namespace hftest
