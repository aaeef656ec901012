/*
 * Keeps the weapon and mode unlock tables in memory, loaded from the player profile, and answers
 * queries about weapons. Reset rebuilds both tables and must have run before the queries mean
 * anything; awake does this. The weapon queries build on each other: availability asks for the
 * unlock and for an override, and the override search asks for the unlock of each upgrade.
 */
#include "progression/script_unlockManager.h"

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"
#include "progression/DailyChallengeManager.h"
#include "weapons/WeaponDLCManager.h"
#include "weapons/WeaponData.h"

void script_unlockManager::awake() {
    if (!s_instance) s_instance = this;  // a duplicate must not take over
    // Runs for a duplicate as well, which fills only its own tables.
    Reset();
}

void script_unlockManager::Reset() {
    weaponCount = WeaponData::Instance().WeaponCount();
    // Replaces every row, so upgrade lists filled in earlier are lost as well.
    weaponUnlockData.assign(std::size_t(weaponCount), WeaponUnlockData{});
    if (!weaponUnlockData.empty()) weaponUnlockData[0].unlocked = true;  // the built-in "None"
    // The ladder unlocks weapons in row order, so the count names them.
    const int unlocked = PlayerProfile::GetInt(PlayerProfile::CloudId::NUM_WEAPONS_UNLOCKED);
    // A stored count of 3 unlocks rows 1 to 3. A count larger than the table stops at its last
    // row.
    for (int i = 1; i <= unlocked && std::size_t(i) < weaponUnlockData.size(); ++i)
        weaponUnlockData[std::size_t(i)].unlocked = true;
    using Id = PlayerProfile::CloudId;
    // Ordered by mode unlock index, where massacre comes before hardcore; GAME_MODE has them the
    // other way round, and modeIndices translates.
    modeUnlockStates = {1, PlayerProfile::GetInt(Id::MODE_UNLOCKED_MASSACRE),
                        PlayerProfile::GetInt(Id::MODE_UNLOCKED_HARDCORE),
                        PlayerProfile::GetInt(Id::MODE_UNLOCKED_FLASHLIGHT)};
}

bool script_unlockManager::IsWeaponUnlocked(int weapon) const {
    if (weapon < 0 || std::size_t(weapon) >= weaponUnlockData.size()) return false;
    return weaponUnlockData[std::size_t(weapon)].unlocked;
}

bool script_unlockManager::CheckFirstWeaponUnlock() {
    Hollowfield* root = Hollowfield::Instance();
    if (!root || root->GetPlaythroughs() == 0 || weaponUnlockData.size() < 2 || weaponUnlockData[1].unlocked)
        return false;
    // The table is changed along with the profile, so a second call finds the weapon unlocked and
    // returns false. The stored count can be set to 1 outright because this point is reached only
    // while weapon 1 is locked.
    weaponUnlockData[1].unlocked = true;
    PlayerProfile::SetInt(PlayerProfile::CloudId::NUM_WEAPONS_UNLOCKED, 1);
    PlayerProfile::SaveToDevice();
    engine::Log::info("[script_unlockManager] unlocked weapon 1 after the first run");
    return true;
}

bool script_unlockManager::IsWeaponUnlocked(const std::string& weaponId) const {
    const WeaponData::Data* row = WeaponData::Instance().GetByWeaponID(weaponId);
    if (!row) {
        engine::Log::warning("Failed to find weapon " + weaponId + " in weaponUnlockData");
        return false;
    }
    return IsWeaponUnlocked(row->Index);
}

// If row 2 lists row 5 as an upgrade, unlocking row 5 makes row 2 unavailable although it stays
// unlocked.
bool script_unlockManager::IsWeaponAvailable(int weapon) const {
    return IsWeaponUnlocked(weapon) && !IsWeaponOverridden(weapon, false);
}

int script_unlockManager::GetWeaponOverride(int weapon, bool includeLocked) const {
    if (weapon < 0 || std::size_t(weapon) >= weaponUnlockData.size()) return -1;
    // The order of the list decides, so the first match wins even if a later upgrade is unlocked
    // too.
    for (int upgrade : weaponUnlockData[std::size_t(weapon)].upgrades)
        if (includeLocked || IsWeaponUnlocked(upgrade)) return upgrade;
    return -1;
}

bool script_unlockManager::IsWeaponSelected(int position) const {
    return position >= 0 && std::size_t(position) < hardcoreSelection.size() &&
           hardcoreSelection[std::size_t(position)];
}

std::string script_unlockManager::GetWeaponID(int weapon) const {
    const WeaponData::Data* row = WeaponData::Instance().Get(weapon);
    return row ? row->ID : std::string();
}

bool script_unlockManager::CanAffordWeapon(int weapon, bool discount) const {
    (void)weapon;
    (void)discount;
    return false;
}

bool script_unlockManager::IsWeaponDownloaded(int weapon) const {
    if (weapon < 0 || weapon >= weaponCount) return false;
    const Hollowfield* root = Hollowfield::Instance();
    const WeaponDLCManager* source = root ? root->weaponDLCManager.get() : nullptr;
    // Without an app root or a content source, every row inside the table counts as present.
    return !source || source->IsDownloaded();
}
