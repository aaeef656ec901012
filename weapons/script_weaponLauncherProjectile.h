#pragma once
// One arrow or grenade of a shot weapon. The weapon aims and launches it and times the hits
// itself; the projectile only flies along its line at a fixed speed on a quadratic height
// curve, notices its arrival, sticks into the zombie it was aimed at (arrows) and plays its
// effects when asked. Arrows go back to their pool once the player has run past them.
// ProjectilePickUp lets the player run into stuck arrows to collect them back.
#include "engine/Audio.h"
#include "engine/Event.h"
#include "engine/Pool.h"
#include "run/script_restartable.h"
#include "weapons/WeaponComponent.h"

class script_weaponShot;
class script_enemyAction;

class script_weaponLauncherProjectile : public engine::Behaviour {
    HF_BEHAVIOUR(script_weaponLauncherProjectile, engine::Behaviour)

    // Remembers the pool object (its parent), then parks.
    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;

    // Parked at (0, 0, -1000) under its pool, hidden, not thrown.
    void Init();
    // The grenade's explosion effect, once; false when its template is missing.
    bool LoadExplosionDynamic(bool highDetail);
    // Launches from the player position + fireStartPos towards targetPos at this height.
    void SetUpProjectile(const engine::Vec3& targetPos, const engine::Vec3& fireStartPos,
                         const engine::Quat& rotation);
    // Aims an arrow at a zombie (its head one time in five, else its body) or a barrel.
    void SetZombieTarget(engine::GameObject& zombie);
    void UpdateTargetPosition();
    void OnHit();
    void PlayExplodeEffects();
    void OnColllected();
    // Flight time the weapon times its hits by, seconds.
    float GetTimeUntilTarget() const;
    float GetDistanceUntilTarget() const { return targetPosition.z - startPositionVec.z; }
    engine::Vec3 GetTargetPos() const { return targetPosition; }
    engine::Vec3 velocityQuadracticABCCurrent() const;
    // The arrow has arrived and has not been collected yet.
    bool CanBeCollected() const;
    script_enemyAction* ZombieTarget() const;

    engine::Ref<script_weaponShot> parent;
    engine::Vec3 targetPosition{0.0f};
    float initialDelay = 0.0f;  // s added to the flight time
    engine::AudioClipRef impactSound, pickupSound;
    engine::Ref<engine::GameObject> impactEffect;
    engine::Ref<engine::GameObject> playerPos, trackables, glanceObject;
    bool beingThrown = false;
    float projectileVelocity = 50.0f;  // units per second along the flight line
    engine::Vec3 velocityQuadracticABC{0.0f};
    engine::Vec3 velocityQuadracticABCMiss{0.0f};  // all zero: the first curve for every shot
    float throwTimeMultiplier = 0.0f;
    engine::Vec3 startPositionVec{0.0f};
    float verticalVelocity = 0.0f;
    engine::Vec3 vecZTracking{0.0f};
    bool isExplosiveRound = true;
    engine::PoolRef<script_enemyAction> zombieTarget;  // a recycled node reads as no target
    bool isHeadshot = false;
    bool hitTarget = false;
    engine::Vec3 arrowOffset{0.0f};
    engine::Ref<engine::Transform> arrowPoolTransform;
    bool processArrow = false;
    int explosions = 0;  // explosion effects played

  private:
    void setRenderer(bool on);
    bool rendererOn() const;
    void setCollider(bool on);
    bool aimedAtBarrel_ = false;
    engine::Vec3 lastPos_{0.0f};  // where the flight left it: a difference is the world's shift
};

// Arrow collection for the crossbow: listens to the player's contacts while the weapon is in
// hand and keeps the empty crossbow until the player has had time to reach the last arrow.
class ProjectilePickUp : public WeaponComponent {
    HF_BEHAVIOUR(ProjectilePickUp, WeaponComponent)

    void OnPickUp() override;
    void OnUpdate() override;
    void OnFire() override;
    void OnDeactivate() override;
    void onDestroy() override { stopListening(); }
    void OnProjectileCollision(engine::Collider& collider);

    bool lookingForArrows = false;
    float lastShot = 0.0f;
    float timeTillDrop = 0.0f;  // s after the last arrow's shot the empty crossbow stays

  private:
    void stopListening();
    engine::Ref<engine::Behaviour> listenedTo_;
    engine::EventToken token_ = 0;
};
