#pragma once
// One shot per press of the fire input: hit-scan guns (one or several targets per shot, or an
// area behind the first target), the crossbow whose arrows kill their target on arrival and can
// be collected back, and the grenade launcher whose grenade kills its target and everything
// near the blast when it lands. Hits of a projectile are timed calls on this weapon.
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "weapons/Weapon.h"

class script_weaponLauncherProjectile;

class script_weaponShot : public Weapon {
    HF_BEHAVIOUR(script_weaponShot, Weapon)
    HF_METHODS(HF_METHOD(PlayExplosion), HF_METHOD(KillZombieAtIndexZero), HF_METHOD(KillZombiesInKillList))

    void onDestroy() override;

    void Init() override;
    void PickUp() override;
    void ProcessWeapon() override;
    // Rounded up, then cut to whole bursts and whole magazines.
    void SetAmmo(float amount) override;
    // Never below 0.
    void IncreaseCurrentAmmo(int amount) override;
    void PlayStumbleAnim(bool left) override;
    void LoadXMLData(const std::string& elementId) override;

    void FireWeapon();
    void PlayShotAnim();
    void PlayIdleAnimation(bool includeReload);
    void PlayReloadAnim();
    // A press since the last question (the press is used up).
    bool IsShooting();
    bool IsGunReadyToFire() const;
    void OnShotFired();
    void InitProjectiles();
    void SetUpProjectile(script_weaponLauncherProjectile& projectile);
    void ManageCrossbowVisibility(bool beingPickedUp);
    // Waits `time` seconds, then shows the first numArrowsActive arrow models.
    engine::Routine ChangeStateOfArrow(float numArrowsActive, float time);
    void CreateExplosion(const engine::Vec3& position, float delayTime);
    void PlayExplosion();
    void KillZombieAtIndexZero();
    void KillZombiesInKillList();

    bool IsArrowWeapon() const { return isProjectileWeapon && !explosiveRounds; }
    bool IsGrenadeWeapon() const { return isProjectileWeapon && explosiveRounds; }
    float ArrowReachTime() const { return arrowReachTime; }
    // A grenade's kill list is still to be taken: another shot now would overwrite it.
    bool KillsPending() const;
    script_weaponLauncherProjectile* Grenade() const;

    int maxTargets = 0;
    int shotsInBurst = 0;
    bool areaOfEffect = false;
    float areaWidth = 0.0f;   // half width of the area behind the first target, units
    float areaDepth = 0.0f;   // depth of the area behind the first target, units
    float reloadTime = 0.0f;  // s
    std::string ammoType;
    std::string bloodPoolId = "Default";
    float lastShot = 0.0f;
    // The kill list; slot 0 is the first target. One slot per zombie-pool node.
    std::vector<TargetHandle> shotTarget;
    engine::Ref<engine::GameObject> muzzleFlash;
    bool isProjectileWeapon = false;
    bool explosiveRounds = false;
    float blastRadius = 0.0f;
    float delayBeforeExplosionKills = 0.07f;  // s after the grenade's flight time
    engine::Ref<engine::GameObject> projectileObject;
    std::vector<engine::Ref<script_weaponLauncherProjectile>> projectilePool;
    int projectileIndex = -1;
    std::string projectileType;  // "grenade", "arrow", or none
    engine::Quat initialArrowRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Ref<engine::GameObject> firePointNode;
    std::vector<engine::Ref<engine::GameObject>> arrowNodes;
    float arrowReachTime = 0.0f;  // units along the run to the last arrow's target
    std::vector<std::string> lowAmmoAnimations, lowAmmoFireAnimations;
    std::vector<std::string> fireAnimations{"fire"};
    float fireAnimationCrossFadeTime = 0.1f;
    int fireAnimationIndex = 0;
    int shotsBeforeReload = -1;  // -1: never reloads
    int reloadShotCounter = 0;
    float maxAmmo = 0.0f;  // what the weapon was last picked up with

  private:
    // The kill list holds each enemy once: later copies are cleared.
    void dropDuplicateTargets();
    // Dangerous placed enemies near `point` (other than `skip`) from slot `from` on.
    void writeBlastList(const engine::Vec3& point, const script_enemyAction* skip, std::size_t from);
    void writeAreaList();
    void showArrows(int count);

    std::vector<engine::GameObject*> found_;  // the target search's scratch slots
    double killListDue_ = -1.0;               // scaled time the grenade's kill list is taken
    engine::RoutineId arrowRoutine_ = 0;
    bool arrowRoutinePending_ = false;
};
