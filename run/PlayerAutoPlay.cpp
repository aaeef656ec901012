/*
 * Plays a run without a person by choosing a steering direction and pressing the shoot button
 * through TouchControls2. GetAIDirection asks direction(), which picks the zombie to avoid,
 * decides on firing, then lets the plan, the pickups and finally the avoidance claim the turn in
 * that order. With a chainsaw plan, sawMidAir takes over both fire and steering and may hand the
 * steering back. The helpers return an empty optional for "no opinion", which is different from 0,
 * "hold this course". Target choice and tap timing carry over between calls through prevTarget,
 * AIShooting and pressedAt_.
 */
#include "run/PlayerAutoPlay.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engagement/AnalyticsHelper.h"
#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/StaticRegistry.h"
#include "run/PlayerInGameAttributes.h"
#include "run/input/TouchControls2.h"
#include "run/script_bonusAction.h"
#include "run/script_bonusPool.h"
#include "run/script_moveAction.h"
#include "run/world/DogGraveSpawner.h"
#include "run/world/TileHazards.h"
#include "run/world/script_enemyAction.h"
#include "weapons/Weapon.h"
#include "weapons/script_weaponAction.h"
#include "weapons/script_weaponRapidFire.h"
#include "weapons/script_weaponShot.h"
#include "weapons/script_weaponThrown.h"
#include "weapons/tables/WeaponData.h"

float PlayerAutoPlay::GetAIDirection() {
    const float d = direction();
    if (d != 0.0f)
        if (AnalyticsHelper* a = AnalyticsHelper::GetInstance()) a->Steered();
    return d;
}

// Picks the nearest live zombie of this pool between nearZ and farZ ahead and steers onto it, or
// sideOffset beside it. Barrels are skipped, since touching one is not the meeting the plan wants.
std::optional<float> PlayerAutoPlay::meetZombie(const engine::GameObject& pool, const engine::Vec3& player,
                                                float sideOffset, float nearZ, float farZ) {
    const engine::Transform* poolNode = &pool.transform();
    float bestZ = farZ, dx = 0.0f;
    bool found = false;
    script_enemyAction::InPlay().walk([&](script_enemyAction& enemy) {
        if (!enemy.is_alive || enemy.is_barrel) return;
        const engine::Transform& node = enemy.transform();
        if (node.parent() != poolNode) return;
        const engine::Vec3 d = node.position() - player;
        // The last test drops zombies more than 45 degrees off the line ahead. Lowering bestZ with
        // each hit leaves the nearest one at the end of the walk.
        if (d.z < nearZ || d.z > bestZ || d.x * d.x > d.z * d.z) return;
        bestZ = d.z;
        dx = d.x;
        found = true;
    });
    if (!found) return std::nullopt;
    // Aim at the zombie's centre, or beside it on the side the player already is.
    const float aim = dx - (dx > 0.0f ? sideOffset : -sideOffset);
    // Within 0.1 units counts as on course, which keeps the steering from flipping left and right
    // around the aim.
    if (aim * aim < 0.01f) return 0.0f;
    return aim > 0.0f ? 1.0f : -1.0f;
}

float PlayerAutoPlay::direction() {
    PlayerInGameAttributes* attr = owner_.attr.get();
    if (!attr || !attr->weaponObject) return 0.0f;
    script_weaponAction* holder = holder_.get(attr->weaponObject.get());
    if (!holder || !holder->zombiePool) return 0.0f;

    const engine::Vec3 player = owner_.transform().position();
    engine::Vec3 targetOffset{0.0f};
    script_enemyAction* target =
        FindTarget(*holder->zombiePool, player, prevTarget.get(), changeThreshhold, targetOffset);
    // A weapon in hand fires whenever its own target box holds a target (it aims at the nearest).
    bool wantFire = target && targetOffset.z < 6.0f && targetOffset.x * targetOffset.x < 0.25f;
    Weapon* held = holder->HeldWeapon();
    // This branch must return before the general fire() call below: sawMidAir has already set the
    // button for this step, and a second call could overrule it.
    if (plan.sawMidAir && plan.dieBefore <= 0 && !plan.holdFire && HoldsChainsaw(*holder)) {
        const std::optional<float> d = sawMidAir(*holder, player, held);
        if (d) return *d;
        if (!target) return SteerToCrate(*holder, player, 80.0f);
        prevTarget = target;
        return targetOffset.x > 0.0f ? -1.0f : 1.0f;
    }
    if (plan.holdFire || plan.dieBefore > 0) wantFire = false;
    // The weapon's own target box is asked only when the simple test said no and the plan allows
    // shooting.
    if (held && !wantFire && !plan.holdFire && plan.dieBefore <= 0) {
        engine::GameObject* slot[1] = {nullptr};
        held->targetFinder.GetClosestTargets(slot, 1, player, false);
        wantFire = slot[0] != nullptr;
    }
    fire(wantFire, held);
    // Once the distance reaches dieBefore the player stops seeking a zombie, but the line above
    // still holds fire for as long as dieBefore is set. With no zombie to meet, steering falls
    // through to the rules below.
    if (plan.dieBefore > 0 && owner_.distanceCount < float(plan.dieBefore)) {
        if (const std::optional<float> d = meetZombie(*holder->zombiePool, player, 0.0f)) return *d;
    } else if (plan.glanceZombies) {
        if (const std::optional<float> d = meetZombie(*holder->zombiePool, player, glanceOffset)) return *d;
    }
    if (plan.avoidPickups) {
        if (!target) return 0.0f;
        prevTarget = target;
        return targetOffset.x > 0.0f ? -1.0f : 1.0f;
    }
    if (!target) return SteerToCrate(*holder, player, 80.0f);
    // A pickup nearer than the zombie to avoid is worth the turn; a zombie still far off leaves
    // time to reach one further ahead first.
    const float reach = targetOffset.z > 12.0f ? 60.0f : targetOffset.z;
    // A 0 here means either no pickup or one already lined up, and in both cases the turn goes to
    // avoiding the zombie.
    if (const float toCrate = SteerToCrate(*holder, player, reach); toCrate != 0.0f) return toCrate;
    // Remembered so that the next FindTarget call favours the same zombie and the player doesn't
    // waver between two.
    prevTarget = target;
    return targetOffset.x > 0.0f ? -1.0f : 1.0f;
}

bool PlayerAutoPlay::HoldsChainsaw(const script_weaponAction& holder) {
    const WeaponData::Data* row = WeaponData::Instance().Get(holder.GetWeaponID());
    return row && row->trackableID == "chainsaw" && holder.HeldWeapon();
}

bool PlayerAutoPlay::Airborne() const {
    const engine::GameObject* rig = owner_.glanceObject.get();
    const auto* anim = rig ? rig->getComponent<engine::Animation>() : nullptr;
    return anim && anim->isPlaying("cameraJump");
}

// Gives a run distance comparable with distanceCount, not an offset from the player. Only fences
// within lineUpFrom units ahead are reported.
std::optional<float> PlayerAutoPlay::nextFence() {
    if (!fences_) {
        // The fences are looked for once a second at most: a scene may have none.
        const double now = engine::Time::time();
        // fencesSoughtAt_ starts below 0, so the first search is made at once; a failed one is
        // repeated after a second.
        if (fencesSoughtAt_ >= 0.0 && now - fencesSoughtAt_ < 1.0) return std::nullopt;
        fencesSoughtAt_ = now;
        fences_ = engine::Engine::current().findObjectOfType<TileHazards>();
        if (!fences_) return std::nullopt;
    }
    float ahead[1];
    const float at = owner_.distanceCount;
    if (fences_->FencesBetween(at, at + lineUpFrom, ahead, 1) < 1) return std::nullopt;
    return ahead[0];
}

// Sets the fire button itself, then returns a direction, or none when direction() should do its
// usual avoidance.
std::optional<float> PlayerAutoPlay::sawMidAir(const script_weaponAction& holder, const engine::Vec3& player,
                                               Weapon* held) {
    const engine::GameObject& pool = *holder.zombiePool;
    engine::GameObject* inReach[1] = {nullptr};
    if (held) held->targetFinder.GetClosestTargets(inReach, 1, player, true);
    const bool airborne = Airborne();
    // On the ground the saw runs only for a zombie about to be met head-on.
    bool wantFire = inReach[0] && airborne;
    if (inReach[0] && !airborne) {
        const engine::Vec3 d = inReach[0]->transform().position() - player;
        // Less than 2.5 units ahead and less than 0.9 to the side.
        wantFire = d.z < 2.5f && d.x * d.x < 0.81f;
    }
    fire(wantFire, held);
    // The floor of 1 keeps the reach below from shrinking to nothing when the player is barely
    // moving.
    const float speed = std::max(owner_.forwardSpeed, 1.0f);
    if (airborne) {
        // Time left in the air, counted from the jump clip. With jumpTime 1.5, the clip at 0.5 s
        // and speed 10, 1 s is left and zombies up to 16 units ahead can be steered for; the reach
        // never drops below 6.
        const float left =
            jumpTime - std::max(0.0f, hf::run::clipTime(owner_.glanceObject.get(), "cameraJump"));
        return meetZombie(pool, player, 0.0f, 0.0f, std::max(6.0f, speed * left + 6.0f));
    }
    const std::optional<float> fence = nextFence();
    if (!fence) return std::nullopt;
    const float fenceZ = *fence - owner_.distanceCount;
    // A zombie before the fence and in the way is avoided first.
    engine::Vec3 offset{0.0f};
    // Passing no previous target and a threshold of 0 gives the plain nearest zombie, without the
    // stickiness direction() uses.
    if (const script_enemyAction* near = FindTarget(pool, player, nullptr, 0.0f, offset);
        near && offset.z < fenceZ && offset.z < 12.0f && offset.x * offset.x < 2.25f)
        return std::nullopt;
    // The landing zone starts one unit past the fence and ends where the jump would. A fence 20
    // units ahead at speed 10 gives a zone from 21 to 35.
    return meetZombie(pool, player, 0.0f, fenceZ + 1.0f, fenceZ + speed * jumpTime);
}

// Takes the nearest eligible pickup strictly ahead and turns towards it, giving 0 when there is
// none or when it is within 0.3 units of the player's line.
float PlayerAutoPlay::SteerToCrate(const script_weaponAction& holder, const engine::Vec3& player,
                                   float within) const {
    const script_bonusPool* pool = holder.bonusPool.get();
    if (!pool) return 0.0f;
    const script_bonusAction* best = nullptr;
    float bestZ = within;
    float dx = 0.0f;
    const auto consider = [&](const script_bonusAction* pickup) {
        if (!pickup || !pickup->onPlayfield || pickup->HasBeenPickedUp()) return;
        // A weapon sought: a pickup holding another would take it out of the hand.
        if (plan.seekWeapon > 0 && pickup->bonusInWeaponArray != 0 &&
            pickup->bonusInWeaponArray != plan.seekWeapon)
            return;
        const engine::Vec3 d = pickup->transform().position() - player;
        if (d.z > 0.0f && d.z < bestZ) {
            bestZ = d.z;
            best = pickup;
            dx = d.x;
        }
    };
    for (const auto& ref : pool->weaponCrates) consider(ref.get());
    consider(pool->lastDeath.get());
    consider(pool->bestDeath.get());
    consider(pool->upsellGrave.get());
    // Both spawners are read through their common base so one loop covers them; a prop without a
    // script_bonusAction yields null, which consider() skips.
    for (const script_propsSpawner* spawner :
         {static_cast<const script_propsSpawner*>(pool->dogSpawner.get()),
          static_cast<const script_propsSpawner*>(pool->armourSpawner.get())})
        if (spawner)
            for (const auto& prop : spawner->PropPool())
                if (prop) consider(prop->getComponentInChildren<script_bonusAction>(true));
    if (!best || dx * dx < 0.09f) return 0.0f;
    return dx > 0.0f ? 1.0f : -1.0f;
}

bool PlayerAutoPlay::HoldsFire(const Weapon& weapon) {
    return dynamic_cast<const script_weaponRapidFire*>(&weapon) ||
           dynamic_cast<const script_weaponFueled*>(&weapon);
}

// Only shot and thrown weapons can report a shot under way; for others the tap gap alone sets the
// pace.
bool PlayerAutoPlay::ShotUnderWay(const Weapon& weapon) {
    if (const auto* shot = dynamic_cast<const script_weaponShot*>(&weapon))
        return !shot->IsGunReadyToFire() || shot->KillsPending();
    if (const auto* thrown = dynamic_cast<const script_weaponThrown*>(&weapon))
        return thrown->thrownObjectScript && thrown->thrownObjectScript->beingThrown;
    return false;
}

// Turns the wish to fire into button presses. Called once per step, it holds the button for
// weapons that want it held and otherwise runs a press, release and wait cycle timed from
// pressedAt_.
void PlayerAutoPlay::fire(bool want, Weapon* held) {
    TouchControls2* controls = TouchControls2::GetInstance();
    const double now = engine::Time::time();
    const auto press = [&] {
        if (controls) controls->SetShoot(true);
        AIShooting = true;
        pressedAt_ = now;
    };
    const auto release = [&] {
        if (controls) controls->SetShoot(false);
        AIShooting = false;
    };
    // Something else let go of the button (a run's end, the intro taking the tap).
    if (AIShooting && controls && !controls->Shooting()) AIShooting = false;
    if (!want) {
        // Releases at once, even if the current tap is younger than tapHold.
        if (AIShooting) release();
        return;
    }
    if (held && HoldsFire(*held)) {
        if (!AIShooting) press();
        return;
    }
    // Taps: down for tapHold, then up until the next one is due and worth giving.
    if (AIShooting) {
        // With the defaults, a press at 0 s is released on the first step from 0.05 s, and the
        // next press can come from 0.2 s.
        if (now - pressedAt_ >= double(tapHold)) release();
        return;
    }
    if (pressedAt_ >= 0.0 && now - pressedAt_ < double(tapGap)) return;
    if (held && ShotUnderWay(*held)) return;
    press();
}

// Scores each live actor by its distance and keeps the lowest. Barrels count here, unlike in
// meetZombie. When nothing qualifies, offset is left as the caller set it.
script_enemyAction* PlayerAutoPlay::FindTarget(const engine::GameObject& pool, const engine::Vec3& player,
                                               const script_enemyAction* previous, float changeThreshold,
                                               engine::Vec3& offset) {
    script_enemyAction* target = nullptr;
    float bestScore = 30.0f;  // only targets scoring below this count
    // The actors in play, in the pool's order; a node out of play is never a target.
    const engine::Transform* poolNode = &pool.transform();
    script_enemyAction::InPlay().walk([&](script_enemyAction& enemy) {
        if (!enemy.is_alive) return;
        const engine::Transform& node = enemy.transform();
        if (node.parent() != poolNode) return;
        const engine::Vec3 d = node.position() - player;
        if (d.z < 0.0f || d.x * d.x > 25.0f) return;
        float score = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // With a threshold of 40, a previous target 20 units away scores -20 and beats even a new
        // one at 5. It is therefore kept until it dies, falls behind or drifts more than 5 units
        // aside.
        if (&enemy == previous) score -= changeThreshold;
        if (score < bestScore) {
            bestScore = score;
            target = &enemy;
            offset = d;
        }
    });
    return target;
}
