#pragma once
// The session player's visits to the armoury.
#include <ostream>

namespace engine {
class Engine;
}

namespace hf::app {

// From the shown perks screen, buys in the armoury what a person would once the wallet covers
// it with coins to spare: the next weapon of the mission ladder, else a first dog of its own.
// Goes only when there is something to buy; tells each purchase ("  armoury: bought shotgun for
// 2,500 coins") and leaves the store with its back button.
void ShopInArmoury(engine::Engine& eng, std::ostream& out);

}  // namespace hf::app
