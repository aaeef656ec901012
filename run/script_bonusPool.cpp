#include "run/script_bonusPool.h"

#include "core/Hollowfield.h"
#include "progression/PerkBoostManager.h"
#include "weapons/script_weaponAction.h"

void script_bonusPool::PickUpStartingWeapon() {
    ++startingWeapons;
    if (!weaponAction) return;
    bool boosted = false;
    if (Hollowfield* root = Hollowfield::Instance())
        if (PerkBoostManager* m = root->GetPerkBoostManager())
            boosted = m->IsPerkBoostedThisRun(script_perkManager::PERK::STARTING_WEAPON);
    if (boosted)
        weaponAction->SwapWeapons(5, 4.0f);
    else
        weaponAction->SwapWeapons(1, 12.0f);
}
