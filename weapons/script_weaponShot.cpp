/*
 * Turns one press into one shot. ProcessWeapon finishes a swap-in, then calls FireWeapon, which
 * launches a projectile if the weapon has one, asks the target finder for the closest enemies and
 * writes them to the shared kill list shotTarget. Guns empty that list at once; arrows and
 * grenades schedule named calls that take from it on arrival, so who is hit is settled when the
 * shot is fired. Init must run first, because it sizes the list and creates the projectiles. The
 * ammunition left and reloadShotCounter then pick the clips, the HUD state and the arrow models.
 */
#include "weapons/script_weaponShot.h"

#include <algorithm>
#include <cmath>

#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "run/input/TouchControls2.h"
#include "run/world/script_enemyAction.h"
#include "run/world/script_worldEverything.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/BloodShotManager.h"
#include "weapons/script_weaponAction.h"
#include "weapons/script_weaponLauncherProjectile.h"

namespace {
float now() {
    return engine::Time::timeSinceLevelLoad();
}
}  // namespace

void script_weaponShot::onDestroy() {
    // Arrows stuck in zombies have left their pool object.
    for (const auto& p : projectilePool)
        if (p) engine::destroy(&p->gameObject());
    if (projectileObject) engine::destroy(projectileObject.get());
    Super::onDestroy();
}

void script_weaponShot::Init() {
    Weapon::Init();
    targetFinder.WeaponAction(weaponAction.get());
    lastShot = 0.0f;
    reloadShotCounter = 0;
    weaponActive = false;
    swapActive = false;
    ammoActive = 0.0f;
    fireAnimationIndex = 0;
    // One slot per child of the zombie pool, counted here once, so a blast that catches the whole
    // pool still fits. Without a pool both lists stay empty, and FireWeapon then skips all
    // targeting.
    const std::size_t slots = zombiePool ? zombiePool->transform().children().size() : 0;
    shotTarget.assign(slots, TargetHandle());
    found_.assign(slots, nullptr);
    // Guarded so that a second Init keeps the existing projectile instead of creating another.
    if (!projectileObject) InitProjectiles();
    initialArrowRotation = engine::Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void script_weaponShot::LoadXMLData(const std::string& elementId) {
    const WeaponData::Data* row = WeaponData::Instance().GetByWeaponID(elementId);
    // An unknown id or a row with Index 0 leaves the present tuning untouched.
    if (!row || row->Index == 0) return;
    const WeaponData::PrefabData& p = row->PrefabData;
    targetFinder.LoadFromXML(p);
    reloadTime = p.ReloadTime;
    maxTargets = p.MaxTargets;
    shotsInBurst = p.ShotsInBurst;
    areaWidth = p.AreaWidth;
    areaDepth = float(p.AreaDepth);
    // An area needs both a depth and a width; with either at 0 the shot hits only what the target
    // search finds.
    areaOfEffect = p.AreaDepth > 0 && p.AreaWidth > 0.0f;
    ammoWarning = std::trunc(p.AmmoWarning);
    shotsBeforeReload = p.ShotsBeforeReload;
    ammoType = p.AmmoIconName;
    enemyHitter.damgeValue = p.Damage;
    enemyHitter.trackableType = script_trackables::KillType::WEAPON;
    if (!isProjectileWeapon && weaponAction) enemyHitter.BloodShotPool(weaponAction->bloodShotPool.get());
}

void script_weaponShot::InitProjectiles() {
    // Weapons with any other projectileType have no projectile, and their pool stays empty.
    if (projectileType != "grenade" && projectileType != "arrow") return;
    const WeaponData::Data* row = WeaponData::Instance().GetByWeaponID(xmlId);
    const std::string path = "Weapons/" + (row ? row->PrefabData.ProjectilePrefabName : std::string());
    engine::Engine& eng = engine::Engine::current();
    if (!row || !eng.hasTemplate(path)) {
        engine::Log::error("[script_weaponShot] no projectile template \"" + path + "\" for " + xmlId);
        return;
    }
    engine::GameObject* obj = eng.instantiate(path);
    projectileObject = obj;
    // Carried back with the world's floating origin, like the zombies it flies at.
    if (auto* world = eng.findObjectOfType<script_worldEverything>()) {
        auto& synced = world->camSyncables;
        // Only the first empty entry is considered. If that is the low-grass slot, the projectile
        // is appended instead, even when a later entry is empty too.
        auto free = std::find_if(synced.begin(), synced.end(), [](const auto& r) { return !r; });
        if (free != synced.end() &&
            std::size_t(free - synced.begin()) != std::size_t(script_worldEverything::kLowGrassSlot))
            *free = obj;
        else
            synced.emplace_back(obj);
    }
    projectilePool.clear();
    // A grenade carries its script on the root object and gives a pool of one. For arrows the
    // scripts are gathered from the whole object, one pool entry each, and FireWeapon cycles
    // through them.
    if (projectileType == "grenade") {
        if (auto* p = obj->getComponent<script_weaponLauncherProjectile>()) {
            projectilePool.emplace_back(p);
            SetUpProjectile(*p);
        }
        return;
    }
    for (script_weaponLauncherProjectile* p :
         obj->getComponentsInChildren<script_weaponLauncherProjectile>()) {
        projectilePool.emplace_back(p);
        SetUpProjectile(*p);
    }
}

void script_weaponShot::SetUpProjectile(script_weaponLauncherProjectile& projectile) {
    projectile.playerPos = playerPos;
    projectile.trackables = trackables;
    projectile.parent = this;
    if (weaponAction) projectile.glanceObject = weaponAction->cameraGlance;
}

script_weaponLauncherProjectile* script_weaponShot::Grenade() const {
    return projectileType == "grenade" && !projectilePool.empty() ? projectilePool.front().get() : nullptr;
}

// Rounds up first, then cuts down in two steps. With shotsInBurst 2 and shotsBeforeReload 3, an
// amount of 7.2 becomes 8, stays 8 after the burst step and ends as 6. A burst size of 0 gives no
// ammunition rather than a division by zero, and a shotsBeforeReload of -1 skips the second step.
void script_weaponShot::SetAmmo(float amount) {
    int n = int(std::ceil(amount));
    n = shotsInBurst != 0 ? n / shotsInBurst * shotsInBurst : 0;
    if (shotsBeforeReload >= 1) n = n / shotsBeforeReload * shotsBeforeReload;
    ammoActive = float(std::max(0, n));
    maxAmmo = ammoActive;
}

void script_weaponShot::PickUp() {
    Weapon::PickUp();
    ManageCrossbowVisibility(true);
    lastShot = 0.0f;
}

bool script_weaponShot::IsShooting() {
    TouchControls2* controls = TouchControls2::GetInstance();
    return controls && controls->HasShot();
}

bool script_weaponShot::IsGunReadyToFire() const {
    const engine::Animation* anim = model();
    bool ready = true;
    // Without a magazine (-1), reloadTime must pass after each shot. With one, the wait counts
    // only while the "reload" clip is playing, so shots inside a magazine follow as fast as the
    // presses come.
    if (shotsBeforeReload == -1 || (anim && anim->isPlaying("reload"))) ready = now() > lastShot + reloadTime;
    return ready && ammoActive > 0.0f;
}

void script_weaponShot::ProcessWeapon() {
    OnUpdate.invoke();
    // Entry work for a weapon just swapped in. Clearing swapActive at the end makes it run once
    // per swap, and the counter at 0 starts a full magazine.
    if (swapActive) {
        ToggleVisibility(true);
        if (hud) {
            hud->SetWeaponType(ammoType, false);
            hud->SetAmmoCount(ammoActive);
        }
        if (engine::Animation* anim = model()) {
            anim->play("startUp");
            PlayIdleAnimation(false);
        }
        swapActive = false;
        reloadShotCounter = 0;
    }
    if (ammoActive <= 0.0f) ThrowAway();
    // Asked first: a press while the weapon is not ready is used up.
    if (IsShooting() && IsGunReadyToFire()) FireWeapon();
}

// Keeps the copy in the lowest slot, so the first target stays in slot 0, and empties later ones
// without closing the gap: A, B, A becomes A, B, empty. The code that takes the list therefore has
// to skip empty slots.
void script_weaponShot::dropDuplicateTargets() {
    for (std::size_t j = 1; j < shotTarget.size(); ++j) {
        const script_enemyAction* e = shotTarget[j].get();
        if (!e) continue;
        for (std::size_t i = 0; i < j; ++i)
            if (shotTarget[i].get() == e) {
                shotTarget[j] = TargetHandle();
                break;
            }
    }
}

void script_weaponShot::writeBlastList(const engine::Vec3& point, const script_enemyAction* skip,
                                       std::size_t from) {
    if (!zombiePool) return;
    std::size_t slot = from;
    // Distances are compared squared, which saves a root, and the edge is outside: with a
    // blastRadius of 10, an enemy offset by (6, 0, 8) gives 100 < 100 and is spared.
    const float r2 = blastRadius * blastRadius;
    for (engine::Transform* child : zombiePool->transform().children()) {
        if (slot >= shotTarget.size()) break;
        auto* e = child->gameObject().getComponent<script_enemyAction>();
        if (!e || e == skip || !e->onPlayField || !e->causeDeath) continue;
        const engine::Vec3 d = child->position() - point;
        if (d.x * d.x + d.y * d.y + d.z * d.z < r2) shotTarget[slot++] = TargetHandle(e);
    }
}

// Slot 0 must already hold the first target, since the area is measured from it. Extra enemies go
// in from slot 1, and maxTargets includes the first: a value of 4 leaves room for three more. With
// the first target at x 0, z 100, areaWidth 10 and areaDepth 50, an enemy counts when x lies
// between -10 and 10 and z between 100 and 150, edges excluded.
void script_weaponShot::writeAreaList() {
    script_enemyAction* first = shotTarget.empty() ? nullptr : shotTarget[0].get();
    if (!first || !zombiePool) return;
    const engine::Vec3 c = first->transform().position();
    const std::size_t limit = std::min(shotTarget.size(), std::size_t(std::max(0, maxTargets)));
    std::size_t slot = 1;
    for (engine::Transform* child : zombiePool->transform().children()) {
        if (slot >= limit) break;
        auto* e = child->gameObject().getComponent<script_enemyAction>();
        if (!e || e == first || !e->onPlayField || !e->causeDeath) continue;
        const engine::Vec3 p = child->position();
        if (c.z < p.z && p.z < c.z + areaDepth && c.x - areaWidth < p.x && p.x < c.x + areaWidth)
            shotTarget[slot++] = TargetHandle(e);
    }
}

void script_weaponShot::FireWeapon() {
    const engine::Vec3 player = playerPos ? playerPos->transform().position() : engine::Vec3(0.0f);
    const engine::Vec3 startOffset =
        firePointNode ? firePointNode->transform().position() - player : engine::Vec3(0.0f);
    OnFire.invoke();
    ++shotsFired;
    // Must come before the ammunition is reduced: PlayShotAnim takes a count of 1 to mean that
    // this shot uses the last round.
    PlayShotAnim();

    script_weaponLauncherProjectile* launched = nullptr;
    if (isProjectileWeapon && !projectilePool.empty()) {
        if (IsGrenadeWeapon()) {
            launched = projectilePool.front().get();
        } else {
            // Arrows are used in turn. With three in the pool the index runs from -1 to 0, 1, 2
            // and back to 0. The rotation is reset because the arrow may have been used before.
            projectileIndex = projectileIndex + 1 >= int(projectilePool.size()) ? 0 : projectileIndex + 1;
            launched = projectilePool[std::size_t(projectileIndex)].get();
            if (launched) launched->transform().setRotation(initialArrowRotation);
        }
        if (launched) {
            // Provisional aim 100 units ahead of the player, which stands when the search finds no
            // target.
            launched->SetUpProjectile(player + engine::Vec3(0.0f, 0.0f, 100.0f), startOffset,
                                      initialArrowRotation);
            launched->beingThrown = true;
        }
    }

    if (zombiePool && !zombiePool->transform().children().empty() && !shotTarget.empty()) {
        const int wanted = std::min(shotsInBurst, int(shotTarget.size()));
        // Fills one slot per shot of the burst, as far as the list has slots. A slot without a
        // find is cleared below, so no target from an earlier shot survives in it.
        targetFinder.GetClosestTargets(found_.data(), wanted, player, IsArrowWeapon());
        for (int i = 0; i < wanted; ++i) {
            engine::GameObject* g = found_[std::size_t(i)];
            shotTarget[std::size_t(i)] = TargetHandle(g ? g->getComponent<script_enemyAction>() : nullptr);
        }
        script_enemyAction* first = wanted > 0 ? shotTarget[0].get() : nullptr;

        if (launched && IsGrenadeWeapon()) {
            if (first) {
                // Aims again, now at the zombie. The flight time and target point are read only
                // after this, because they belong to the new aim.
                launched->SetUpProjectile(first->transform().position(), startOffset, initialArrowRotation);
                launched->beingThrown = true;
                const float flight = launched->GetTimeUntilTarget();
                invoke("PlayExplosion", flight);
                // The first target is left out of the blast search and keeps slot 0 for its own
                // timed call. With a flight of 1.2 s and the default delayBeforeExplosionKills of
                // 0.07, it is attacked at 1.2 s and the others at 1.27 s.
                writeBlastList(launched->GetTargetPos(), first, 1);
                invoke("KillZombieAtIndexZero", flight);
            } else {
                const float flight = launched->GetTimeUntilTarget();
                invoke("PlayExplosion", flight);
                const engine::Vec3 t = launched->GetTargetPos();
                // No first target, so the blast list may start at slot 0. The blast is centred on
                // the aimed x and z, but at the grenade's present height.
                writeBlastList({t.x, launched->transform().position().y, t.z}, nullptr, 0);
            }
        } else if (launched && first) {
            launched->SetZombieTarget(first->gameObject());
            const float flight = launched->GetTimeUntilTarget();
            arrowReachTime = launched->GetDistanceUntilTarget();
            // Effect and kill come at 80% of the flight time: a flight of 0.5 s hits after 0.4 s.
            // At 0.15 s or less the kill happens within this call, while the effect is still
            // scheduled.
            invoke("PlayExplosion", 0.8f * flight);
            if (flight > 0.15f)
                invoke("KillZombieAtIndexZero", 0.8f * flight);
            else
                KillZombieAtIndexZero();
        }

        // Runs after slot 0 is settled, because writeAreaList returns without writing when that
        // slot is empty. Duplicates are dropped last, when all writers are done.
        if (areaOfEffect || IsGrenadeWeapon()) writeAreaList();
        dropDuplicateTargets();

        if (!isProjectileWeapon) {
            KillZombiesInKillList();
        } else if (IsGrenadeWeapon() && launched) {
            const float due = launched->GetTimeUntilTarget() + delayBeforeExplosionKills;
            // Remembered so that KillsPending can tell others to hold back a shot that would
            // overwrite this list.
            killListDue_ = now() + double(due);
            invoke("KillZombiesInKillList", due);
        }
    }

    // Advances the magazine counter, which both the OnReload test and PlayIdleAnimation(true)
    // below read, so it has to come before them.
    OnShotFired();
    if (!script_weaponAction::InfiniteAmmo) ammoActive = std::max(0.0f, ammoActive - float(shotsInBurst));
    if (hud && ammoActive <= ammoWarning) hud->AmmoWarning();
    if (weaponAction) weaponAction->SetAmmoCount(ammoActive);
    if (hud) hud->SetAmmoCount(ammoActive);
    // With shotsBeforeReload 2 the counter goes 1, 0, 1, 0, so OnReload is raised on every second
    // shot; with -1 it is raised on each one. The crossbow is left out, as is a weapon that has
    // just run dry.
    if (ammoActive > 0.0f && !IsArrowWeapon() && (shotsBeforeReload == -1 || reloadShotCounter == 0))
        OnReload.invoke();
    PlayIdleAnimation(true);
    if (IsArrowWeapon()) ManageCrossbowVisibility(false);
}

void script_weaponShot::OnShotFired() {
    lastShot = now();
    // Counts up to the magazine size and falls back to 0, which at this point means the magazine
    // has just been emptied. Sizes of -1 and 0 are skipped, the latter because the remainder by 0
    // is undefined.
    if (shotsBeforeReload != -1 && shotsBeforeReload != 0)
        reloadShotCounter = (reloadShotCounter + 1) % shotsBeforeReload;
}

void script_weaponShot::KillZombieAtIndexZero() {
    if (shotTarget.empty()) return;
    script_enemyAction* e = shotTarget[0].get();
    // Cleared before the attack, so the later KillZombiesInKillList cannot hit the same enemy
    // again. The enemy may have died during the flight, hence the check that follows.
    shotTarget[0] = TargetHandle();
    if (!e || !e->is_alive) return;
    enemyHitter.AttackZombie(*e);
    OnEnemyHit.invoke();
}

bool script_weaponShot::KillsPending() const {
    // -1 marks that nothing is scheduled. Once the due time has passed the answer is false, even
    // if the call itself has not run yet.
    return killListDue_ >= 0.0 && now() <= killListDue_;
}

// Takes the whole list and leaves it empty. Each slot is cleared before its enemy is attacked, and
// enemies that are gone or already dead are skipped without raising OnEnemyHit.
void script_weaponShot::KillZombiesInKillList() {
    killListDue_ = -1.0;
    BloodShotManager* blood = BloodShotManager::GetInstance();
    for (TargetHandle& slot : shotTarget) {
        script_enemyAction* e = slot.get();
        slot = TargetHandle();
        if (!e || !e->is_alive) continue;
        enemyHitter.AttackZombie(*e);
        if (blood && playerPos)
            blood->SpawnBlood(e->transform(), playerPos->transform(), bloodPoolId, false, false);
        OnEnemyHit.invoke();
    }
}

void script_weaponShot::PlayExplosion() {
    script_weaponLauncherProjectile* p = nullptr;
    if (IsGrenadeWeapon())
        p = Grenade();
    else if (projectileIndex >= 0 && std::size_t(projectileIndex) < projectilePool.size())
        p = projectilePool[std::size_t(projectileIndex)].get();
    if (p) p->PlayExplodeEffects();
}

void script_weaponShot::CreateExplosion(const engine::Vec3& position, float delayTime) {
    (void)position;
    invoke("PlayExplosion", delayTime);
}

void script_weaponShot::PlayShotAnim() {
    engine::Animation* anim = model();
    if (!anim || fireAnimations.empty()) return;
    const std::size_t i = std::size_t(std::max(0, fireAnimationIndex)) % fireAnimations.size();
    const bool lastUnit = ammoActive == 1.0f;
    const std::string& clip =
        lastUnit && i < lowAmmoFireAnimations.size() ? lowAmmoFireAnimations[i] : fireAnimations[i];
    // Played once, so that the clip ends and the idle clip queued behind it can start.
    if (engine::AnimationState* s = anim->state(clip)) s->setWrapMode(engine::WrapMode::Once);
    bool firing = false;
    for (const std::string& f : fireAnimations) firing = firing || anim->isPlaying(f);
    // "lastFire" is used only for the last round, when the model has that clip and no fire clip is
    // still running; otherwise the new clip is faded in.
    if (firing || !lastUnit || !anim->hasClip("lastFire"))
        anim->crossFade(clip, fireAnimationCrossFadeTime);
    else
        anim->play("lastFire");
    if (muzzleFlash)
        if (auto* flash = muzzleFlash->getComponent<engine::Animation>()) flash->play();
    fireAnimationIndex = (fireAnimationIndex + 1) % int(fireAnimations.size());
    // No reload here: the shot has not been counted yet, so a counter of 0 still means a full
    // magazine. FireWeapon asks again with true once it has been.
    PlayIdleAnimation(false);
}

void script_weaponShot::PlayIdleAnimation(bool includeReload) {
    engine::Animation* anim = model();
    if (!anim) return;
    // The cases are ordered: the last round's own idle clip comes before the reload, and an empty
    // weapon never reloads.
    if (ammoActive == 1.0f && fireAnimationIndex >= 0 &&
        std::size_t(fireAnimationIndex) < lowAmmoAnimations.size()) {
        queueAfterRunning(*anim, lowAmmoAnimations[std::size_t(fireAnimationIndex)], 0.1f);
    } else if (ammoActive <= 0.0f && anim->hasClip("idleEmpty")) {
        queueAfterRunning(*anim, "idleEmpty", 0.1f);
    } else if (ammoActive > 0.0f && shotsBeforeReload != -1 && reloadShotCounter == 0 && includeReload) {
        anim->crossFade("reload");
        queueAfterRunning(*anim, "idle", 0.1f);
    } else {
        queueAfterRunning(*anim, "idle", 0.0f);
    }
}

void script_weaponShot::PlayReloadAnim() {
    engine::Animation* anim = model();
    if (!anim) return;
    if (anim->hasClip("reload")) {
        anim->crossFade("reload");
        queueAfterRunning(*anim, "idle", 0.1f);
    } else {
        anim->crossFade("idle", 0.5f);
    }
}

void script_weaponShot::IncreaseCurrentAmmo(int amount) {
    if (!isVisible) return;
    // Tested before the base class adds the rounds, while an empty crossbow can still be
    // recognised.
    if (IsArrowWeapon() && ammoActive <= 0.0f) PlayReloadAnim();
    Weapon::IncreaseCurrentAmmo(amount);
    if (weaponAction) weaponAction->SetAmmoCount(ammoActive);
    if (hud) {
        hud->SetAmmoCount(ammoActive);
        if (ammoActive <= ammoWarning)
            hud->AmmoWarning();
        else
            hud->StopAmmoWarning();
        hud->AmmoPop();
    }
    // A pending arrow update holds the count from the time of the shot and would hide arrows just
    // collected. Stopped routines do not reach their own reset of the flag, so it is cleared here.
    stopAllRoutines();
    arrowRoutinePending_ = false;
    ManageCrossbowVisibility(true);
}

void script_weaponShot::ManageCrossbowVisibility(bool beingPickedUp) {
    if (!IsArrowWeapon()) return;
    // After a shot the models change 1.8 s later. A pick-up or an empty weapon updates them at
    // once.
    float delay = 1.8f;
    if (beingPickedUp) {
        if (arrowRoutinePending_) stopRoutine(arrowRoutine_);
        arrowRoutinePending_ = false;
        delay = 0.0f;
    }
    if (ammoActive <= 0.0f) delay = 0.0f;
    if (delay <= 0.0f) {
        showArrows(int(ammoActive));
        return;
    }
    // The count is passed by value, so the routine shows the ammunition as it was when the shot
    // was fired.
    arrowRoutine_ = startRoutine(ChangeStateOfArrow(ammoActive, delay), "ChangeStateOfArrow");
    arrowRoutinePending_ = true;
}

engine::Routine script_weaponShot::ChangeStateOfArrow(float numArrowsActive, float time) {
    if (time > 0.0f) co_await engine::seconds(time);
    arrowRoutinePending_ = false;
    showArrows(int(numArrowsActive));
}

void script_weaponShot::showArrows(int count) {
    // Arrow i shows when count exceeds i: a count of 2 shows nodes 0 and 1 and hides the rest.
    for (std::size_t i = 0; i < arrowNodes.size(); ++i)
        if (engine::GameObject* node = arrowNodes[i].get()) node->setActive(count > int(i));
}

void script_weaponShot::PlayStumbleAnim(bool left) {
    // Counted even when the weapon is hidden or has no such clip.
    ++stumbleAnims;
    lastStumbleLeft = left;
    engine::Animation* anim = model();
    if (!isVisible || !anim || anim->isPlaying(throwAwayAnimName)) return;
    std::string clip = left ? "stumbleLeft" : "stumbleRight";
    if (IsArrowWeapon() && ammoActive <= 0.0f) clip += "Empty";
    if (!anim->hasClip(clip)) return;
    anim->blend(clip, 1.0f, 0.3f);
    PlayIdleAnimation(false);
}
