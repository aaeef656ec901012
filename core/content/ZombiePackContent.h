#pragma once
// The templates of the three zombie packs and of the run intro's set, where none is declared yet.
#include <string_view>

namespace engine {
class Engine;
}

namespace hf::core {

inline constexpr std::string_view kDefaultPackPath = "ZombiePacks/Default";
inline constexpr std::string_view kFootballPackPath = "ZombiePacks/Football";
inline constexpr std::string_view kWW2PackPath = "ZombiePacks/WW2";

void registerZombiePackContent(engine::Engine& e);

}  // namespace hf::core
