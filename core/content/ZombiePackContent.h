#pragma once
// The paths of the three zombie packs' templates.
#include <string_view>

namespace engine {
class Engine;
}

namespace hf::core {

inline constexpr std::string_view kDefaultPackPath = "ZombiePacks/Default";
inline constexpr std::string_view kFootballPackPath = "ZombiePacks/Football";
inline constexpr std::string_view kWW2PackPath = "ZombiePacks/WW2";

// The templates of the three zombie packs and of the run intro's set, where none is declared yet
// (made by the run, through hooks::registerZombiePacks).
void registerZombiePackContent(engine::Engine& e);

}  // namespace hf::core
