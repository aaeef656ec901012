#pragma once
// The weapon holder under the player's camera: at every run start it creates the weapons the
// run can need (by device tier, from the local templates or the weapon content source), draws
// them for one frame and then holds the empty hand. Pickups swap weapons in; the death
// sequence unloads them. Debug builds add developer weapon toggles.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "run/script_restartable.h"
#include "weapons/tables/WeaponData.h"

class Weapon;
class script_bonusPool;

class script_weaponAction : public script_restartable {
    HF_BEHAVIOUR(script_weaponAction, script_restartable)

    struct WeaponInfo {
        engine::Ref<engine::GameObject> Object;  // none when the row is not loaded
        std::shared_ptr<const WeaponData::Data> Data;
    };

    // Takes the weapon rows and joins the restart registry.
    void start() override;
    // Developer keys, in debug builds while a run is going.
    void update() override;
    // Empty hand, the pickups' weapon bag, this run's weapon objects, shown for one frame.
    void Init() override;

    void LoadWeaponsDynamic(bool highDetail);
    bool ShouldLoadWeapon(int i) const;
    // A new instance of the row's template; null (with a logged error) when there is none.
    engine::GameObject* LoadWeapon(const WeaponData::PrefabData& data, bool highDetail);
    static std::string GetWeaponFilePath(const WeaponData::PrefabData& data, bool highDetail);
    static std::string GetWeaponFileName(const WeaponData::PrefabData& data, bool highDetail);
    // Gives every shared material below obj the loaded shader of its shader's name.
    static void ReloadShaders(engine::GameObject& obj);
    void ShowAllWeapons();
    static void SetRenderersEnabled(engine::Transform& t, bool on);
    void PrecacheCallback() { SwapWeapons(activeWeapon, activeAmmo); }

    // Holds weapon weaponID (a row Index) with that ammunition, deactivates every other one,
    // and counts the weapon's recently-unlocked marker down.
    void SwapWeapons(int weaponID, float ammo);
    // Destroys the object of every loaded weapon.
    void UnloadWeapons();
    // The weapon in hand; null for the empty hand.
    Weapon* HeldWeapon() const;
    // Shots of this run by weapon id, the weapons already unloaded included.
    std::map<std::string, int> ShotsThisRun() const;
    int GetWeaponID() const { return activeWeapon; }
    float GetAmmoCount() const { return activeAmmo; }
    void SetAmmoCount(float count) { activeAmmo = count; }

    // Developer tools.
    void ToggleWeapon();
    void ToggleWeaponBack();
    void ModifyAmmoCount(float ammoCount);
    std::string GetWeaponName() const;

    static inline bool InfiniteAmmo = false;  // developer switch: firing spends nothing

    int debugAmmo = 0;  // -1: the first crate's generated amount
    engine::Ref<engine::GameObject> bloodShotPool, zombiePool, playerPos, trackables, cameraGlance,
        impactEffect;
    engine::Ref<script_bonusPool> bonusPool;
    int activeWeapon = 0;  // weapon number in hand; 0 is the empty hand
    float activeAmmo = 0.0f;
    float turningOffset = 0.0f;
    int keyToggle = 0;
    int toggleOverride = -1;
    std::vector<WeaponInfo> weaponList;
    std::vector<std::shared_ptr<WeaponData::Data>> weaponData;
    std::vector<int> spawnableWeapons;
    int unloads = 0;

  private:
    void toggleTo(int weapon);
    std::map<std::string, int> unloadedShots_;
    bool hasRows_ = false;
};
