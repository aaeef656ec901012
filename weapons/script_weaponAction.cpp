#include "weapons/script_weaponAction.h"

#include "engine/StaticRegistry.h"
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
