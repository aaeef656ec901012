#include "weapons/script_weaponAction.h"

#include "core/profile/PlayerProfile.h"
#include "engine/StaticRegistry.h"
#include "run/script_bonusPool.h"
#include "weapons/Weapon.h"

HF_STATIC_RESET(weaponActionInfiniteAmmo) {
    script_weaponAction::InfiniteAmmo = false;
}

void script_weaponAction::UnloadWeapons() {
    for (auto& w : weapons)
        if (w) engine::destroy(&w->gameObject());
    weapons.clear();
    ++unloads;
}

void script_weaponAction::Init() {
    activeWeapon = 0;
    activeAmmo = 0.0f;
    if (bonusPool) bonusPool->FillBag(6);
}

void script_weaponAction::SwapWeapons(int weapon, float ammo) {
    activeWeapon = weapon;
    activeAmmo = ammo;
    using Id = PlayerProfile::CloudId;
    PlayerProfile::IntDict recent = PlayerProfile::GetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST);
    if (!recent) return;
    auto it = recent->find(weapon);
    if (it == recent->end() || it->second <= 0) return;
    --it->second;
    PlayerProfile::SetIntDict(Id::RECENTLY_UNLOCKED_WEAPON_LIST, recent);
}
