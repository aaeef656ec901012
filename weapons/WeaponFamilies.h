#pragma once
// The shipped weapons' templates, one builder per firing family, with the template values read
// from one data file per family ("weapons_shot", "weapons_rapid_fire", "weapons_fueled",
// "weapons_thrown"): balance changes need no code change. Also the projectile, thrown-object
// and explosion templates those weapons create.
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Engine;
}

namespace hf::weapons {
// Registers, for every table row (template name, weapon id) whose id a family file lists, that
// template at both device tiers. Returns the rows given a template; missing files are skipped.
int registerWeaponFamilies(engine::Engine& e, const std::vector<std::pair<std::string, std::string>>& rows);
// The family whose data file lists that weapon id: "shot", "rapid_fire", "fueled", "thrown" or "".
std::string weaponFamilyOf(const std::string& weaponId);
}  // namespace hf::weapons
