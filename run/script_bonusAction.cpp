/*
 * Runs one pickup through its life: Init() parks it and, for graves, works out the weapon and
 * ammunition it holds, AddToPlayfield() puts it on the track, and update() parks it again once the
 * camera is past. For the death graves and the social grave the order in Init() matters: row and
 * ammo are settled first, because LoadAccessory() picks the decoration by row and
 * ToggleWeaponEffects() shows the effects only when both are above 0. A pickup is free for another
 * placement while onPlayfield is false.
 */
#include "run/script_bonusAction.h"

#include <cmath>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/BrandIntegrationManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/script_moveAction.h"
#include "run/world/script_crate.h"
#include "weapons/WeaponDLCManager.h"
#include "weapons/tables/WeaponData.h"

using GAME_MODE = Hollowfield::GAME_MODE;
using PERK = script_perkManager::PERK;

namespace {
// Every crate lid below the object, inactive ones included, in hierarchy order.
void resetLids(engine::GameObject& g) {
    g.forEachComponent<script_crate>([](script_crate& lid) { lid.Reset(); });
    for (engine::Transform* c : g.transform().children()) resetLids(c->gameObject());
}

// The ammunition perk's multiplier, or 1 while it is not active.
float ammoBoost() {
    script_perkManager* perks = script_perkManager::instance();
    if (!perks || !perks->IsPerkActive(PERK::AMMO_BOOST)) return 1.0f;
    return PerkBoostManager::ValueOf(PERK::AMMO_BOOST);
}

script_unlockManager* unlocks() {
    return script_unlockManager::instance();
}

// A decoration template that exists, by the content source's rules; "" when none does.
std::string accessoryTemplate(const std::string& name) {
    engine::Engine& e = engine::Engine::current();
    const std::string local = "weaponsGrave/" + name;
    if (e.hasTemplate(local)) return local;
    const Hollowfield* root = Hollowfield::Instance();
    const WeaponDLCManager* content = root ? root->weaponDLCManager.get() : nullptr;
    if (!content) return {};
    return content->GetAsset(name, WeaponDLCManager::DLCAssetType::GRAVE);
}
}  // namespace

void ensureGraveTemplates() {
    engine::Engine& e = engine::Engine::current();
    auto declare = [&e](const std::string& name) {
        // Rows without a grave name and names already declared are passed over, so several rows
        // may share a grave and the function can run again.
        if (name.empty() || e.hasTemplate("weaponsGrave/" + name)) return;
        e.registerTemplate("weaponsGrave/" + name, [name](engine::GameObject& root) {
            root.addComponent<engine::Renderer>().meshName = name;
        });
    };
    // The empty grave's decoration; the built-in row 0 names none.
    declare("graveNone");
    for (const auto& row : WeaponData::Instance().Info()) declare(row->PickUpData.GraveAssetID);
}

void script_bonusAction::Init() {
    // Ends the light routines of the last run. ToggleWeaponEffects() starts new ones, and without
    // this a light could be driven by two at once.
    stopAllRoutines();
    onPlayfield = pickedUp = false;
    bonusInWeaponArray = 0;
    ammo = 0.0f;
    park();
    switch (type) {
        case BONUS_TYPE::BEST_DEATH_GRAVE:
        case BONUS_TYPE::LAST_DEATH_GRAVE:
            loadGrave(type == BONUS_TYPE::BEST_DEATH_GRAVE);
            LoadAccessory();
            ToggleWeaponEffects();
            break;
        case BONUS_TYPE::SOCIAL_UPSELL_GRAVE:
            if (script_unlockManager* u = unlocks()) {
                bonusInWeaponArray = u->upsellWeapon;
                weaponName = u->GetWeaponID(bonusInWeaponArray);
            }
            ammo = GetGenerateRandomAmmoCount(bonusInWeaponArray);
            LoadAccessory();
            ToggleWeaponEffects();
            break;
        default:
            break;
    }
}

void script_bonusAction::loadGrave(bool best) {
    using Id = PlayerProfile::CloudId;
    Id weaponKey, ammoKey;
    switch (Hollowfield::CurrentMode()) {
        case GAME_MODE::MASSACRE:
            weaponKey = best ? Id::WEAPON_BEST_MASSACRE : Id::WEAPON_LAST_MASSACRE;
            ammoKey = best ? Id::AMMO_BEST_MASSACRE : Id::AMMO_LAST_MASSACRE;
            break;
        case GAME_MODE::HARDCORE:
            weaponKey = best ? Id::WEAPON_BEST_HARDCORE : Id::WEAPON_LAST_HARDCORE;
            ammoKey = best ? Id::AMMO_BEST_HARDCORE : Id::AMMO_LAST_HARDCORE;
            break;
        case GAME_MODE::CLASSIC:
            weaponKey = best ? Id::WEAPON_BEST : Id::WEAPON_LAST;
            ammoKey = best ? Id::AMMO_BEST : Id::AMMO_LAST;
            break;
        default:
            return;  // no weapon keys in this mode: an empty grave
    }
    int weapon = PlayerProfile::GetInt(weaponKey);
    float stored = PlayerProfile::GetFloat(ammoKey);
    // A stored row the table does not hold is no weapon.
    if (weapon < 0 || weapon >= WeaponData::Instance().WeaponCount() || !std::isfinite(stored)) {
        weapon = 0;
        stored = 0.0f;
    }
    script_unlockManager* u = unlocks();
    auto unlocked = [&](int w) { return u && u->IsWeaponUnlocked(w); };
    auto upgrade = [&] {
        if (u && u->IsWeaponOverridden(weapon, false)) weapon = u->GetWeaponOverride(weapon, false);
    };
    // Whole rounds, just for the rows the caller selects: 1.5 becomes 2, while 0.5 becomes 0 and
    // takes the weapon with it, leaving an empty grave.
    auto roundAmmo = [&](bool applies) {
        if (!applies) return;
        stored = std::nearbyint(stored);  // halves to the even number
        if (stored == 0.0f) weapon = 0;
    };
    // The order decides which row must be unlocked: for the best grave it is the overriding row,
    // for the last grave the stored one, whose override is then taken without another check.
    // Rounding comes last in both because it depends on the final row.
    if (best) {
        upgrade();
        if (!unlocked(weapon)) {
            weapon = 0;
            stored = 0.0f;
        } else {
            roundAmmo(weapon == 2);
        }
    } else {
        if (!unlocked(weapon)) {
            weapon = 0;
            stored = 0.0f;
        }
        upgrade();
        roundAmmo(weapon == 13 || weapon == 2);
    }
    bonusInWeaponArray = weapon;
    ammo = weapon == 0 ? 0.0f : stored;
}

void script_bonusAction::AddToPlayfield(const engine::Vec3& position) {
    recycle();
    transform().setPosition(position);
    onPlayfield = true;
    pickedUp = false;
}

bool script_bonusAction::CanSpawnHere(float zDist, float buffer) const {
    // A pickup that is not placed blocks no spot. A placed one at z 100 with a buffer of 20 blocks
    // 80 to 120, both ends included.
    return !onPlayfield || std::fabs(transform().position().z - zDist) > buffer;
}

float script_bonusAction::GetGenerateRandomAmmoCount(int weaponIndex) const {
    if (weaponIndex < 0) return 0.0f;
    const auto i = std::size_t(weaponIndex);
    // The perk scales both ends of the range: with a boost of 1.5 a hardcore range of 10 to 20
    // becomes 15 to 30, and in the other modes a fixed count of 12 becomes 18.
    const float boost = ammoBoost();
    if (Hollowfield::CurrentMode() == GAME_MODE::HARDCORE) {
        if (i >= ammoRandomLowXHighY.size()) return 0.0f;
        const engine::Vec2 range = ammoRandomLowXHighY[i];
        return engine::Random::range(range.x * boost, range.y * boost);
    }
    if (i >= ammoCount.size()) return 0.0f;
    return float(ammoCount[i]) * boost;
}

void script_bonusAction::destroyAccessory() {
    if (accessory) engine::destroy(accessory.get());
    accessory.reset();
}

void script_bonusAction::LoadAccessory() {
    // The old decoration goes first, even when the new one then fails to load, so a grave does not
    // keep the decoration of an earlier weapon or carry two.
    destroyAccessory();
    engine::Log::info("AccessoryNames length: " + std::to_string(accessoryNames.size()));
    if (bonusInWeaponArray < 0 || std::size_t(bonusInWeaponArray) >= accessoryNames.size()) {
        engine::Log::error("[BonusAction] Accessorynames is null");
        return;
    }
    const std::string path = accessoryTemplate(accessoryNames[std::size_t(bonusInWeaponArray)]);
    engine::GameObject* made =
        path.empty() ? nullptr : engine::Engine::current().instantiate(path, &transform());
    if (!made) {
        engine::Log::error("[BonusAction] Accessory is null check that the accessory name exists");
        return;
    }
    accessory = made;
}

void script_bonusAction::ToggleWeaponEffects() {
    const bool shown = bonusInWeaponArray > 0 && ammo > 0.0f;
    for (const auto& effect : weaponEffects) {
        if (!effect) continue;
        if (auto* r = effect->getComponent<engine::Renderer>()) r->setEnabled(shown);
        if (auto* light = effect->getComponent<engine::Light>()) {
            light->setEnabled(shown);
            // Each call starts another endless routine per light, so the earlier ones have to be
            // stopped first, as Init() does.
            if (shown) startRoutine(lightRoutine(light));
        }
    }
}

engine::Routine script_bonusAction::lightRoutine(engine::Ref<engine::Light> light) {
    for (;;) {
        co_await engine::fixedStep();
        // The light can be destroyed while the routine waits, so it is tested after each wait and
        // before use. The sine moves the factor between 0.5 and 1.5, so a lightIntensity of 2
        // pulses from 1 to 3.
        if (!light) co_return;
        light->intensity = (std::sin(engine::Time::realtimeSinceStartup()) * 0.5f + 1.0f) * lightIntensity;
    }
}

void script_bonusAction::park() {
    transform().setPosition(kParkingPosition);
}

void script_bonusAction::update() {
    if (!script_moveAction::gameGoing() || !onPlayfield || !cameraToTrack) return;
    // The 3 units keep the pickup in place until it is behind the camera: one at z 100 is parked
    // once the camera is beyond 103.
    if (cameraToTrack->transform().position().z <= transform().position().z + 3.0f) return;
    park();
    onPlayfield = false;
    // A crate can be placed again in the same run, so its lids are reset. The other types lose
    // their decoration, which for the graves is loaded anew by Init().
    if (type == BONUS_TYPE::WEAPON_CRATE) {
        resetLids(gameObject());
    } else {
        destroyAccessory();
    }
    stopAllRoutines();
}

void script_bonusAction::InitArmorTexture() {
    if (type != BONUS_TYPE::BODY_ARMOR) return;
    BrandIntegrationManager* brand = BrandIntegrationManager::Instance();
    if (!brand || !brand->config || !brand->config->bodyArmourTexture) return;
    // The vest is found by object name among the direct children, so renaming it or nesting it
    // deeper would leave it without the campaign texture.
    for (engine::Transform* t : transform().children())
        if (t->gameObject().name() == "grave_assault_vest")
            if (auto* r = t->gameObject().getComponent<engine::Renderer>())
                r->material()->setMainTexture(brand->config->bodyArmourTexture);
}
