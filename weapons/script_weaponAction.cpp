/*
 * Keeps one slot for each row of the weapon table and fills only the slots the coming run can
 * need, then switches weapons by marking one loaded object active and the rest inactive. Init
 * drives a run start: it loads the objects, turns their renderers on and hands over to a precache
 * step. SwapWeapons then moves the active weapon, and UnloadWeapons destroys the objects after
 * saving their shot counts. Slots may be empty, so the code that reads a slot tests its object
 * first. The key handling at the end works only in debug builds.
 */
#include "weapons/script_weaponAction.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "core/loading/script_precache.h"
#include "core/profile/PlayerProfile.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/StaticRegistry.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/script_bonusAction.h"
#include "run/script_bonusPool.h"
#include "run/script_moveAction.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponDLCManager.h"
#include "weapons/script_weaponNone.h"

// The flag is static and so belongs to no single instance; without this reset a value set earlier
// would stay in force.
HF_STATIC_RESET(weaponActionInfiniteAmmo) {
    script_weaponAction::InfiniteAmmo = false;
}

void script_weaponAction::start() {
    // Either start or Init may come first, so both make this check and the table is fetched once.
    if (!hasRows_) {
        weaponData = WeaponData::Instance().Info();
        hasRows_ = true;
    }
    AddToRestartList();
}

void script_weaponAction::Init() {
    if (!hasRows_) {
        weaponData = WeaponData::Instance().Info();
        hasRows_ = true;
    }
    keyToggle = 0;
    // Saved shot counts are dropped only here, so they can still be read after UnloadWeapons until
    // the next Init.
    unloadedShots_.clear();
    activeWeapon = 0;
    activeAmmo = 0.0f;
    // Comes before loading because LoadWeaponsDynamic reads the pool's weapon lists.
    if (bonusPool) bonusPool->FillBag(6);
    LoadWeaponsDynamic(Hollowfield::deviceFast);
    ShowAllWeapons();
}

// Rebuilds the slots in three steps: drop the old objects, gather the weapons that may spawn, then
// load each row that ShouldLoadWeapon accepts. The gathering must come before the loading because
// ShouldLoadWeapon searches spawnableWeapons.
void script_weaponAction::LoadWeaponsDynamic(bool highDetail) {
    // A run start without a death before it: the previous run's weapons go first.
    for (const WeaponInfo& w : weaponList)
        if (w.Object) engine::destroy(w.Object.get());
    // Sized to the whole table, so a weapon's number is also its slot. Rows that are not loaded
    // keep an empty slot instead of shifting the later ones.
    weaponList.assign(weaponData.size(), WeaponInfo{});
    spawnableWeapons.clear();
    if (bonusPool) {
        for (const auto* list : {&bonusPool->MissionWeapons, &bonusPool->RecentUnlockedWeapons,
                                 &bonusPool->NormalSpawnRateWeapons})
            spawnableWeapons.insert(spawnableWeapons.end(), list->begin(), list->end());
    }
    using Id = PlayerProfile::CloudId;
    // Both stay 0 in a mode without its own case. The 0 then joins the list but changes nothing in
    // ShouldLoadWeapon, which accepts 0 before it searches.
    int best = 0, last = 0;
    switch (Hollowfield::CurrentMode()) {
        case Hollowfield::GAME_MODE::CLASSIC:
            best = PlayerProfile::GetInt(Id::WEAPON_BEST);
            last = PlayerProfile::GetInt(Id::WEAPON_LAST);
            break;
        case Hollowfield::GAME_MODE::MASSACRE:
            best = PlayerProfile::GetInt(Id::WEAPON_BEST_MASSACRE);
            last = PlayerProfile::GetInt(Id::WEAPON_LAST_MASSACRE);
            break;
        case Hollowfield::GAME_MODE::HARDCORE:
            best = PlayerProfile::GetInt(Id::WEAPON_BEST_HARDCORE);
            last = PlayerProfile::GetInt(Id::WEAPON_LAST_HARDCORE);
            break;
        default:
            break;
    }
    // The test is repeated for each value, so when best and last are the same weapon it is added
    // once at most.
    for (int w : {best, last})
        if (std::find(spawnableWeapons.begin(), spawnableWeapons.end(), w) == spawnableWeapons.end())
            spawnableWeapons.push_back(w);

    for (std::size_t j = 0; j < weaponData.size(); ++j) {
        if (!ShouldLoadWeapon(int(j))) continue;
        const auto& row = weaponData[j];
        engine::GameObject* obj = LoadWeapon(row->PrefabData, highDetail);
        // Data is set only after a successful load, so a failed row leaves both Data and Object
        // empty and SwapWeapons skips it.
        if (!obj) continue;  // logged; the run goes on without it
        weaponList[j].Data = row;
        weaponList[j].Object = obj;
        if (!row->PrefabData.InBundle) ReloadShaders(*obj);
    }
}

// The tests run from cheapest to most specific. Weapons 0, 1 and 5 pass even without an unlock
// manager. An available weapon passes if it is in the spawn list; one that fails this must be
// downloaded and also be the upsell weapon, run in a debug build, or be today's trial weapon.
bool script_weaponAction::ShouldLoadWeapon(int i) const {
    if (i == 0 || i == 1 || i == 5) return true;
    const Hollowfield* root = Hollowfield::Instance();
    const script_unlockManager* unlocks =
        root && root->unlockManager ? root->unlockManager.get() : script_unlockManager::instance();
    if (!unlocks) return false;
    const bool spawnable =
        std::find(spawnableWeapons.begin(), spawnableWeapons.end(), i) != spawnableWeapons.end();
    if (unlocks->IsWeaponAvailable(i) && spawnable) return true;
    if (!unlocks->IsWeaponDownloaded(i)) return false;
    if (i == unlocks->upsellWeapon || engine::AppInfo::current().isDebugBuild()) return true;
    const DailyChallengeManager* dc = root && root->dailyChallengeManager ? root->dailyChallengeManager.get()
                                                                          : DailyChallengeManager::instance();
    const DailyChallengeManager::Challenge* today = dc ? dc->GetCurrentDailyChallenge() : nullptr;
    // A weapon challenge set for another mode does not load its trial weapon in this one.
    if (!today || today->contentType != DailyChallengeManager::ContentType::WEAPON ||
        today->mode != Hollowfield::CurrentMode())
        return false;
    const std::string trial = PlayerProfile::GetString(PlayerProfile::CloudId::DC_CURRENT_TRIAL_CONTENT);
    if (trial.empty()) return false;
    const WeaponData::Data* row = WeaponData::Instance().GetByWeaponID(trial);
    return row && row->Index != 0 && row->Index == i;
}

// The + binds tighter than ?:, so each branch is a complete path. A PrefabName of "abc" gives
// "weaponsHigh/mesh_abc" or "weaponsLow/mesh_abc_low".
std::string script_weaponAction::GetWeaponFilePath(const WeaponData::PrefabData& data, bool highDetail) {
    return highDetail ? "weaponsHigh/mesh_" + data.PrefabName : "weaponsLow/mesh_" + data.PrefabName + "_low";
}

std::string script_weaponAction::GetWeaponFileName(const WeaponData::PrefabData& data, bool highDetail) {
    return highDetail ? "mesh_" + data.PrefabName : "mesh_" + data.PrefabName + "_low";
}

// Finds a template path by one of three routes and uses an empty path as the common sign of
// failure, which is logged once below. Callers must accept a null result.
engine::GameObject* script_weaponAction::LoadWeapon(const WeaponData::PrefabData& data, bool highDetail) {
    engine::Engine& eng = engine::Engine::current();
    std::string path;
    if (data.InBundle) {
        path = GetWeaponFilePath(data, highDetail);
        if (!eng.hasTemplate(path)) path.clear();
    } else {
        const Hollowfield* root = Hollowfield::Instance();
        const std::string name = GetWeaponFileName(data, highDetail);
        if (const WeaponDLCManager* source = root ? root->weaponDLCManager.get() : nullptr) {
            path = source->GetAsset(name, WeaponDLCManager::DLCAssetType::WEAPON);
        } else {
            // No content source on the app root: its local folder of that tier.
            path = std::string(WeaponDLCManager::kLocalRoot) + (highDetail ? "weaponsHigh/" : "weaponsLow/") +
                   name;
            if (!eng.hasTemplate(path)) path.clear();
        }
    }
    if (path.empty()) {
        engine::Log::error("[script_weaponAction] no template for weapon \"" + data.PrefabName + "\" (" +
                           GetWeaponFilePath(data, highDetail) + "); it is not loaded");
        return nullptr;
    }
    // Under the holder with the local placement the template gives it.
    return eng.instantiate(path, &transform());
}

// Looks each shader up again by its own name and assigns the result. It works on shared materials,
// so other renderers using the same material change too.
void script_weaponAction::ReloadShaders(engine::GameObject& obj) {
    for (engine::Renderer* r : obj.getComponentsInChildren<engine::Renderer>(true))
        for (const engine::MaterialRef& m : r->sharedMaterials())
            if (m) m->setShader(engine::Shader::find(m->shader().name()));
}

// getComponents covers one object only, so the recursion is what reaches renderers deeper in the
// model.
void script_weaponAction::SetRenderersEnabled(engine::Transform& t, bool on) {
    for (engine::Renderer* r : t.gameObject().getComponents<engine::Renderer>()) r->setEnabled(on);
    for (engine::Transform* child : t.children()) SetRenderersEnabled(*child, on);
}

// Only turns renderers on. A weapon loaded as a trial or upsell but not yet available keeps the
// renderer state it was created with.
void script_weaponAction::ShowAllWeapons() {
    const Hollowfield* root = Hollowfield::Instance();
    const script_unlockManager* unlocks =
        root && root->unlockManager ? root->unlockManager.get() : script_unlockManager::instance();
    for (std::size_t j = 0; j < weaponList.size(); ++j)
        if (weaponList[j].Object && unlocks && unlocks->IsWeaponAvailable(int(j)))
            SetRenderersEnabled(weaponList[j].Object->transform(), true);
    if (getComponent<script_precache>()) return;  // one is waiting already
    gameObject().addComponent<script_precache>().Init([this] { PrecacheCallback(); });
}

// Visits every loaded weapon, so the previous one is put away without having to be known. The
// match is on the row's Index, while HeldWeapon and ModifyAmmoCount use the same number as a slot;
// a row's Index must therefore equal its position in the table.
void script_weaponAction::SwapWeapons(int weaponID, float ammo) {
    activeWeapon = weaponID;
    activeAmmo = ammo;
    if (auto* source = getComponent<engine::AudioSource>()) source->stop();
    // The new number and ammo are already stored at this point, even though there is no object to
    // activate.
    if (weaponList.empty()) return;
    for (const WeaponInfo& info : weaponList) {
        engine::GameObject* obj = info.Object.get();
        if (!obj || !info.Data) continue;
        auto* none = obj->getComponent<script_weaponNone>();
        Weapon* weapon = obj->getComponent<Weapon>();
        if (info.Data->Index == weaponID) {
            if (none) none->weaponActive = none->swapActive = true;
            if (weapon) {
                weapon->weaponActive = true;
                weapon->SetAmmo(ammo);
                weapon->PickUp();
            }
        } else {
            if (none) none->weaponActive = false;
            if (weapon) {
                weapon->weaponActive = false;
                weapon->Deactivate();
            }
        }
    }
    if (activeWeapon <= 0) return;
    using Id = PlayerProfile::CloudId;
    PlayerProfile::IntDict recent = PlayerProfile::GetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST);
    if (!recent) return;
    auto it = recent->find(activeWeapon);
    if (it == recent->end()) return;
    // The stored number counts down once per swap to that weapon: an entry of 3 becomes 2, then 1,
    // and the third swap removes it.
    if (it->second <= 1)
        recent->erase(it);
    else
        --it->second;
    PlayerProfile::SetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST, recent);
}

void script_weaponAction::UnloadWeapons() {
    // Must run before the destroy loop, because the live counts are fields of the Weapon
    // components.
    for (const auto& [id, shots] : ShotsThisRun()) unloadedShots_[id] = shots;
    for (const WeaponInfo& w : weaponList)
        if (w.Object) engine::destroy(w.Object.get());
    weaponList.clear();
    ++unloads;
}

// Number 0 never counts as a held weapon. The weaponActive test also rejects a slot whose weapon
// has been put away since activeWeapon was set.
Weapon* script_weaponAction::HeldWeapon() const {
    if (activeWeapon <= 0 || std::size_t(activeWeapon) >= weaponList.size()) return nullptr;
    engine::GameObject* obj = weaponList[std::size_t(activeWeapon)].Object.get();
    Weapon* w = obj ? obj->getComponent<Weapon>() : nullptr;
    return w && w->weaponActive ? w : nullptr;
}

// Starts from the counts saved at unload and lays the live ones over them, keyed by weapon ID. A
// weapon that has not fired gets no entry, so a missing ID means zero shots.
std::map<std::string, int> script_weaponAction::ShotsThisRun() const {
    std::map<std::string, int> shots = unloadedShots_;
    for (const WeaponInfo& info : weaponList) {
        const Weapon* w = info.Object ? info.Object->getComponent<Weapon>() : nullptr;
        if (w && info.Data && w->shotsFired > 0) shots[info.Data->ID] = w->shotsFired;
    }
    return shots;
}

// ---------------------------------------------------------------- developer tools

void script_weaponAction::update() {
    if (!engine::AppInfo::current().isDebugBuild() || !script_moveAction::gameGoing()) return;
    using engine::Input;
    using K = engine::KeyCode;
    if (Input::getKeyUp(K::E)) ToggleWeapon();
    if (Input::getKeyUp(K::F)) ToggleWeaponBack();
    if (Input::getKeyUp(K::PageDown)) ModifyAmmoCount(-100.0f);
    if (Input::getKeyUp(K::PageUp)) ModifyAmmoCount(100.0f);
    // Keypad 0 to 9 select weapons 4 to 13.
    for (int k = 0; k <= 9; ++k)
        if (Input::getKeyDown(K(int(K::Keypad0) + k))) SwapWeapons(k + 4, 100.0f);
    // Runs after the loop above and so has the last word: Alt with Keypad 0 swaps to 4 and then to
    // 14 in the same frame.
    if (Input::getKey(K::LeftAlt)) {
        if (Input::getKeyDown(K::Keypad0)) SwapWeapons(14, 100.0f);
        if (Input::getKeyDown(K::Keypad1)) SwapWeapons(15, 100.0f);
    }
}

void script_weaponAction::toggleTo(int step) {
    const int n = int(weaponList.size());
    if (n == 0) return;
    // Adding n keeps the left side from going negative when stepping back: with 20 slots, 0 - 1 +
    // 20 gives 19, and stepping forward from 19 gives 0.
    keyToggle = (keyToggle + step + n) % n;
    const int weapon = toggleOverride != -1 ? toggleOverride : keyToggle;
    float ammo = float(debugAmmo);
    // -1 asks the first crate for a random amount; without a pool or crate the weapon gets 0.
    // Other values are used as they are.
    if (debugAmmo == -1) {
        ammo = 0.0f;
        if (bonusPool && !bonusPool->weaponCrates.empty() && bonusPool->weaponCrates.front())
            ammo = bonusPool->weaponCrates.front()->GetGenerateRandomAmmoCount(weapon);
    }
    SwapWeapons(weapon, ammo);
}

void script_weaponAction::ToggleWeapon() {
    toggleTo(1);
}
void script_weaponAction::ToggleWeaponBack() {
    toggleTo(-1);
}

void script_weaponAction::ModifyAmmoCount(float ammoCount) {
    if (activeWeapon < 0 || std::size_t(activeWeapon) >= weaponList.size()) return;
    engine::GameObject* obj = weaponList[std::size_t(activeWeapon)].Object.get();
    Weapon* weapon = obj ? obj->getComponent<Weapon>() : nullptr;
    if (!weapon) return;
    weapon->IncreaseCurrentAmmo(int(ammoCount));
    // Read back from the weapon, so the stored and displayed numbers are what it really holds, not
    // the amount requested.
    activeAmmo = weapon->ammoActive;
    if (weapon->hud) weapon->hud->SetAmmoCount(weapon->ammoActive);
}

// Names the slot the toggle keys stand on, which can differ from activeWeapon: a keypad swap or
// toggleOverride picks a weapon without moving keyToggle to it.
std::string script_weaponAction::GetWeaponName() const {
    if (keyToggle < 0 || std::size_t(keyToggle) >= weaponList.size()) return {};
    const engine::GameObject* obj = weaponList[std::size_t(keyToggle)].Object.get();
    return obj ? obj->name() : std::string();
}
