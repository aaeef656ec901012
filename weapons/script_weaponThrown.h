#pragma once
// The thrown weapon: every tap throws its one flying object ahead of the player in an arc; it
// lands after a set time at a randomised distance and hits every zombie and barrel in a box
// around the landing point. A new throw is taken only once the last one has landed.
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "weapons/Weapon.h"

class script_beingThrown;

class script_weaponThrown : public Weapon {
    HF_BEHAVIOUR(script_weaponThrown, Weapon)

    // Creates the flying object (once), then the set-up.
    void awake() override;
    void onDestroy() override;
    void lateUpdate() override;

    void Init() override;
    void ProcessWeapon() override;
    // Whole throws, rounded up.
    void SetAmmo(float amount) override;
    void LoadXMLData(const std::string& elementId) override { (void)elementId; }

    void Reset();
    void Startup();
    // A tap since the last question (the tap is used up).
    bool IsShooting();
    void Throw();

    float volumeAdj = 1.0f, pitchAdj = 1.0f;
    engine::AudioClipRef throwSound, pickupSound;
    std::string ammoType;
    bool startThrow = false;
    engine::Ref<engine::GameObject> thrownObject;
    engine::Ref<script_beingThrown> thrownObjectScript;

  private:
    void playSound(const engine::AudioClipRef& clip);
};

class script_beingThrown : public script_restartable {
    HF_BEHAVIOUR(script_beingThrown, script_restartable)

    // Takes the run objects from the holder (the parent object).
    void awake() override;
    void lateUpdate() override;
    void Init() override;

    EnemyHitter enemyHitter;
    int attackRange = 0;             // units ahead of the player
    float attackRangeRandom = 0.0f;  // units either way
    float impactWidth = 0.0f;        // half width of the hit box, units
    float impactDepth = 0.0f;        // half depth of the hit box, units
    float initialDelay = 0.0f;       // s from the throw to the object's appearance
    float initialXOffset = 0.0f;     // units aside of the player at the arc's start
    float throwTime = 1.0f;          // s of flight
    bool causeStumble = false, causeRecoil = false;
    engine::Ref<engine::GameObject> bloodShotPool, zombiePool, playerPos, glanceObject, impactEffect;
    bool beingThrown = false;
    bool checkThrowLoc = true;
    float throwStartTime = 0.0f;
    float impactPoint = 0.0f;
    float throwTimer = 0.0f;
    float thrownDescent = 0.0f, thrownSpeed = 0.0f, thrownDrift = 0.0f, thrownSpin = 0.0f;
    float initialTOX = 0.0f, initialTOY = 0.0f, initialTOZ = 0.0f;
    float endTOX = 0.0f;
    float spinStart = 0.0f, spinEnd = 0.0f;
    int landings = 0;
    int lastHits = 0;  // objects hit by the latest landing

  private:
    void setRenderer(bool on);
    bool rendererOn() const;
    void land(float b);
    std::vector<engine::Ref<engine::GameObject>> hits_;  // reused between landings
};
