#pragma once
// The run scene started straight into play with a shipped weapon of our choosing made under the
// holder and picked up as a crate would, zombies of the pool placed ahead, and the fire input.
#include <string>

#include "../run/RunFixture.h"
#include "engine/Animation.h"
#include "run/world/script_enemyAction.h"
#include "ui/hud/HUDDigits.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/Weapon.h"
#include "weapons/script_weaponAction.h"

namespace hftest {

class WeaponFixture : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        startPlaying();
        runFrames(2);  // the precache has run
        holder = attr->weaponObject->getComponent<script_weaponAction>();
        hud = script_HUDMenu::instance();
    }
    void TearDown() override {
        script_weaponAction::InfiniteAmmo = false;
        RunFixture::TearDown();
    }

    // A new weapon object of that shipped template (high tier), set up but not in hand.
    template <typename W>
    W& make(const std::string& prefab) {
        engine::GameObject* g = eng().instantiate("DLC/weaponsHigh/mesh_" + prefab, &holder->transform());
        EXPECT_NE(g, nullptr) << prefab;
        W* w = g ? g->getComponent<W>() : nullptr;
        EXPECT_NE(w, nullptr) << prefab;
        return *w;
    }
    // What the holder does with a crate's weapon.
    static void pickUp(Weapon& w, float ammo) {
        w.weaponActive = true;
        w.SetAmmo(ammo);
        w.PickUp();
    }
    script_enemyAction& zombie(int node, float ahead, float side = 0.0f, float health = 1.0f) {
        engine::GameObject& g = holder->zombiePool->transform().child(std::size_t(node))->gameObject();
        auto* z = g.getComponent<script_enemyAction>();
        z->Reset(playerPos() + engine::Vec3(side, 0.0f, ahead));
        z->currentHealth = health;
        return *z;
    }
    engine::Vec3 playerPos() const { return move->transform().position(); }
    void press() { controls().SetShoot(true); }
    void release() { controls().SetShoot(false); }
    static float now() { return engine::Time::timeSinceLevelLoad(); }
    // The count on the HUD's ammunition digits.
    float shownAmmo() const {
        const script_ammoMeter* m = hud ? hud->ammoMeter.get() : nullptr;
        if (!m) return -1.0f;
        return m->isFloat ? m->ammo / 10.0f : m->ammo;
    }
    // True while the HUD's ammunition pop plays.
    bool ammoPopPlaying() const {
        if (!hud || !hud->ammoNode) return false;
        for (engine::Transform* child : hud->ammoNode->transform().children())
            if (auto* a = child->gameObject().getComponent<engine::Animation>(); a && a->isPlaying("anim_ammoScale"))
                return true;
        return false;
    }

    script_weaponAction* holder = nullptr;
    script_HUDMenu* hud = nullptr;
};

// Counts a weapon's events.
struct EventCounts {
    explicit EventCounts(Weapon& w) {
        w.OnFire.add([this] { ++fire; });
        w.OnReload.add([this] { ++reload; });
        w.OnEnemyHit.add([this] { ++hit; });
        w.OnIdle.add([this] { ++idle; });
        w.OnWindUp.add([this] { ++windUp; });
        w.OnWindDown.add([this] { ++windDown; });
    }
    int fire = 0, reload = 0, hit = 0, idle = 0, windUp = 0, windDown = 0;
};

}  // namespace hftest
