#include "progression/script_unlockManager.h"

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"

void script_unlockManager::awake() {
    s_instance = this;
    Reset();
}

void script_unlockManager::Reset() {
    weaponUnlockData.assign(std::size_t(weaponCount), WeaponUnlockData{});
    if (!weaponUnlockData.empty()) weaponUnlockData[0].unlocked = true;  // the built-in "None"
    // The ladder unlocks weapons in row order, so the count names them.
    const int unlocked = PlayerProfile::GetInt(PlayerProfile::CloudId::NUM_WEAPONS_UNLOCKED);
    for (int i = 1; i <= unlocked && std::size_t(i) < weaponUnlockData.size(); ++i)
        weaponUnlockData[std::size_t(i)].unlocked = true;
}

bool script_unlockManager::IsWeaponUnlocked(int weapon) const {
    if (weapon < 0 || std::size_t(weapon) >= weaponUnlockData.size()) return false;
    return weaponUnlockData[std::size_t(weapon)].unlocked;
}

bool script_unlockManager::CheckFirstWeaponUnlock() {
    Hollowfield* root = Hollowfield::Instance();
    if (!root || root->GetPlaythroughs() == 0 || weaponUnlockData.size() < 2 || weaponUnlockData[1].unlocked)
        return false;
    weaponUnlockData[1].unlocked = true;
    PlayerProfile::SetInt(PlayerProfile::CloudId::NUM_WEAPONS_UNLOCKED, 1);
    PlayerProfile::SaveToDevice();
    engine::Log::info("[script_unlockManager] unlocked weapon 1 after the first run");
    return true;
}
