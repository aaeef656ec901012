#pragma once
// The templates of the coin store popup and the not-enough-coins popup: their packs, price
// nodes and buttons, built under the popup manager.
namespace engine {
class Engine;
class GameObject;
}  // namespace engine

class script_popup;

namespace hf::store {
// The coin packs the coin store shows, in order, and the one highlighted first.
inline constexpr const char* kCoinStorePacks[] = {"coins_small", "coins_medium", "coins_large", "coins_huge"};
inline constexpr const char* kPrimaryCoinPack = "coins_medium";
inline constexpr const char* kSaleBannerTemplate = "coin_store/sale_banner";

script_popup& buildCoinStorePopup(engine::GameObject& root);
script_popup& buildPerkTokensPopup(engine::GameObject& root);
script_popup& buildZombiePackPopup(engine::GameObject& root);
void registerCoinStoreContent(engine::Engine& e);
}  // namespace hf::store
