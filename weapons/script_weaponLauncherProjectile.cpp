/*
 * Flies one arrow or grenade along a straight ground line with a curved height, and lets the
 * player win arrows back by running into them. SetUpProjectile places the round and clears the
 * previous target, so SetZombieTarget has to come after it; lateUpdate then moves the round while
 * beingThrown is set and ends the flight through OnHit. For an arrow, hitTarget and the sphere
 * collider together tell whether it can still be collected. ProjectilePickUp checks that on the
 * player's contact event, gives one round back per arrow and keeps an empty weapon in hand for a
 * while.
 */
#include "weapons/script_weaponLauncherProjectile.h"

#include <cmath>

#include "core/Hollowfield.h"
#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "run/RunUtil.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "run/world/script_barrel.h"
#include "run/world/script_enemyAction.h"
#include "weapons/script_weaponShot.h"

namespace {
const engine::Vec3 kParked{0.0f, 0.0f, -1000.0f};
}

void script_weaponLauncherProjectile::awake() {
    // The parent has to be read before any flight: OnHit moves an arrow under a zombie, and
    // lateUpdate needs this reference to bring it back.
    arrowPoolTransform = transform().parent();
    Init();
}

void script_weaponLauncherProjectile::onDestroy() {
    if (impactEffect) engine::destroy(impactEffect.get());
}

void script_weaponLauncherProjectile::setRenderer(bool on) {
    if (auto* r = getComponent<engine::Renderer>()) r->setEnabled(on);
}

bool script_weaponLauncherProjectile::rendererOn() const {
    const auto* r = getComponent<engine::Renderer>();
    return r && r->enabled();
}

void script_weaponLauncherProjectile::setCollider(bool on) {
    if (auto* c = getComponent<engine::SphereCollider>()) c->setEnabled(on);
}

void script_weaponLauncherProjectile::Init() {
    beingThrown = false;
    setRenderer(false);
    isHeadshot = false;
    if (isExplosiveRound) {
        if (!LoadExplosionDynamic(Hollowfield::deviceFast))
            engine::Log::error("[script_weaponLauncherProjectile] no explosion effect for " +
                               gameObject().name());
        if (impactEffect) impactEffect->setActive(false);
    } else {
        setCollider(false);
    }
    // Seconds per unit of distance: a velocity of 50 gives 0.02. lateUpdate reads
    // projectileVelocity directly, so a velocity changed later needs another Init, or the
    // predicted time and the real flight drift apart.
    throwTimeMultiplier = projectileVelocity != 0.0f ? 1.0f / projectileVelocity : 0.0f;
    transform().setLocalPosition(kParked);
}

bool script_weaponLauncherProjectile::LoadExplosionDynamic(bool highDetail) {
    // Init may run again on the same projectile; the effect it already owns is kept instead of
    // creating a second one.
    if (impactEffect) return true;
    const char* path = highDetail ? "grenade_launcher_explosion_high/grenade_launcher_explosion"
                                  : "grenade_launcher_explosion_low/grenade_launcher_explosion";
    engine::Engine& eng = engine::Engine::current();
    if (!eng.hasTemplate(path)) return false;
    engine::GameObject* fx = eng.instantiate(path);
    fx->transform().setParent(&transform(), true);
    impactEffect = fx;
    return true;
}

void script_weaponLauncherProjectile::SetUpProjectile(const engine::Vec3& targetPos,
                                                      const engine::Vec3& fireStartPos,
                                                      const engine::Quat& rotation) {
    (void)rotation;
    hf::run::setActiveRecursively(gameObject(), true);
    // Without a later SetZombieTarget the round just flies to targetPos, and an arrow disappears
    // when it gets there.
    zombieTarget.reset();
    aimedAtBarrel_ = false;
    vecZTracking = engine::Vec3(0.0f);
    const engine::Vec3 player = playerPos ? playerPos->transform().position() : engine::Vec3(0.0f);
    startPositionVec = fireStartPos + player;
    transform().setPosition(startPositionVec);
    // Starting from the real position makes the first lateUpdate see a shift of zero; a value left
    // from the last flight would drag the whole line away.
    lastPos_ = transform().position();
    targetPosition = {targetPos.x, transform().position().y, targetPos.z};
    setRenderer(true);
    isHeadshot = false;
    hitTarget = false;
    // The recursive activation above also reaches the effect, which hangs below the grenade, so it
    // has to be switched off again until the explosion.
    if (impactEffect) impactEffect->setActive(false);
    processArrow = true;
    if (!isExplosiveRound) setCollider(true);
}

void script_weaponLauncherProjectile::SetZombieTarget(engine::GameObject& zombie) {
    auto* enemy = zombie.getComponent<script_enemyAction>();
    zombieTarget = enemy;
    if (zombie.getComponent<script_barrel>()) {
        aimedAtBarrel_ = true;
        const engine::Vec3 p = zombie.transform().position();
        targetPosition = {p.x, 0.0f, p.z};
        return;
    }
    isHeadshot = engine::Random::range(0.0f, 1.0f) <= 0.2f;
    arrowOffset = {engine::Random::range(-0.001f, 0.001f), engine::Random::range(-0.001f, 0.001f), 10.0f};
    engine::Transform* part = nullptr;
    if (enemy) part = isHeadshot ? enemy->GetZombieHead() : enemy->GetZombieBody();
    const engine::Vec3 base = part ? part->position() : zombie.transform().position();
    // The aim point lies 10 units beyond the body part in z, so an arrow does not stop short of
    // it: a body at z 60 gives a target at z 70. The same arrowOffset later places the stuck
    // arrow.
    targetPosition = base + engine::Vec3(arrowOffset.x, arrowOffset.y, 10.0f);
}

engine::Vec3 script_weaponLauncherProjectile::velocityQuadracticABCCurrent() const {
    // A miss curve of all zeros counts as not set. Otherwise the curve can change in mid-flight,
    // when the target is recycled and zombieTarget starts to read as null.
    const bool noMissCurve = velocityQuadracticABCMiss == engine::Vec3(0.0f);
    return noMissCurve || zombieTarget.get() ? velocityQuadracticABC : velocityQuadracticABCMiss;
}

float script_weaponLauncherProjectile::GetTimeUntilTarget() const {
    // Only the z distance counts: 40 units at velocity 50 take 40 * 0.02 = 0.8 s, plus the initial
    // delay.
    return (targetPosition.z - startPositionVec.z) * throwTimeMultiplier + initialDelay;
}

void script_weaponLauncherProjectile::UpdateTargetPosition() {
    script_enemyAction* z = zombieTarget.get();
    if (!z || aimedAtBarrel_) return;
    const engine::Vec3 zp = z->transform().position();
    // Follows a zombie that has come closer than the aim point allows for. With the target at z 70
    // and the zombie at z 59, 70 > 69 holds, so the line is drawn anew from the projectile's
    // present position to the zombie itself.
    if (targetPosition.z > zp.z + 10.0f) {
        targetPosition = zp;
        startPositionVec = transform().position();
    }
}

void script_weaponLauncherProjectile::lateUpdate() {
    const bool going = script_moveAction::gameGoing();
    if (!going) {
        if (rendererOn()) setRenderer(false);
        return;
    }
    if (script_gameGUI::gamePaused) return;
    const float playerZ = playerPos ? playerPos->transform().position().z : 0.0f;
    // This stands before the beingThrown test because a stuck arrow is no longer thrown but still
    // has to leave its zombie and return to the pool. processArrow makes it happen once per
    // launch.
    if (!isExplosiveRound && processArrow && transform().position().z < playerZ) {
        transform().setParent(arrowPoolTransform.get(), true);
        processArrow = false;
        transform().setLocalPosition(kParked);
        setCollider(false);
    }
    if (!beingThrown) return;
    // The floating origin carried it back: its line goes with it.
    if (const engine::Vec3 shift = transform().position() - lastPos_; shift != engine::Vec3(0.0f)) {
        startPositionVec += shift;
        targetPosition += shift;
    }
    UpdateTargetPosition();
    // The distance flown in z before this frame's step; it is the variable of the height curve,
    // not a time.
    const float t = vecZTracking.z;
    const engine::Vec3 abc = velocityQuadracticABCCurrent();
    // With x = -0.01 and y = 0.2, a distance of 10 gives -1 + 2, so the round is 1 unit above its
    // start height. The z component of the curve is not used.
    verticalVelocity = startPositionVec.y + abc.x * t * t + abc.y * t;
    engine::Vec3 d = targetPosition - startPositionVec;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    d = len > 0.0f ? d / len : engine::Vec3(0.0f);
    const engine::Vec3 step = d * (engine::Time::deltaTime() * projectileVelocity);
    engine::Vec3 p = transform().position() + step;
    vecZTracking += step;
    // The curve alone decides the height; the vertical part of the step is thrown away.
    p.y = verticalVelocity;
    transform().setPosition(p);
    lastPos_ = transform().position();
    // An arrow arrives 7.5 units before its aim point. For a body at z 60 and a target at z 70
    // that is just past z 62.5, close behind the body. A grenade has to pass its target point.
    const float reach = isExplosiveRound ? 0.0f : 7.5f;
    if (targetPosition.z < p.z + reach) {
        hitTarget = true;
        OnHit();
    } else if (hitTarget) {
        OnHit();
    }
}

void script_weaponLauncherProjectile::OnHit() {
    // Clearing this first ends the movement in lateUpdate, so the arrival is handled once per
    // flight. The explosion is not started here; PlayExplodeEffects does that when it is called.
    beingThrown = false;
    if (isExplosiveRound) setRenderer(false);
    script_enemyAction* z = zombieTarget.get();
    // An arrow with nothing to stick in is switched off: its target was a barrel, was recycled
    // during the flight or was never set.
    if (!z || aimedAtBarrel_) {
        if (!isExplosiveRound) gameObject().setActive(false);
        return;
    }
    if (!isExplosiveRound) {
        engine::Transform* part = isHeadshot ? z->GetZombieHead() : z->GetZombieBody();
        if (!part) part = &z->transform();
        transform().setParent(part, true);
        // From here the arrow moves with the zombie, because its position is local to the head or
        // body.
        transform().setLocalPosition(arrowOffset);
        setCollider(true);
    }
}

void script_weaponLauncherProjectile::PlayExplodeEffects() {
    if (isExplosiveRound) {
        setRenderer(false);
        if (engine::GameObject* fx = impactEffect.get()) {
            hf::run::setActiveRecursively(*fx, true);
            fx->transform().setPosition(transform().position() - engine::Vec3(0.0f, 1.5f, 0.0f));
            if (auto* a = fx->getComponent<engine::Animation>()) {
                // Rewinding first lets a grenade that is used again show its explosion from the
                // beginning.
                a->rewind();
                a->play();
            }
        }
        ++explosions;
        // The shake must not replace the death camera's clip while that is playing.
        if (glanceObject)
            if (auto* cam = glanceObject->getComponent<engine::Animation>();
                cam && !cam->isPlaying("cameraDeath"))
                cam->crossFade("blastShake", 0.1f);
    }
    if (auto* src = getComponent<engine::AudioSource>()) {
        src->loop = false;
        if (impactSound) src->setClip(impactSound);
        // An arrow stuck in a zombie that has left the field is not heard.
        if (src->clip() && src->isActiveAndEnabled()) src->play();
    }
}

script_enemyAction* script_weaponLauncherProjectile::ZombieTarget() const {
    return zombieTarget.get();
}

bool script_weaponLauncherProjectile::CanBeCollected() const {
    const auto* c = getComponent<engine::SphereCollider>();
    // The collider is already on during the flight, so it proves nothing alone; hitTarget and
    // beingThrown rule out an arrow still in the air.
    return !isExplosiveRound && hitTarget && !beingThrown && c && c->enabled();
}

void script_weaponLauncherProjectile::OnColllected() {
    if (isExplosiveRound || !hitTarget) return;
    // Marks the arrow as collected: CanBeCollected is false from now on, so one arrow cannot pay
    // twice.
    setCollider(false);
    if (auto* src = getComponent<engine::AudioSource>(); src && pickupSound) src->playOneShot(pickupSound);
}

// ---------------------------------------------------------------- arrow pick-up

void ProjectilePickUp::OnPickUp() {
    // A second pick-up while already listening must not add the handler again, or each contact
    // would be handled twice.
    if (!lookingForArrows) {
        script_moveAction* move = weapon && weapon->playerPos
                                      ? weapon->playerPos->getComponent<script_moveAction>()
                                      : script_moveAction::Instance();
        if (move) {
            token_ = move->PlayerContact.add([this](engine::Collider& c) { OnProjectileCollision(c); },
                                             lifeToken());
            listenedTo_ = move;
        }
    }
    lookingForArrows = true;
    if (weapon) weapon->KeepAfterOutOfAmmo = true;
    timeTillDrop = 0.0f;
}

void ProjectilePickUp::OnFire() {
    auto* shot = dynamic_cast<script_weaponShot*>(weapon.get());
    // Only a shot made with at most one round left starts the waiting time; earlier shots leave
    // the weapon with ammunition anyway.
    if (!shot || shot->ammoActive > 1.0f) return;
    const script_moveAction* move = script_moveAction::Instance();
    const float speed = move ? move->forwardSpeed : 0.0f;
    // Time for the player to run to the arrow, plus one second: a reach of 30 at speed 10 gives 3
    // + 1 = 4 s. A standing player gets the one second alone, which also avoids dividing by zero.
    timeTillDrop = (speed > 0.0f ? shot->ArrowReachTime() / speed : 0.0f) + 1.0f;
    lastShot = engine::Time::timeSinceLevelLoad();
}

void ProjectilePickUp::OnUpdate() {
    // An arrow collected in time raises ammoActive above zero, and the weapon is then kept
    // regardless of the clock.
    if (weapon && weapon->ammoActive <= 0.0f && engine::Time::timeSinceLevelLoad() > lastShot + timeTillDrop)
        weapon->KeepAfterOutOfAmmo = false;
}

void ProjectilePickUp::OnDeactivate() {
    stopListening();
}

void ProjectilePickUp::stopListening() {
    if (!lookingForArrows) return;
    // The cast holds because OnPickUp stores nothing but a script_moveAction here. If that object
    // is gone, there is no list left to leave.
    if (auto* move = static_cast<script_moveAction*>(listenedTo_.get())) move->PlayerContact.remove(token_);
    listenedTo_.reset();
    lookingForArrows = false;
}

void ProjectilePickUp::OnProjectileCollision(engine::Collider& collider) {
    auto* p = collider.gameObject().getComponent<script_weaponLauncherProjectile>();
    // Arrows fired by another weapon are ignored.
    if (!p || !weapon || p->parent.get() != weapon.get()) return;
    // Only an arrow that has landed and is still there gives ammunition back, and never more
    // than the crossbow was picked up with (arrows of an earlier crate may still be stuck).
    if (!p->CanBeCollected()) return;
    auto* shot = dynamic_cast<script_weaponShot*>(weapon.get());
    if (!shot || shot->ammoActive >= shot->maxAmmo) return;
    weapon->IncreaseCurrentAmmo(1);
    p->OnColllected();
}
