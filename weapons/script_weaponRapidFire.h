#pragma once
// Held-fire weapons. The rapid-fire weapon fires single shots at a fixed rate while fire is
// held, optionally after a wind-up and with a wind-down; its ammunition is counted in pickup
// units and bullets. The fueled weapon attacks the nearest zombie on every frame while fire is
// held, burning fuel in tenths of a second, and always finishes an attack cycle it started.
#include <string>
#include <vector>

#include "engine/Enum.h"
#include "weapons/Weapon.h"

namespace engine {
class ParticleSystem;
}
class script_moveAction;

class script_weaponRapidFire : public Weapon {
    HF_BEHAVIOUR(script_weaponRapidFire, Weapon)
    HF_METHODS(HF_METHOD(StopAudio))
    HF_NESTED_ENUM(WeaponState, int, NONE = 0, SWAPPING_TO = 1, IDLE = 2, WIND_UP = 3, SHOOTING = 4,
                   WIND_DOWN = 5, THROW_AWAY = 6)

    void Init() override;
    void PickUp() override;
    void ProcessWeapon() override;
    void PlayStumbleAnim(bool left) override;
    void LoadXMLData(const std::string& elementId) override;

    WeaponState STATE() const { return state_; }
    // Stores the state and runs its entry actions.
    void STATE(WeaponState s);
    void Reset();
    bool IsShooting() const;
    engine::GameObject* FindClosestTarget();
    void ProcessAttackOnZombie(engine::GameObject& target);
    void DisplayBloodSplatter(engine::GameObject& target);
    void StopAudio();
    void UpdateSwapWeapon();
    void UpdateIdle();
    void UpdateWindUp();
    void UpdateShooting();
    void UpdateWindDown();
    void ProcessAmmoLoss();

    bool windUpForFire = false;
    bool canInteruptWindDown = false;
    float windUpTime = 0.0f;        // s
    float windDownInterupt = 0.0f;  // s
    float ammoMultiplier = 0.0f;    // bullets per unit of ammunition
    float fireRate = 0.0f;          // shots per second
    std::string ammoType;
    bool failedWindUp = false;
    float totalBullets = 0.0f;
    float timeSinceLastFired = 0.0f;
    float startTime = 0.0f;
    std::string bloodPoolId = "Default";
    std::vector<engine::Ref<engine::ParticleSystem>> shotParticles;

  private:
    void shotParticlesPlaying(bool on);
    WeaponState state_ = WeaponState::NONE;
    engine::GameObject* target_[1] = {nullptr};
};

class script_weaponFueled : public Weapon {
    HF_BEHAVIOUR(script_weaponFueled, Weapon)
    HF_METHODS(HF_METHOD(StopAudio))
    HF_NESTED_ENUM(WeaponState, int, NONE = 0, SWAPPING_TO = 1, IDLE = 2, WIND_UP = 3, SHOOTING = 4,
                   WIND_DOWN = 5, THROW_AWAY = 6)

    void Init() override;
    void PickUp() override;
    void ProcessWeapon() override;
    // Seconds of fuel, kept in whole attack cycles.
    void SetAmmo(float amount) override;
    void PlayStumbleAnim(bool left) override;
    void LoadXMLData(const std::string& elementId) override;

    WeaponState STATE() const { return state_; }
    void STATE(WeaponState s);
    void Reset();
    bool IsShooting() const;
    engine::GameObject* FindClosestTarget();
    void ProcessAttackOnZombie(engine::GameObject& target);
    void DisplayBloodSplatter();
    void StopAudio();
    void UpdateSwapWeapon();
    void UpdateIdle();
    void UpdateShooting();
    void UpdateWindUp() {}
    void UpdateWindDown() {}
    void Shoot();
    void PlayFireAnim();
    void StopFireAnimation();

    float attackTime = 0.0f;  // s of one attack cycle
    std::string ammoType;
    engine::Ref<engine::GameObject> glanceAnimations;  // the holder's parent: plays "blastShake"
    bool fireOn = false;
    float attackStartTime = 0.0f;
    float curTime = 0.0f;
    float lastSecond = 0.0f;
    engine::Ref<script_moveAction> moveScript;
    std::string bloodPoolId = "Default";

  private:
    WeaponState state_ = WeaponState::NONE;
    engine::GameObject* target_[1] = {nullptr};
};
