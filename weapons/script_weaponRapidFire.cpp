/*
 * Runs the two weapons that attack for as long as the fire control is held: one spends counted
 * bullets at a fixed rate, the other burns fuel in whole attack cycles. Both are state machines in
 * which STATE enters a state and does its one-time work, such as events and clips, while
 * ProcessWeapon calls the handler of the current state. PickUp enters SWAPPING_TO, whose handler
 * converts the ammunition into the unit used for firing, so it has to run before the first shot.
 * An empty weapon ends in THROW_AWAY.
 */
#include "weapons/script_weaponRapidFire.h"

#include <algorithm>
#include <cmath>

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "run/input/TouchControls2.h"
#include "run/script_moveAction.h"
#include "run/world/script_enemyAction.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/BloodShotManager.h"
#include "weapons/script_weaponAction.h"

namespace {
// The one clock for all start times and intervals below, in seconds; stored times are comparable
// only with this value.
float now() {
    return engine::Time::timeSinceLevelLoad();
}
bool fireHeld() {
    const TouchControls2* controls = TouchControls2::GetInstance();
    // Without touch controls the fire control counts as released.
    return controls && controls->Shooting();
}
// The tuning both held-fire weapons share.
const WeaponData::Data* loadCommon(Weapon& w, const std::string& elementId, std::string& ammoType) {
    const WeaponData::Data* row = WeaponData::Instance().GetByWeaponID(elementId);
    // Row 0 is the empty hand and has no tuning. On null the callers return early and keep the
    // values they had.
    if (!row || row->Index == 0) return nullptr;
    w.targetFinder.LoadFromXML(row->PrefabData);
    w.enemyHitter.damgeValue = row->PrefabData.Damage;
    w.enemyHitter.BloodShotPool(w.bloodShotPool.get());
    w.enemyHitter.trackableType = script_trackables::KillType::WEAPON;
    w.ammoWarning = row->PrefabData.AmmoWarning;
    ammoType = row->PrefabData.AmmoIconName;
    return row;
}
// The whole cycles in amount. A cycle that float cannot hold exactly (0.4 s) must not lose one:
// 4 s of 0.4 s cycles is ten cycles, not nine and a remainder.
float wholeCycles(float amount, float cycle) {
    if (cycle <= 0.0f || amount <= 0.0f) return 0.0f;
    // The remainder is dropped: 4.5 s of 0.4 s cycles is 11.25 cycles, so 11 * 0.4 = 4.4 s remain.
    // The small addition only lifts quotients that rounding left just under a whole number.
    return std::floor(amount / cycle + 1e-4f) * cycle;
}
void stopAudioOf(Weapon& w) {
    if (auto* a = w.getComponent<engine::AudioSource>()) a->stop();
}
}  // namespace

// ---------------------------------------------------------------- rapid fire

void script_weaponRapidFire::Init() {
    Weapon::Init();
    targetFinder.WeaponAction(weaponAction.get());
    Reset();
}

void script_weaponRapidFire::Reset() {
    failedWindUp = false;
    // Despite its name, timeSinceLastFired holds the moment of the last shot, not an elapsed time.
    timeSinceLastFired = startTime = 0.0f;
    ammoActive = totalBullets = 0.0f;
    weaponActive = false;
    shotParticlesPlaying(false);
    state_ = WeaponState::NONE;
}

void script_weaponRapidFire::LoadXMLData(const std::string& elementId) {
    const WeaponData::Data* row = loadCommon(*this, elementId, ammoType);
    if (!row) return;
    windUpTime = row->PrefabData.WindUpTime;
    windDownInterupt = row->PrefabData.WindDownInterupt;
    ammoMultiplier = float(row->PrefabData.AmmoModifier);
    fireRate = float(row->PrefabData.FireRate);
}

void script_weaponRapidFire::PickUp() {
    Weapon::PickUp();
    // Comes after the base pick-up; the display, the bullet count and the clips are set up by the
    // next ProcessWeapon.
    STATE(WeaponState::SWAPPING_TO);
}

bool script_weaponRapidFire::IsShooting() const {
    return fireHeld();
}

void script_weaponRapidFire::shotParticlesPlaying(bool on) {
    for (const auto& p : shotParticles)
        if (engine::ParticleSystem* ps = p.get()) {
            if (on)
                ps->play();
            else
                ps->stop();
        }
}

void script_weaponRapidFire::STATE(WeaponState s) {
    state_ = s;
    engine::Animation* anim = model();
    switch (s) {
        case WeaponState::NONE:
            break;
        case WeaponState::SWAPPING_TO:
        case WeaponState::THROW_AWAY:
            shotParticlesPlaying(false);
            break;
        case WeaponState::IDLE:
            failedWindUp = false;
            OnIdle.invoke();
            shotParticlesPlaying(false);
            break;
        case WeaponState::WIND_UP:
            startTime = now();
            failedWindUp = false;
            if (anim && anim->hasClip("startFire")) anim->play("startFire");
            OnWindUp.invoke();
            break;
        case WeaponState::SHOOTING:
            // With windUpForFire the event marks the start of a burst and is sent once here;
            // without it, UpdateShooting sends it for every shot.
            if (windUpForFire) OnFire.invoke();
            shotParticlesPlaying(true);
            break;
        case WeaponState::WIND_DOWN:
            // UpdateWindDown measures from this moment how soon the wind-down may be interrupted.
            startTime = now();
            failedWindUp = false;
            if (anim) {
                if (anim->hasClip("stopFire")) {
                    anim->crossFade("stopFire", 0.1f);
                    queueAfterRunning(*anim, "idle", 0.1f);
                } else {
                    anim->crossFade("idle", 0.1f);
                }
            }
            OnWindDown.invoke();
            shotParticlesPlaying(false);
            break;
    }
}

void script_weaponRapidFire::ProcessWeapon() {
    OnUpdate.invoke();
    switch (state_) {
        case WeaponState::SWAPPING_TO:
            UpdateSwapWeapon();
            break;
        case WeaponState::IDLE:
            UpdateIdle();
            break;
        case WeaponState::WIND_UP:
            UpdateWindUp();
            break;
        case WeaponState::SHOOTING:
            UpdateShooting();
            break;
        case WeaponState::WIND_DOWN:
            UpdateWindDown();
            break;
        case WeaponState::THROW_AWAY:
            // Called on every ProcessWeapon for as long as the state stays THROW_AWAY.
            ThrowAway();
            break;
        case WeaponState::NONE:
            break;
    }
}

void script_weaponRapidFire::UpdateSwapWeapon() {
    ToggleVisibility(true);
    if (hud) {
        hud->SetWeaponType(ammoType, false);
        hud->SetAmmoCount(int(ammoMultiplier * ammoActive));
    }
    // Ammunition is picked up in larger units and fired as bullets: 5 units with a multiplier of
    // 20 make 100 bullets. From here on totalBullets is the leading count and ammoActive is
    // derived from it.
    totalBullets = ammoActive * ammoMultiplier;
    if (engine::Animation* anim = model()) {
        anim->play("startUp");
        queueAfterRunning(*anim, "idle", 0.0f);
    }
    // Idle begins at once, not when the clip ends, so the player can fire while "startUp" is still
    // playing.
    STATE(WeaponState::IDLE);
}

void script_weaponRapidFire::UpdateIdle() {
    if (!IsShooting()) return;
    // A weapon without a wind-up time goes straight to shooting and has to start its clip here,
    // since STATE starts none for SHOOTING.
    if (windUpTime > 0.0f) {
        STATE(WeaponState::WIND_UP);
    } else {
        STATE(WeaponState::SHOOTING);
        if (engine::Animation* anim = model()) anim->crossFade("fire", 0.1f);
    }
}

void script_weaponRapidFire::UpdateWindUp() {
    // One release during the wind-up spoils it for good: pressing again does not clear the flag.
    // The wind-up still runs its full time and then turns into a wind-down.
    if (!IsShooting()) failedWindUp = true;
    engine::Animation* anim = model();
    // Without windUpForFire the wind-up time is not waited for; shooting starts on the first
    // update after the press.
    if (!windUpForFire) {
        if (anim) anim->play("fire");
        STATE(WeaponState::SHOOTING);
        return;
    }
    if (now() < startTime + windUpTime) return;
    if (!IsShooting() || failedWindUp) {
        STATE(WeaponState::WIND_DOWN);
    } else {
        if (anim) anim->play("fire");
        STATE(WeaponState::SHOOTING);
    }
}

void script_weaponRapidFire::UpdateShooting() {
    // A rate of 0 never fires.
    if (fireRate > 0.0f && now() >= timeSinceLastFired + 1.0f / fireRate) {
        // Taking the present time, not the planned one, means a slow frame fires one shot and
        // missed shots are not made up. At a rate of 10 the shots are at least 0.1 s apart.
        timeSinceLastFired = now();
        if (zombiePool && !zombiePool->transform().children().empty())
            if (engine::GameObject* t = FindClosestTarget()) ProcessAttackOnZombie(*t);
        if (!windUpForFire) OnFire.invoke();
        // A shot counts and costs a bullet even when no target was found.
        ++shotsFired;
        ProcessAmmoLoss();
    }
    if (!IsShooting()) {
        // The value also works as a switch: at 0 the weapon has no wind-down and returns to idle
        // directly.
        if (windDownInterupt > 0.0f) {
            STATE(WeaponState::WIND_DOWN);
        } else {
            STATE(WeaponState::IDLE);
            if (engine::Animation* anim = model()) anim->crossFade("idle", 0.1f);
        }
    }
    // Has to stay last. If the control is released in the frame of the last bullet, the block
    // above has just replaced THROW_AWAY with another state, and this puts it back.
    if (ammoActive <= 0.0f) STATE(WeaponState::THROW_AWAY);
}

void script_weaponRapidFire::UpdateWindDown() {
    engine::Animation* anim = model();
    // A model without a "stopFire" clip is never playing it, so its wind-down ends at the first
    // update.
    if (anim && !anim->isPlaying("stopFire")) STATE(WeaponState::IDLE);
    // Can follow the line above in the same call, so a control still held goes through idle
    // directly into a new wind-up.
    if (canInteruptWindDown && now() >= startTime + windDownInterupt && IsShooting())
        STATE(WeaponState::WIND_UP);
}

void script_weaponRapidFire::ProcessAmmoLoss() {
    // Returns before anything is written, so the holder and the HUD keep their last values.
    if (script_weaponAction::InfiniteAmmo) return;
    totalBullets = std::max(0.0f, totalBullets - 1.0f);
    if (totalBullets <= 0.0f || ammoActive <= 0.0f || ammoMultiplier <= 0.0f) {
        ammoActive = 0.0f;
        totalBullets = 0.0f;
        STATE(WeaponState::THROW_AWAY);
    } else {
        // Converts back to pick-up units: 99 bullets with a multiplier of 20 are 4.95. The warning
        // threshold is compared in these units, not in bullets.
        ammoActive = totalBullets / ammoMultiplier;
        if (hud && ammoWarning >= ammoActive) hud->AmmoWarning();
    }
    // Keeps the holder's ammunition count in step with the weapon.
    if (weaponAction) weaponAction->SetAmmoCount(ammoActive);
    if (hud) hud->SetAmmoCount(int(std::ceil(ammoActive * ammoMultiplier)));
}

engine::GameObject* script_weaponRapidFire::FindClosestTarget() {
    const engine::Vec3 from = playerPos ? playerPos->transform().position() : engine::Vec3(0.0f);
    // Asks for a single target, measured from the player, or from the world origin when there is
    // no player.
    targetFinder.GetClosestTargets(target_, 1, from, false);
    return target_[0];
}

void script_weaponRapidFire::ProcessAttackOnZombie(engine::GameObject& target) {
    auto* enemy = target.getComponent<script_enemyAction>();
    // A target without an enemy component takes no damage and causes neither blood nor a hit
    // event.
    if (!enemy) return;
    enemyHitter.AttackZombie(*enemy);
    DisplayBloodSplatter(target);
    OnEnemyHit.invoke();
}

void script_weaponRapidFire::DisplayBloodSplatter(engine::GameObject& target) {
    if (BloodShotManager* blood = BloodShotManager::GetInstance(); blood && playerPos)
        blood->SpawnBlood(target.transform(), playerPos->transform(), bloodPoolId, false, false);
}

void script_weaponRapidFire::StopAudio() {
    if (weaponActive) stopAudioOf(*this);
}

void script_weaponRapidFire::PlayStumbleAnim(bool left) {
    ++stumbleAnims;
    lastStumbleLeft = left;
    engine::Animation* anim = model();
    // The request is counted even when the weapon is hidden or has no model; only the clip is
    // skipped.
    if (!isVisible || !anim) return;
    anim->crossFade(left ? "stumbleLeft" : "stumbleRight");
    queueAfterRunning(*anim, state_ == WeaponState::SHOOTING ? "fire" : "idle", 0.1f);
}

// ---------------------------------------------------------------- fueled

void script_weaponFueled::Init() {
    Weapon::Init();
    targetFinder.WeaponAction(weaponAction.get());
    engine::Transform* holderParent = weaponAction ? weaponAction->transform().parent() : nullptr;
    // The holder's parent is used for the shake on a hit, but only if it has an animation;
    // otherwise hits do not shake anything.
    glanceAnimations = holderParent && holderParent->gameObject().getComponent<engine::Animation>()
                           ? &holderParent->gameObject()
                           : nullptr;
    moveScript = playerPos ? playerPos->getComponent<script_moveAction>() : nullptr;
    Reset();
}

void script_weaponFueled::Reset() {
    curTime = lastSecond = attackStartTime = 0.0f;
    ammoActive = 0.0f;
    fireOn = weaponActive = swapActive = false;
    state_ = WeaponState::NONE;
}

void script_weaponFueled::LoadXMLData(const std::string& elementId) {
    const WeaponData::Data* row = loadCommon(*this, elementId, ammoType);
    if (!row) return;
    attackTime = row->PrefabData.AttackTime;
}

// Takes seconds of fuel. UpdateSwapWeapon later turns them into tenths.
void script_weaponFueled::SetAmmo(float amount) {
    // Whole attack cycles only; a weapon without a cycle length keeps nothing.
    ammoActive = wholeCycles(amount, attackTime);
}

void script_weaponFueled::PickUp() {
    Weapon::PickUp();
    STATE(WeaponState::SWAPPING_TO);
}

bool script_weaponFueled::IsShooting() const {
    return fireHeld();
}

void script_weaponFueled::STATE(WeaponState s) {
    state_ = s;
    engine::Log::info(std::string("[script_weaponFueled] ") + engine::name(s));
    switch (s) {
        case WeaponState::NONE:
        case WeaponState::SWAPPING_TO:
            break;
        case WeaponState::IDLE:
            fireOn = false;
            OnIdle.invoke();
            break;
        case WeaponState::WIND_UP:
            attackStartTime = now();
            if (model()) PlayFireAnim();
            OnWindUp.invoke();
            // WIND_UP and WIND_DOWN pass on to the next state inside this same call, so
            // ProcessWeapon does not find the weapon in either of them. Nothing may follow the
            // nested call, because the state has already changed.
            STATE(WeaponState::SHOOTING);
            break;
        case WeaponState::SHOOTING:
            fireOn = true;
            OnFire.invoke();
            // Counts bursts, not fuel: holding the control through several cycles is one shot.
            ++shotsFired;
            break;
        case WeaponState::WIND_DOWN: {
            // Fuel is now in tenths of a second, so the cycle is scaled as well. With an attack
            // time of 0.5 a cycle is 5 units, and 33 units left are cut to 30: a started cycle is
            // paid in full.
            ammoActive = wholeCycles(ammoActive, attackTime * 10.0f);
            if (hud) hud->SetAmmoCount(ammoActive / 10.0f);
            if (ammoActive <= 0.0f) {
                STATE(WeaponState::THROW_AWAY);
            } else {
                if (model()) StopFireAnimation();
                OnWindDown.invoke();
                STATE(WeaponState::IDLE);
            }
            break;
        }
        case WeaponState::THROW_AWAY:
            stopAudioOf(*this);
            break;
    }
}

void script_weaponFueled::ProcessWeapon() {
    OnUpdate.invoke();
    switch (state_) {
        case WeaponState::SWAPPING_TO:
            UpdateSwapWeapon();
            break;
        case WeaponState::IDLE:
            UpdateIdle();
            break;
        case WeaponState::SHOOTING:
            UpdateShooting();
            break;
        case WeaponState::THROW_AWAY:
            ThrowAway();
            break;
        case WeaponState::WIND_UP:
        case WeaponState::WIND_DOWN:
        case WeaponState::NONE:
            break;
    }
}

void script_weaponFueled::UpdateSwapWeapon() {
    ToggleVisibility(true);
    // Seconds become tenths, so 4 s are 40 units, and Shoot takes them off one by one. ammoActive
    // must be in seconds on entry, since each pass multiplies again. The HUD is given seconds
    // throughout.
    ammoActive *= 10.0f;
    if (hud) {
        hud->SetWeaponType(ammoType, true);
        hud->SetAmmoCount(ammoActive / 10.0f);
    }
    if (engine::Animation* anim = model()) {
        if (anim->isPlaying("startUp")) anim->stop("startUp");
        anim->play("startUp");
        queueAfterRunning(*anim, "idle", 0.0f);
    }
    STATE(WeaponState::IDLE);
}

void script_weaponFueled::UpdateIdle() {
    if (IsShooting()) STATE(WeaponState::WIND_UP);
}

void script_weaponFueled::UpdateShooting() {
    // Runs first because it refreshes curTime, which the release test below compares with the end
    // of the cycle.
    Shoot();
    if (ammoActive <= 0.0f)
        STATE(WeaponState::THROW_AWAY);
    else if (!IsShooting() && curTime >= attackStartTime + attackTime)
        STATE(WeaponState::WIND_DOWN);
}

void script_weaponFueled::Shoot() {
    curTime = now();
    // Holding the control starts a new cycle as each one ends. With an attack time of 0.5, a press
    // at 10.0 released at 10.7 has entered its second cycle at about 10.5 and burns until about
    // 11.0.
    if (curTime >= attackStartTime + attackTime && IsShooting()) attackStartTime = curTime;
    // The attack is made on every update, while the fuel below goes down on its own slower tick.
    if (zombiePool && !zombiePool->transform().children().empty())
        if (engine::GameObject* t = FindClosestTarget()) ProcessAttackOnZombie(*t);
    // At most one unit goes per update, and the next tick counts from this frame. With frames of
    // 0.04 s the test first holds after 0.12 s, so fuel lasts somewhat longer than its nominal
    // time.
    if (curTime > lastSecond + 0.1f) {
        if (!script_weaponAction::InfiniteAmmo) {
            ammoActive -= 1.0f;
            if (hud && ammoWarning >= ammoActive) hud->AmmoWarning();
            ammoActive = std::max(0.0f, ammoActive);
        }
        if (weaponAction) weaponAction->SetAmmoCount(ammoActive);
        if (hud) hud->SetAmmoCount(ammoActive / 10.0f);
        lastSecond = curTime;
    }
}

engine::GameObject* script_weaponFueled::FindClosestTarget() {
    const engine::Vec3 from = playerPos ? playerPos->transform().position() : engine::Vec3(0.0f);
    targetFinder.GetClosestTargets(target_, 1, from, true);
    return target_[0];
}

void script_weaponFueled::ProcessAttackOnZombie(engine::GameObject& target) {
    auto* enemy = target.getComponent<script_enemyAction>();
    if (!enemy) return;
    enemyHitter.AttackZombie(*enemy);
    OnEnemyHit.invoke();
    if (!enemy->is_barrel) {
        const engine::Vec3 p = target.transform().position();
        // Pushes the zombie 5 units along z on each hit, before the blood is spawned on it.
        // Barrels stay where they are.
        target.transform().setPosition({p.x, p.y, p.z + 5.0f});
        if (BloodShotManager* blood = BloodShotManager::GetInstance())
            blood->SpawnBlood(target.transform(), transform(), bloodPoolId, false, false);
        DisplayBloodSplatter();
    }
    // Outside the barrel test, so hitting a barrel shakes the view too.
    if (glanceAnimations)
        if (auto* a = glanceAnimations->getComponent<engine::Animation>()) a->crossFade("blastShake", 0.1f);
}

void script_weaponFueled::DisplayBloodSplatter() {
    if (moveScript) moveScript->StartBloodDripping();
}

void script_weaponFueled::StopAudio() {
    if (weaponActive) stopAudioOf(*this);
}

void script_weaponFueled::PlayFireAnim() {
    engine::Animation* anim = model();
    if (!anim) return;
    // The start and stop clips are optional; a model without them blends directly between "fire"
    // and "idle".
    if (!anim->hasClip("startFire")) {
        anim->crossFade("fire", 0.3f);
    } else {
        anim->play("startFire");
        queueAfterRunning(*anim, "fire", 0.0f);
    }
}

void script_weaponFueled::StopFireAnimation() {
    engine::Animation* anim = model();
    if (!anim) return;
    if (!anim->hasClip("stopFire")) {
        anim->crossFade("idle", 0.3f);
    } else {
        anim->play("stopFire");
        queueAfterRunning(*anim, "idle", 0.1f);
    }
}

void script_weaponFueled::PlayStumbleAnim(bool left) {
    ++stumbleAnims;
    lastStumbleLeft = left;
    engine::Animation* anim = model();
    if (!isVisible || !anim) return;
    anim->crossFade(left ? "stumbleLeft" : "stumbleRight");
    // fireOn is set on entering SHOOTING and cleared on entering IDLE, so the stumble returns to
    // the clip that fits the weapon.
    queueAfterRunning(*anim, fireOn ? "fire" : "idle", 0.1f);
}
