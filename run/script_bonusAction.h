#pragma once
// One pickup object of the run scene: a weapon crate, a death grave, the social-offer grave,
// the sponsored body armour or a dog grave. It knows the weapon and ammunition it holds, shows
// a grave decoration and glowing weapon effects, and parks itself out of sight once the player
// has passed it. Touching one is handled by the pickup pool.
#include <string>
#include <vector>

#include "engine/Enum.h"
#include "engine/Math.h"
#include "engine/Pool.h"
#include "engine/Routine.h"
#include "run/script_restartable.h"

namespace engine {
class Light;
}  // namespace engine
class script_companion;

class script_bonusAction : public script_restartable, public engine::Pooled {
    HF_BEHAVIOUR(script_bonusAction, script_restartable)

    HF_NESTED_ENUM(BONUS_TYPE, int, LAST_DEATH_GRAVE, BEST_DEATH_GRAVE, WEAPON_CRATE, SOCIAL_UPSELL_GRAVE,
                   BODY_ARMOR, DOG)

    // Out of the player's sight.
    static constexpr engine::Vec3 kParkingPosition{-1040.0f, -10.0f, -1000.0f};

    void start() override { AddToRestartList(); }
    void update() override;
    void onDestroy() override { stopAllRoutines(); }
    void Init() override;

    // Moves there and counts as placed and not yet taken; handles to the last placement
    // (engine::PoolRef) fail from here on.
    void AddToPlayfield(const engine::Vec3& position);
    // True when not placed, or when it stands more than buffer away from z along the track.
    bool CanSpawnHere(float zDist, float buffer) const;
    // Ammunition for that weapon row: the hardcore range or the fixed count, boosted by the
    // ammunition perk; 0 for a row these tables do not cover.
    float GetGenerateRandomAmmoCount(int weaponIndex) const;
    void PickRandom() { ammo = GetGenerateRandomAmmoCount(bonusInWeaponArray); }
    void GenerateRandomAmmoCount() { PickRandom(); }
    bool IsAvailable() const { return !onPlayfield; }
    bool HasBeenPickedUp() const { return pickedUp; }
    void SetWeaponPickedUp() { pickedUp = true; }
    // The sponsored campaign's texture on the armour vest.
    void InitArmorTexture();
    void LoadAccessory();
    void ToggleWeaponEffects();

    engine::Ref<engine::GameObject> cameraToTrack;  // passed once its z is 3 beyond this pickup
    std::vector<engine::Vec2> ammoRandomLowXHighY;  // hardcore range per weapon row
    std::vector<int> ammoCount;                     // fixed ammunition per weapon row
    BONUS_TYPE type = BONUS_TYPE::WEAPON_CRATE;
    std::vector<std::string> accessoryNames;  // grave decoration per weapon row; 0 is "graveNone"
    std::vector<engine::Ref<engine::GameObject>> weaponEffects;
    float lightIntensity = 1.0f;
    bool onPlayfield = false;
    bool pickedUp = false;
    int bonusInWeaponArray = 0;  // weapon row held, 0 none
    float ammo = 0.0f;
    bool crowsEnabled = false;
    std::string weaponName;  // weapon id of the social grave
    engine::Ref<script_companion> Companion;
    engine::Ref<engine::GameObject> accessory;

  private:
    void park();
    void destroyAccessory();
    // The grave weapon and ammunition stored for the mode, checked against the unlock registry.
    void loadGrave(bool best);
    engine::Routine lightRoutine(engine::Ref<engine::Light> light);
};

// Declares a plain decoration template under "weaponsGrave/" for the empty grave ("graveNone") and
// every grave name of the weapon table that has none yet.
void ensureGraveTemplates();
