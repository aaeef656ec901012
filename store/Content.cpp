#include "store/Content.h"

#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/SpriteImage.h"
#include "store/CoinStoreContent.h"
#include "store/StoreMenuContent.h"
#include "store/script_weaponMenuItem.h"

namespace hf::store {
namespace {
// The icon names the shipped "specials_data" and "donations_data" rows give.
constexpr std::string_view kIcons[] = {"rareset_harvest", "rareset_frost", "donation_shelter"};

// A store item's icon is a sprite; the armoury button's is a screen image.
void registerIcon(engine::Engine& e, const std::string& name, const std::string& sprite, bool image) {
    const std::string path = std::string(script_weaponMenuItem::AssetWeaponPreFix) + name;
    if (e.hasTemplate(path)) return;
    e.registerTemplate(path, [sprite, image](engine::GameObject& root) {
        if (image)
            root.addComponent<engine::SpriteImage>().SetTexture(sprite);
        else
            root.addComponent<engine::SpriteRenderer>().sprite = sprite;
    });
}
}  // namespace

void registerContent(engine::Engine& e) {
    registerCoinStoreContent(e);
    registerStoreMenuTemplates(e);
    for (std::string_view icon : kIcons) {
        const std::string name(icon);
        registerIcon(e, name + "_single", name, false);
        registerIcon(e, name + "_armory", name, true);
    }
}
}  // namespace hf::store
