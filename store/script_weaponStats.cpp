/*
 * Lights the capacity, range and fire-rate bars of a weapon tile from the unlock manager's numbers
 * for one weapon, and switches off the bars above each value.
 */
#include "store/script_weaponStats.h"

#include "engine/ui/SpriteToggle.h"
#include "progression/unlocks/script_unlockManager.h"

namespace {
constexpr int kBars = 5;

void fill(engine::Transform* group, int value) {
    if (!group) return;
    // Toggles go by child position: a value of 3 lights children 0 to 2.
    for (std::size_t i = 0; i < group->childCount() && i < std::size_t(kBars); ++i)
        if (auto* bar = group->child(i)->gameObject().getComponent<engine::SpriteToggle>())
            bar->SetToggleState(int(i) < value ? 1 : 0);
}
}  // namespace

void script_weaponStats::Init(const script_unlockManager* unlockMan, int weaponID) {
    if (!unlockMan) return;
    fill(capacityGroup.get(), unlockMan->GetWeaponCapacity(weaponID));
    fill(rangeGroup.get(), unlockMan->GetWeaponRange(weaponID));
    fill(rateGroup.get(), unlockMan->GetWeaponRateOfFire(weaponID));
}
