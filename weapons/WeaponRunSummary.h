#pragma once
// What the weapons did in the latest run, for the command line: shots fired by weapon and kills
// by weapon (the run statistics credit a kill to the weapon in hand when it is counted).
#include <string>

namespace hf::weapons {
struct WeaponRunSummary {
    int shotsFired = 0;
    int weaponKills = 0;
    std::string text;  // "shots fired 14 (pistol 10, smg 4); kills by weapon: pistol 3, smg 2"
};
WeaponRunSummary summariseRunWeapons();
}  // namespace hf::weapons
