#pragma once
// The templates of the coin store popup and the not-enough-coins popup: their packs, price
// nodes and buttons, built under the popup manager.
#include <string>
#include <vector>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

class script_popup;

namespace hf::store {
inline constexpr const char* kSaleBannerTemplate = "coin_store/sale_banner";
// The popup's data: the coin packs it shows, in order, and the one highlighted first.
inline constexpr const char* kCoinStoreResource = "coin_store";

struct CoinStorePack {
    std::string coin_packs_id;
    bool primary = false;
};
// The packs of the shipped data; none (logged) when it is missing or does not read.
std::vector<CoinStorePack> CoinStorePacks();

script_popup& buildCoinStorePopup(engine::GameObject& root);
script_popup& buildPerkTokensPopup(engine::GameObject& root);
script_popup& buildZombiePackPopup(engine::GameObject& root);
void registerCoinStoreContent(engine::Engine& e);
}  // namespace hf::store
