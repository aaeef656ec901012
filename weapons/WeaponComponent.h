#pragma once
// Optional weapon behaviour: a component on the weapon template, linked to its weapon, whose
// handlers are bound to the weapon's events when it first becomes active. Also the bayonet
// lunge, random damage per shot, the blood-smeared texture and the scrolling texture.
#include <string>

#include "engine/Audio.h"
#include "engine/Material.h"
#include "engine/Routine.h"
#include "weapons/EnemyHitter.h"
#include "weapons/TargetFinder.h"

class Weapon;
class script_enemyAction;

class WeaponComponent : public engine::Behaviour {
    HF_BEHAVIOUR(WeaponComponent, engine::Behaviour)

    // The weapon's set-up first (when it has not run yet), then Init and the subscriptions.
    void awake() override;

    virtual void Init() {}
    virtual void OnPickUp() {}
    virtual void OnUpdate() {}
    virtual void OnFire() {}
    virtual void OnEnemyHit() {}
    virtual void OnReload() {}
    virtual void OnIdle() {}
    virtual void OnWindUp() {}
    virtual void OnWindDown() {}
    virtual void OnDropped() {}
    virtual void OnDeactivate() {}

    engine::Ref<Weapon> weapon;
};

// A one-time melee lunge at the nearest zombie in its own box, while the weapon is in hand;
// armed on every pick-up, it keeps an empty weapon in hand until it has been used.
class Bayonet : public WeaponComponent {
    HF_BEHAVIOUR(Bayonet, WeaponComponent)

    void Init() override;
    void OnPickUp() override;
    void OnUpdate() override;
    void OnFire() override;
    void OnDeactivate() override;

    void SetActiveState(bool active);
    void LungeAtTarget(engine::GameObject& target);
    void KillTarget(script_enemyAction& target);
    engine::Routine DelayKillTarget(TargetHandle target);
    void PlayCameraShake();
    // zombieKillDelay shortened by the player's speed over the start speed; the plain delay
    // while the player stands still.
    float GetKillDelay() const;
    std::string GetLungeAnim() const;
    std::string GetDropAnim() const;

    TargetFinder targetFinder;
    EnemyHitter enemyHitter;
    float zombieKillDelay = 0.0f;          // s at the start speed; 0 or less kills at once
    float PostShotRestristionTime = 0.0f;  // s after a pick-up or a shot without a lunge
    std::string glanceCameraAnimName;
    engine::AudioClipRef stabAudio;
    engine::Ref<engine::GameObject> bayonentGeo;
    bool IsActive = false;
    float stabRestriction = 0.0f;
    std::string throwAwayAnim;  // a lunge clip that also throws the weapon away
    std::string defaultThrowAwayAnim;

  private:
    engine::GameObject* target_[1] = {nullptr};
};

// Random damage per shot from a curve between MinDamage and MaxDamage.
class DamageRandomizer : public WeaponComponent {
    HF_BEHAVIOUR(DamageRandomizer, WeaponComponent)

    void OnFire() override;
    float GetRandomDamage() const;
    // The curve at a uniformly random time from 0 to its last key.
    float GetRandomCurveValue() const;

    float MinDamage = 0.0f;
    float MaxDamage = 1.0f;
    engine::AnimationCurve damageCurve;
};

// A clean texture on pick-up, a bloody one after a hit.
class WeaponBloodDisplay : public WeaponComponent {
    HF_BEHAVIOUR(WeaponBloodDisplay, WeaponComponent)

    void OnPickUp() override { SetTextures(false); }
    void OnEnemyHit() override { SetTextures(true); }
    void SetTextures(bool bloody);

    engine::MaterialRef material;
    engine::TextureRef cleanTexture, bloodTexture;
};

// Scrolls the material's main texture along u while the weapon is processed.
class WeaponUVAnimator : public WeaponComponent {
    HF_BEHAVIOUR(WeaponUVAnimator, WeaponComponent)

    void OnUpdate() override { UpdateUVAnim(); }
    void UpdateUVAnim();

    engine::MaterialRef material;
    float UVSpeed = 2.0f;  // -1 switches scrolling off
    float offsetChain = 0.0f;
};
