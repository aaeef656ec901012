#include "store/Content.h"

#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/SpriteRenderer.h"
#include "store/CoinStoreContent.h"
#include "store/StoreMenuContent.h"
#include "store/script_weaponMenuItem.h"

namespace hf::store {
namespace {
// The icon names the shipped "specials_data" and "donations_data" rows give.
constexpr std::string_view kIcons[] = {"rareset_harvest", "rareset_frost", "donation_shelter"};

void registerIcon(engine::Engine& e, const std::string& name, const std::string& sprite) {
    const std::string path = std::string(script_weaponMenuItem::AssetWeaponPreFix) + name;
    if (e.hasTemplate(path)) return;
    e.registerTemplate(path, [sprite](engine::GameObject& root) {
        root.addComponent<engine::SpriteRenderer>().sprite = sprite;
    });
}
}  // namespace

void registerContent(engine::Engine& e) {
    registerCoinStoreContent(e);
    registerStoreMenuTemplates(e);
    for (std::string_view icon : kIcons) {
        const std::string name(icon);
        registerIcon(e, name + "_single", name);
        registerIcon(e, name + "_armory", name);
    }
}
}  // namespace hf::store
