#pragma once
// The pickup pool of the run scene: the distances at which weapon crates are placed, which
// weapon each crate holds (drawn from the run's weapon bag), the last-death and best-death
// graves, the social-offer grave, the starting weapon, and every pickup the player touches.
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Event.h"
#include "run/script_restartable.h"

namespace engine {
class Collider;
}
class BonusCrowGroup;
class DogGraveSpawner;
class script_propsSpawner;
class script_bonusAction;
class script_moveAction;
class script_trackables;
class script_weaponAction;
class script_worldEverything;

class script_bonusPool : public script_restartable {
    HF_BEHAVIOUR(script_bonusPool, script_restartable)

    // Tries at most this many drop distances before taking the last one offered.
    static constexpr int kMaxDropTries = 64;

    void start() override;
    void update() override;
    void onDestroy() override;
    void Init() override;

    // Rebuilds the run's weapon bag; the argument has no effect.
    void FillBag(int count);
    // The massacre crate weapon, or weapon 1 with 12 rounds (5 with 4 when the starting-weapon
    // perk is boosted). Handed out at the pool's next frame step, once every run-start reset
    // (the weapon holder's empty hands, the new bag) is done.
    void PickUpStartingWeapon() { startingWeaponDue_ = true; }
    // A player contact with a pickup's collider.
    void PickUpWeapon(engine::Collider& collider);
    void PickUpWeapon(script_bonusAction& bonusAction, bool pickedUp);
    // Whether an object may stand at that z without crowding a placed pickup.
    bool CanSpawnHere(float zDist) const;
    // One draw from the bag: a weapon row, or 0 when the bag is empty.
    int PickFromBag();
    // The next crate distance, retried while the world refuses it.
    void CreateNewDropDistance();

    engine::Ref<script_worldEverything> worldScript;
    engine::Ref<script_bonusAction> lastDeath, bestDeath;
    engine::Ref<script_propsSpawner> bodyArmorSpawner;  // the sponsored armour's placer
    engine::Ref<script_bonusAction> upsellGrave;
    std::vector<engine::Ref<script_bonusAction>> weaponCrates;  // the last one serves the massacre start
    engine::Ref<script_weaponAction> weaponObject;
    engine::Ref<script_trackables> trackerScript;
    engine::Ref<script_moveAction> moveAction;
    int bonusSpawnPosZ = 300;  // how far ahead pickups are placed
    float bonusClear = 20.0f;  // least track distance between a new object and a placed pickup
    int classicWeaponDropPeriod = 400, massacreWeaponDropPeriod = 250, hardcoreWeaponDropPeriod = 600;
    float dropDistanceVariationClose = 0.1f, dropDistanceVariationFar = 0.1f;
    float minSpawnDistance = 100.0f;
    bool isUpsellSpawned = false;
    engine::Ref<DogGraveSpawner> dogSpawner;  // its pool holds the dog pickups
    engine::Ref<script_propsSpawner> armourSpawner;  // its pool holds the sponsored armour
    std::string crowPrefab;                   // template of the crow flock
    engine::Ref<BonusCrowGroup> localCrows;
    engine::Ref<engine::AudioSource> graveSound, crateSound;
    int bestDistance = 0, lastDistance = 0;
    bool bestSpawn = true, lastSpawn = true;  // still to be placed this run
    float dropNow = -1.0f;                    // distance of the next crate
    int dropCount = 0;
    int MissionWeaponBaseSpawnRate = 35;
    int RecentUnlockedWeaponBaseSpawnRate = 35;
    int NormalSpawnRate = 30;  // raised by the draw when the other shares leave more
    int DailyChallengeWeaponSpawnRate = 10;
    int DailyChallengeWeaponTrial = 0;  // today's trial weapon row, 0 for none
    std::vector<int> MissionWeapons, RecentUnlockedWeapons, NormalSpawnRateWeapons;

  private:
    void handOutStartingWeapon();
    void preparePickups();
    void spawnNewCrate(bool crows);
    void spawnUpsellGrave();
    // Where a pickup stands dropNow ahead: straight ahead until the first crate was ever taken.
    float lateralOffset() const;
    void placeCrows();
    int pickRecentMarked() const;

    engine::EventToken contactToken_ = 0;
    bool subscribed_ = false;
    bool startingWeaponDue_ = false;
};
